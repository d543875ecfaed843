// Unpacking real packages into real folders under Wine, driven headless: the
// progress and the stop flag are the test's own.
#include "engine/extract_payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <optional>
#include <vector>

#include "core/dos_time.h"
#include "core/install_record.h"
#include "core/package_error.h"
#include "core/package_writer.h"
#include "core/texts.h"
#include "engine/own_package_file.h"
#include "environment_override.h"
#include "package_fixture.h"
#include "test_support.h"
#include "win/files.h"
#include "win/module.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor {
namespace {

using test::Bytes;
using test::Entry;
using test::LogOf;
using test::PackageOf;

// Builds packages in memory, extracts them into temporary folders and compares the resulting
// files, times, log, progress and failures with the entries they were built from. The usual path
// is Extract: JobFor ties a job's callbacks to a Recorder, SetPackage points the job at the
// package bytes, and ExtractPayload runs it. The Recorder both records and steers, because the
// number of progress reports decides when the stop flag goes on. Folder snapshots complement the
// file checks, since they also show what should not be there, such as temporaries or half-made
// folders.
std::string NumberedName(unsigned i, const char* extension) {
  std::string name = std::to_string(i);
  // The letter goes in front of the number, so 3 with ".dll" becomes "f3.dll" and 12 with an empty
  // extension becomes "f12".
  name.insert(0, 1, 'f');
  return name.append(extension);
}

// What the job reported while it ran.
struct Recorder {
  std::optional<MemoryPackageSource> source;
  // The bytes dealt with, as told after each entry and each piece of a file.
  std::vector<std::uint64_t> advanced;
  std::vector<std::string> failures;
  // The stop flag goes on once that many reports came (one per entry of a
  // file of one piece).
  int stop_after_reports = -1;
  std::vector<std::uint64_t> advanced_at_failure;
  int questions = 0;
  // The answer to the question about the files not written: true retries.
  std::function<bool(const std::vector<std::string>&)> retry;
};

std::uint64_t TotalBytes(const std::vector<Entry>& entries) {
  std::uint64_t total = 0;
  for (const Entry& e : entries) total += e.bytes.size();
  return total;
}

engine::ExtractionJob JobFor(const std::string& install, Recorder& rec, const std::string& area = "160") {
  engine::ExtractionJob job;
  job.install_path = [install] { return install; };
  job.area_id = area;
  job.aborted = [&rec] {
    return rec.stop_after_reports >= 0 && static_cast<int>(rec.advanced.size()) >= rec.stop_after_reports;
  };
  job.advanced = [&rec](std::uint64_t done, std::uint64_t) { rec.advanced.push_back(done); };
  job.retry_unwritten = [&rec](const std::vector<std::string>& texts) {
    rec.failures.insert(rec.failures.end(), texts.begin(), texts.end());
    rec.advanced_at_failure.push_back(rec.advanced.empty() ? 0 : rec.advanced.back());
    ++rec.questions;
    return rec.retry && rec.retry(texts);
  };
  return job;
}

void SetPackage(engine::ExtractionJob& job, const std::string& package, Recorder& rec) {
  job.source = &rec.source.emplace(reinterpret_cast<const unsigned char*>(package.data()), package.size());
}

engine::ExtractionResult Extract(const std::string& package, const std::string& install, Recorder& rec,
                                 const std::string& area = "160") {
  engine::ExtractionJob job = JobFor(install, rec, area);
  SetPackage(job, package, rec);
  return engine::ExtractPayload(job);
}

bool Exists(const std::string& path) { return win::FileExists(path) || win::DirectoryExists(path); }

struct FileTimes {
  FILETIME access, write;
};

// Asks for the attributes by name instead of opening the file for reading, which could move the
// access time under test. If the query fails, the test is marked failed and zero times are
// returned.
FileTimes TimesOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) << path;
  return {data.ftLastAccessTime, data.ftLastWriteTime};
}

// DOS times carry no time zone and are read as local time, while the file system keeps UTC. The
// conversion back to local fields lets a test compare them directly with the packed date.
SYSTEMTIME LocalTimeOf(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME t{};
  EXPECT_TRUE(::FileTimeToLocalFileTime(&utc, &local));
  EXPECT_TRUE(::FileTimeToSystemTime(&local, &t));
  return t;
}

// Joins the halves into one count of 100-nanosecond units, so times can be compared and shifted:
// 20'000'000 is two seconds. The high half is widened before the shift, as shifting a 32-bit value
// by 32 is undefined.
std::uint64_t Ticks(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

TEST(ExtractPayload, FreshInstallWritesEveryEntryWithItsTimeAndTheLog) {
  test::TempFolder temp;
  const std::string install = temp.path() + "\\Games\\Zandor";
  const std::string time2020 = std::to_string(PackDosTime({2020, 1, 2, 3, 4, 6}));
  const std::vector<Entry> entries = {
      {"zandor.exe", Bytes(3000, 1)},
      {"download\\engine.dll", Bytes(700 * 1024, 2), "D:\\pack\\download", time2020},  // several write chunks
      {"empty.txt", ""},
      {"zdsetup.exe", Bytes(500, 3)},
      {"\xCB\xB5\xC3\xF7.txt", "notes"},  // "说明.txt"
  };
  FILETIME before{};
  ::GetSystemTimeAsFileTime(&before);
  Recorder rec;
  ASSERT_TRUE(Extract(PackageOf(entries), install, rec).completed);

  // Times first: reading a file moves its access time.
  // Only the last-write time is set: the access time stays that of the write.
  EXPECT_GE(Ticks(TimesOf(install + "\\zandor.exe").access) + 20'000'000, Ticks(before));
  const SYSTEMTIME t = LocalTimeOf(TimesOf(install + "\\zandor.exe").write);
  EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
            std::vector<int>({2014, 7, 18, 12, 17, 54}));
  const SYSTEMTIME t2 = LocalTimeOf(TimesOf(install + "\\download\\engine.dll").write);
  EXPECT_EQ(std::vector<int>({t2.wYear, t2.wMonth, t2.wDay, t2.wHour, t2.wMinute, t2.wSecond}),
            std::vector<int>({2020, 1, 2, 3, 4, 6}));
  EXPECT_EQ(LocalTimeOf(TimesOf(install + "\\empty.txt").write).wYear, 2014) << "an empty file gets its time too";

  // The list's names are code page 936; on the disk they are whole names.
  for (const Entry& e : entries)
    EXPECT_EQ(test::ReadFile(install + "\\" + win::Utf8From936(e.path)), e.bytes) << e.path;
  EXPECT_EQ(test::ReadFile(install + "\\说明.txt"), "notes");
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), LogOf(entries));
  EXPECT_EQ(test::SnapshotOf(install).size(), entries.size() + 2) << "the files, download and the log: no temporary";
  // Rising, inside the large file too, to every byte of the package.
  EXPECT_TRUE(std::is_sorted(rec.advanced.begin(), rec.advanced.end()));
  EXPECT_GT(rec.advanced.size(), entries.size());
  ASSERT_FALSE(rec.advanced.empty());
  EXPECT_EQ(rec.advanced.back(), TotalBytes(entries));
  EXPECT_TRUE(rec.failures.empty());
}

TEST(ExtractPayload, SecondRunKeepsTheTopLevelZdsetupAndRewritesTheRest) {
  test::TempFolder temp;
  // The spelling ZdSetup.EXE shows that the kept name is matched without regard to case, and the
  // copy under download shows that the folder counts.
  const std::vector<Entry> entries = {
      {"a.dll", Bytes(100, 1)},
      {"ZdSetup.EXE", Bytes(200, 2)},
      {"download\\zdsetup.exe", Bytes(300, 3)},
      {"b.dll", Bytes(400, 4)},
  };
  const std::string package = PackageOf(entries);
  Recorder first;
  ASSERT_TRUE(Extract(package, temp.path(), first).completed);
  // Every file gets the same foreign text between the runs. Afterwards the package's bytes prove a
  // file was rewritten, and the foreign text proves it was left alone.
  for (const Entry& e : entries) temp.Write(e.path, "changed by the player");

  Recorder second;
  const engine::ExtractionResult result = Extract(package, temp.path(), second);
  ASSERT_TRUE(result.completed);
  // 100 + 200 + 300 + 400 bytes: the sum follows the sizes in the package, not the shorter text
  // now in ZdSetup.EXE.
  EXPECT_EQ(result.install_folder_bytes, 1000u) << "the kept installer is in the folder too";
  EXPECT_EQ(test::ReadFile(temp.path() + "\\ZdSetup.EXE"), "changed by the player");
  EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\download\\zdsetup.exe"), entries[2].bytes)
      << "only the top-level one is kept";
  // b.dll comes right after the two installer entries in the stream. Had the kept file's 200 bytes
  // not been consumed, everything behind it would be shifted.
  EXPECT_EQ(test::ReadFile(temp.path() + "\\b.dll"), entries[3].bytes) << "the kept file's bytes were skipped";
  EXPECT_EQ(test::ReadFile(temp.path() + "\\Install.log"), LogOf(entries));
  EXPECT_TRUE(second.failures.empty());
}

TEST(ExtractPayload, AreaIds106And112LeaveOutTwoEntries) {
  const std::vector<Entry> entries = {
      {"ZDCTL.DLL", Bytes(100, 1)},
      {"download\\zdCtl.dll", Bytes(110, 2)},
      {"zdWebGet.exe", Bytes(120, 3)},
      {"after.txt", Bytes(130, 4)},
  };
  const std::string package = PackageOf(entries);
  // "1060" begins with a listed id and must still get everything, so the id is compared as a
  // whole. An empty id leaves nothing out either.
  const struct {
    const char* area;
    bool left_out;
  } cases[] = {{"106", true}, {"112", true}, {"160", false}, {"1060", false}, {"", false}};
  for (const auto& c : cases) {
    test::TempFolder temp;
    Recorder rec;
    const engine::ExtractionResult result = Extract(package, temp.path(), rec, c.area);
    ASSERT_TRUE(result.completed) << c.area;
    // All four entries make 100 + 110 + 120 + 130 = 460 bytes. Without the first and third, 240
    // remain, so left-out entries do not count towards the folder's size.
    EXPECT_EQ(result.install_folder_bytes, c.left_out ? 110u + 130u : 460u) << c.area;
    EXPECT_EQ(Exists(temp.path() + "\\ZDCTL.DLL"), !c.left_out) << c.area;
    EXPECT_EQ(Exists(temp.path() + "\\zdWebGet.exe"), !c.left_out) << c.area;
    // Only the top-level file is left out: the same name below download is written for all areas.
    // Together with after.txt it also shows that the stream stays aligned behind a skipped entry.
    EXPECT_EQ(test::ReadFile(temp.path() + "\\download\\zdCtl.dll"), entries[1].bytes) << c.area;
    EXPECT_EQ(test::ReadFile(temp.path() + "\\after.txt"), entries[3].bytes) << c.area;
    // The log lists the whole package even when two entries were left out, so it is no proof that
    // a file is on the disk.
    EXPECT_EQ(test::ReadFile(temp.path() + "\\Install.log"), LogOf(entries)) << c.area;
  }
}

TEST(ExtractPayload, AppDataEntriesGoToTheUserDataFolderSpelledExactly) {
  test::TempFolder temp;
  const std::string appdata = temp.path() + "\\Roaming";
  const std::string install = temp.path() + "\\install";
  // Has to be in place before Extract runs, or the per-user files would go to the real user's
  // folder.
  test::EnvironmentOverride env("APPDATA", appdata);
  // The third field picks the base folder and is compared by case: "appdata" means the user's
  // folder, while "AppData" is treated like any other source path. The order matters too, because
  // the last entry decides where the log goes.
  const std::vector<Entry> entries = {
      {"skins\\a.png", Bytes(100, 1), "appdata"},
      {"b.txt", Bytes(200, 2), "AppData"},
      {"c.cfg", Bytes(300, 3), "appdata"},
  };
  Recorder rec;
  const engine::ExtractionResult result = Extract(PackageOf(entries), install, rec);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.install_folder_bytes, 200u) << "the install folder's entry alone";
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\skins\\a.png"), entries[0].bytes);
  EXPECT_EQ(test::ReadFile(install + "\\b.txt"), entries[1].bytes);
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\c.cfg"), entries[2].bytes);
  EXPECT_FALSE(Exists(install + "\\skins"));
  // The log goes to the base folder of the last entry.
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\Install.log"), LogOf(entries));
  EXPECT_FALSE(Exists(install + "\\Install.log"));
}

// Sets the attributes to normal as a whole, so any others the file had are dropped along with the
// read-only one.
void ClearReadOnly(const std::string& path) { ::SetFileAttributesW(win::Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL); }

// Replacing a file happens only after the whole stream was read: a target
// held open by another program or marked read-only fails then, alone.
TEST(ExtractPayload, TargetsThatCannotBeReplacedFailAtTheEndAlone) {
  test::TempFolder temp;
  const std::vector<Entry> entries = {
      {"a.dll", Bytes(1000, 1)},    {"held.dll", Bytes(2000, 2)}, {"b.dll", Bytes(3000, 3)},
      {"locked.cfg", Bytes(50, 4)}, {"c.dll", Bytes(4000, 5)},
  };
  const std::string held = temp.Write("held.dll", "in use");
  const std::string locked = temp.Write("locked.cfg", "read-only");
  ASSERT_TRUE(::SetFileAttributesW(win::Wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string ready = temp.path() + "\\held.ready";
  Recorder rec;
  engine::ExtractionResult result;
  {
    test::RunningProgram holder(test::WinePath(ZANDOR_BUILD_DIR) + "\\e2e-tools\\hold_file.exe",
                                "\"" + held + "\" \"" + ready + "\"", false);
    ASSERT_TRUE(test::WaitUntil([&] { return win::FileExists(ready); })) << "the holder did not open the file";
    result = Extract(PackageOf(entries), temp.path(), rec);
  }
  ClearReadOnly(locked);

  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.unwritten, (std::vector<std::string>{held, locked}));
  EXPECT_EQ(rec.failures, (std::vector<std::string>{held + win::Utf8From936(texts::kOverwriteFailedSuffix),
                                                    locked + win::Utf8From936(texts::kOverwriteFailedSuffix)}));
  EXPECT_EQ(rec.advanced_at_failure, (std::vector<std::uint64_t>{TotalBytes(entries)}))
      << "asked once, after the stream was read and the files were put in place";
  EXPECT_EQ(test::ReadFile(held), "in use");
  EXPECT_EQ(test::ReadFile(locked), "read-only");
  for (const std::size_t i : {0, 2, 4})
    EXPECT_EQ(test::ReadFile(temp.path() + "\\" + entries[i].path), entries[i].bytes) << entries[i].path;
  EXPECT_EQ(
      test::ReadFile(temp.path() + "\\Install.log"),
      LogOf(entries) + held + texts::kOverwriteFailedSuffix + "\r\n" + locked + texts::kOverwriteFailedSuffix + "\r\n");
  const std::string mark = temp.path() + "\\Install.incomplete";
  EXPECT_TRUE(win::FileExists(mark)) << "files of the package are missing: the install is marked incomplete";
  EXPECT_EQ(test::ReadFile(mark), LogOf(entries)) << "it lists every file the run was to write";
  EXPECT_EQ(test::SnapshotOf(temp.path()).size(), entries.size() + 3) << "the files, held.ready, the log, the mark";

  // Freed, the same package again puts them in and takes the mark away.
  Recorder again;
  result = Extract(PackageOf(entries), temp.path(), again);
  EXPECT_TRUE(result.unwritten.empty());
  EXPECT_EQ(test::ReadFile(held), entries[1].bytes);
  EXPECT_EQ(test::ReadFile(locked), entries[3].bytes);
  EXPECT_FALSE(win::FileExists(mark));
}

// Files that cannot be put in place are asked about once, all together; a
// retry after the player let go of them (the holder ended, the read-only mark
// cleared) puts them in from the bytes kept, and the install is whole.
TEST(ExtractPayload, HeldFilesAreAskedAboutOnceAndARetryPutsThemIn) {
  test::TempFolder temp;
  const std::vector<Entry> entries = {
      {"a.dll", Bytes(1000, 1)}, {"held.dll", Bytes(2000, 2)}, {"locked.cfg", Bytes(50, 4)}, {"c.dll", Bytes(4000, 5)}};
  const std::string held = temp.Write("held.dll", "in use");
  const std::string locked = temp.Write("locked.cfg", "read-only");
  ASSERT_TRUE(::SetFileAttributesW(win::Wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string ready = temp.path() + "\\held.ready";
  std::optional<test::RunningProgram> holder;
  holder.emplace(test::WinePath(ZANDOR_BUILD_DIR) + "\\e2e-tools\\hold_file.exe", "\"" + held + "\" \"" + ready + "\"",
                 false);
  ASSERT_TRUE(test::WaitUntil([&] { return win::FileExists(ready); })) << "the holder did not open the file";
  Recorder rec;
  std::vector<std::vector<std::string>> asked;
  rec.retry = [&](const std::vector<std::string>& texts) {
    asked.push_back(texts);
    if (asked.size() == 1) {
      // The first answer: retry with the file still held: asked again, for
      // that one alone.
      ClearReadOnly(locked);
      return true;
    }
    holder.reset();  // the player closed the program
    return true;
  };
  const engine::ExtractionResult result = Extract(PackageOf(entries), temp.path(), rec);

  const std::string suffix = win::Utf8From936(texts::kOverwriteFailedSuffix);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], (std::vector<std::string>{held + suffix, locked + suffix}));
  EXPECT_EQ(asked[1], (std::vector<std::string>{held + suffix}));
  EXPECT_TRUE(result.completed);
  EXPECT_TRUE(result.unwritten.empty());
  for (const Entry& e : entries) EXPECT_EQ(test::ReadFile(temp.path() + "\\" + e.path), e.bytes) << e.path;
  EXPECT_EQ(test::ReadFile(temp.path() + "\\Install.log"), LogOf(entries));
  EXPECT_FALSE(win::FileExists(temp.path() + "\\Install.incomplete"));
  EXPECT_EQ(test::SnapshotOf(temp.path()).size(), entries.size() + 2) << "the files, held.ready, the log";
}

// An upgrade rewrites only what changed: a file whose bytes are the
// package's stays the same file (its id as before) and takes the package's
// time at the commit; files that differ anywhere (the first byte, the last
// piece of a large one, the size) are replaced. A run that fails before its
// commit leaves even the times as they were.
TEST(ExtractPayload, AnUpgradeLeavesUnchangedFilesInPlaceAndReplacesChangedOnes) {
  test::TempFolder temp;
  const std::string install = temp.path() + "\\Zandor";
  std::string large = Bytes(900 * 1024, 7);
  std::string large_changed = large;
  large_changed[large.size() - 10] = static_cast<char>(large_changed[large.size() - 10] ^ 0x40);
  const std::string first = Bytes(3000, 2);
  std::string first_changed = first;
  first_changed[0] = static_cast<char>(first_changed[0] ^ 1);
  const std::vector<Entry> older = {{"same.dll", Bytes(5000, 1)}, {"data\\same_time.pak", Bytes(700, 3)},
                                    {"first.dll", first},         {"data\\large.pak", large},
                                    {"grown.txt", "short"},       {"empty.txt", ""}};
  const std::vector<Entry> newer = {{"same.dll", older[0].bytes},
                                    {"data\\same_time.pak", older[1].bytes},
                                    {"first.dll", first_changed},
                                    {"data\\large.pak", large_changed},
                                    {"grown.txt", "a longer text"},
                                    {"empty.txt", ""},
                                    {"new.txt", "new"}};
  Recorder rec;
  ASSERT_TRUE(Extract(PackageOf(older), install, rec).completed);
  const auto id_of = [&](const std::string& relative) {
    const win::UniqueHandle file(::CreateFileW(win::Wide(install + "\\" + relative).c_str(), 0,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(file && ::GetFileInformationByHandle(file.get(), &info)) << relative;
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  };
  // same.dll's time moved since (a player's copy, a tool): only its bytes
  // decide.
  const FILETIME moved{0x12345678, 0x01d00000};
  {
    const win::UniqueHandle file(::CreateFileW(win::Wide(install + "\\same.dll").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && ::SetFileTime(file.get(), nullptr, nullptr, &moved));
  }
  const FILETIME package_time = TimesOf(install + "\\data\\same_time.pak").write;
  const std::uint64_t same_id = id_of("same.dll");
  const std::uint64_t same_time_id = id_of("data\\same_time.pak");

  // A package of the newer files whose stream fails at its very end: the
  // run ends before its commit and same.dll keeps even its moved time.
  {
    const std::string blob = test::BlobOf(newer);
    std::string stream = CompressBlob(blob);
    stream[stream.size() - 2] = static_cast<char>(stream[stream.size() - 2] ^ 0x01);
    Recorder failed;
    EXPECT_THROW(
        Extract(SealPackage(PackageHead(test::ListOf(newer), static_cast<std::uint32_t>(blob.size())) + stream),
                install, failed),
        PackageError);
    EXPECT_EQ(Ticks(TimesOf(install + "\\same.dll").write), Ticks(moved));
    EXPECT_EQ(test::ReadFile(install + "\\first.dll"), first);
    EXPECT_FALSE(Exists(install + "\\new.txt"));
  }

  Recorder again;
  ASSERT_TRUE(Extract(PackageOf(newer), install, again).completed);
  for (const Entry& e : newer) EXPECT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
  EXPECT_EQ(id_of("same.dll"), same_id) << "left in place, not rewritten";
  EXPECT_EQ(id_of("data\\same_time.pak"), same_time_id);
  EXPECT_EQ(Ticks(TimesOf(install + "\\same.dll").write), Ticks(package_time)) << "the package's time at the commit";
  EXPECT_EQ(Ticks(TimesOf(install + "\\first.dll").write), Ticks(package_time));
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), LogOf(newer));
  EXPECT_FALSE(win::FileExists(install + "\\Install.incomplete"));
  EXPECT_EQ(test::SnapshotOf(install).size(), newer.size() + 2) << "the files, data and the log: no temporary";
  EXPECT_TRUE(again.failures.empty());
}

std::uint64_t FileIdOf(const std::string& path) {
  const win::UniqueHandle file(::CreateFileW(win::Wide(path).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_TRUE(file && ::GetFileInformationByHandle(file.get(), &info)) << path;
  return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// What a player's tool (or a run killed half-way) does to a file: other bytes
// of the same size written over it, and, when given, its last-write time put
// back as it was.
void Overwrite(const std::string& path, const std::string& bytes, const FILETIME* time = nullptr) {
  const win::UniqueHandle file(::CreateFileW(win::Wide(path).c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file) << path;
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  if (time != nullptr) {
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, time));
  }
}

// Install.sum lets an upgrade pass over the files it vouches for without
// opening them: one held open with no sharing at all stays in place and the
// upgrade finds nothing it could not write. A file the player changed since
// (its time moved), a file of an older Install.sum-less install, and any file
// after an interrupted run are compared byte for byte, as before.
TEST(ExtractPayload, AnUpgradeTakesTheRecordsWordOnlyForFilesAsTheRecordLeftThem) {
  test::TempFolder temp;
  const std::string kept = Bytes(40000, 1);
  const std::string changed = Bytes(3000, 2);
  const std::string touched = Bytes(5000, 3);
  const std::vector<Entry> older = {
      {"same.dll", kept}, {"data\\changed.pak", changed}, {"touched.dll", touched}, {"grown.txt", "short"}};
  std::string changed_newer = changed;
  changed_newer[10] = static_cast<char>(changed_newer[10] ^ 0x20);
  const std::vector<Entry> newer = {{"same.dll", kept},
                                    {"data\\changed.pak", changed_newer},
                                    {"touched.dll", touched},
                                    {"grown.txt", "a longer text"},
                                    {"new.txt", "new"}};

  std::string install;
  for (const bool older_has_digests : {false, true}) {
    SCOPED_TRACE(older_has_digests ? "the earlier install left Install.sum" : "an earlier install without it");
    install = temp.path() + (older_has_digests ? "\\Zandor" : "\\Older");
    Recorder installed;
    ASSERT_TRUE(Extract(older_has_digests ? test::PackageWithDigestsOf(older) : PackageOf(older), install, installed)
                    .completed);
    ASSERT_EQ(win::FileExists(install + "\\Install.sum"), older_has_digests);
    const FILETIME package_time = TimesOf(install + "\\same.dll").write;
    const std::uint64_t same_id = FileIdOf(install + "\\same.dll");
    std::string touched_by_player = touched;
    touched_by_player[0] = static_cast<char>(touched_by_player[0] ^ 1);
    Overwrite(install + "\\touched.dll", touched_by_player);
    ASSERT_NE(Ticks(TimesOf(install + "\\touched.dll").write), Ticks(package_time)) << "the write moved its time";

    Recorder upgrade;
    {
      // With the record, same.dll is never opened: held with no sharing, it
      // costs nothing. Without one it is read to be compared, so not held.
      win::UniqueHandle held;
      if (older_has_digests)
        held.reset(::CreateFileW(win::Wide(install + "\\same.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
      ASSERT_EQ(static_cast<bool>(held), older_has_digests);
      ASSERT_TRUE(Extract(test::PackageWithDigestsOf(newer), install, upgrade).completed);
    }
    for (const Entry& e : newer) EXPECT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
    EXPECT_TRUE(upgrade.failures.empty());
    EXPECT_EQ(test::ReadFile(install + "\\Install.log"), LogOf(newer));
    EXPECT_FALSE(win::FileExists(install + "\\Install.incomplete"));
    EXPECT_EQ(FileIdOf(install + "\\same.dll"), same_id) << "left in place, not rewritten";
    EXPECT_EQ(Ticks(TimesOf(install + "\\same.dll").write), Ticks(package_time));
    EXPECT_EQ(Ticks(TimesOf(install + "\\touched.dll").write), Ticks(package_time));
    const std::string sums = test::ReadFile(install + "\\Install.sum");
    EXPECT_EQ(ReadInstallSums(sums).size(), newer.size()) << sums;
  }

  // A run killed in its commit left the mark, and a file of the newer
  // package whose size and time are the older one's: a rerun of the older
  // installer must not take the record's word for it.
  const FILETIME package_time = TimesOf(install + "\\same.dll").write;
  Recorder back;
  ASSERT_TRUE(Extract(test::PackageWithDigestsOf(older), install, back).completed);
  for (const Entry& e : older) ASSERT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
  Overwrite(install + "\\data\\changed.pak", changed_newer, &package_time);
  {
    const win::UniqueHandle mark(::CreateFileW(win::Wide(install + "\\Install.incomplete").c_str(), GENERIC_WRITE, 0,
                                               nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(mark);
  }
  Recorder rerun;
  ASSERT_TRUE(Extract(test::PackageWithDigestsOf(older), install, rerun).completed);
  EXPECT_EQ(test::ReadFile(install + "\\data\\changed.pak"), changed) << "compared, and put back";
  EXPECT_TRUE(rerun.failures.empty());
  EXPECT_FALSE(win::FileExists(install + "\\Install.incomplete"));
}

// Temporaries that an earlier run left (it was killed) go when their folder
// is next written to; only names of their own pattern do. (Links inside the
// install folder are tried end to end: this Wine makes none from a Windows
// program.)
TEST(ExtractPayload, EarlierTemporariesGoByTheirPatternAlone) {
  test::TempFolder temp;
  const std::string install = temp.path() + "\\install";
  ASSERT_TRUE(win::ForceDirectories(install + "\\data\\deep"));
  // Left by runs of any process id, this test's own included (ids are
  // recycled), in the older form and the form with the run's start time.
  wchar_t own[16];
  ::swprintf(own, 16, L"%lx", ::GetCurrentProcessId());
  const std::string pid = win::Narrow(own);
  const std::vector<std::string> ours = {"~zd1a2b-0.tmp",
                                         "data\\~zdffff-1f.tmp",
                                         "data\\deep\\~zd7-7.tmp",
                                         "~zd" + pid + "-0.tmp",
                                         "data\\~zd" + pid + "-1d9a0b1c2d3e4f5-2.tmp",
                                         "~zd" + pid + "-0-0.tmp"};
  const std::vector<std::string> not_ours = {"~zdnotours.tmp",    "~zd12-3.tmp.bak",   "x~zd1-2.tmp",    "~zd12-.tmp",
                                             "data\\~ZD12-3.TMP", "other\\~zd1-2.tmp", "~zd1-2-3-4.tmp", "~zd1--2.tmp"};
  ASSERT_TRUE(win::ForceDirectories(install + "\\other"));
  for (const std::string& name : ours) temp.Write("install\\" + name, "left");
  for (const std::string& name : not_ours) temp.Write("install\\" + name, "someone else's");

  const std::vector<Entry> entries = {{"data\\a.bin", Bytes(100, 1)}, {"data\\deep\\b.bin", Bytes(200, 2)}};
  Recorder rec;
  const engine::ExtractionResult result = Extract(PackageOf(entries), install, rec);
  EXPECT_TRUE(result.unwritten.empty());
  for (const Entry& e : entries) EXPECT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
  for (const std::string& name : ours) EXPECT_FALSE(Exists(install + "\\" + name)) << name;
  for (const std::string& name : not_ours) EXPECT_EQ(test::ReadFile(install + "\\" + name), "someone else's") << name;
}

// Per-user files go in with the install folder's or not at all: an install
// folder that cannot be written leaves them as they were; a per-user folder
// that cannot be made leaves out only its own files.
TEST(ExtractPayload, PerUserFilesGoInOnlyWithTheInstallFolder) {
  test::TempFolder temp;
  const std::vector<Entry> entries = {
      {"zandor.exe", Bytes(100, 1)}, {"user.cfg", Bytes(10, 2), "appdata"}, {"skins\\s.png", Bytes(20, 3), "appdata"}};
  {
    const std::string appdata = temp.path() + "\\Roaming";
    test::EnvironmentOverride env("APPDATA", appdata);
    ASSERT_TRUE(win::ForceDirectories(appdata + "\\zandor"));
    const std::string earlier = temp.Write("Roaming\\zandor\\user.cfg", "earlier");
    // A plain file occupies the install folder's path, so the folder cannot be made and the whole
    // extraction throws.
    const std::string install = temp.Write("install", "a file where the folder goes");
    Recorder rec;
    EXPECT_THROW(Extract(PackageOf(entries), install, rec), std::runtime_error);
    EXPECT_EQ(test::ReadFile(earlier), "earlier");
    EXPECT_EQ(test::SnapshotOf(appdata + "\\zandor").size(), 1u) << "no file, folder or temporary added";
  }
  {
    // APPDATA points below an existing file, so no folder can be made there. Both per-user entries
    // then count as unwritten, while the run completes and zandor.exe goes in.
    test::EnvironmentOverride env("APPDATA", temp.Write("not a folder", "") + "\\below");
    const std::string install = temp.path() + "\\fine";
    Recorder rec;
    const engine::ExtractionResult result = Extract(PackageOf(entries), install, rec);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.unwritten.size(), 2u);
    EXPECT_EQ(test::ReadFile(install + "\\zandor.exe"), entries[0].bytes);
    EXPECT_TRUE(win::FileExists(install + "\\Install.incomplete"));
  }
}

// Bad packages over a good install: every earlier file keeps its bytes and
// time, nothing is added, and the same packages on an empty machine leave
// no folder behind. Each is found by the verification alone, too.
TEST(ExtractPayload, EveryPackageFaultLeavesTheEarlierInstallAsItWas) {
  std::vector<Entry> older, newer;
  for (unsigned i = 0; i < 4; ++i) {
    older.push_back({"download\\" + NumberedName(i, ".dll"), Bytes(200 * 1024, i)});
    newer.push_back({"download\\" + NumberedName(i, ".dll"), Bytes(300 * 1024, 10 + i)});
  }
  older.push_back({"zandor.exe", Bytes(1000, 9)});
  newer.push_back({"zandor.exe", Bytes(2000, 19)});
  newer.push_back({"new.txt", "new"});
  const std::string list = test::ListOf(newer);
  const std::string blob = test::BlobOf(newer);
  const std::string head = PackageHead(list, static_cast<std::uint32_t>(blob.size()));
  const std::string stream = CompressBlob(blob);
  std::string damaged_late = stream;
  damaged_late[damaged_late.size() - 5] = static_cast<char>(damaged_late[damaged_late.size() - 5] ^ 0x01);
  std::string wrong_digest = PackageOf(newer);
  wrong_digest[0] = wrong_digest[0] == 'a' ? 'b' : 'a';
  const struct {
    const char* name;
    std::string package;
  } cases[] = {
      {"digest", wrong_digest},
      {"empty list", SealPackage(PackageHead("", 0))},
      {"sizes that do not add up",
       SealPackage(PackageHead(list, static_cast<std::uint32_t>(blob.size() + 1)) + CompressBlob(blob + "!"))},
      {"a line of two fields",
       SealPackage(PackageHead(list + "x|y\r\n", static_cast<std::uint32_t>(blob.size())) + stream)},
      {"stream damaged in its check value", SealPackage(head + damaged_late)},
      {"stream cut short", SealPackage(head + stream.substr(0, stream.size() - 3))},
      {"stream yielding more", SealPackage(head + CompressBlob(blob + "more"))},
      {"bytes after the stream", SealPackage(head + stream + "junk")},
      {"one file named twice", PackageOf({newer[0], {"DOWNLOAD/F0.DLL", "again"}})},
  };
  test::TempFolder temp;
  const std::string install = temp.path() + "\\Zandor";
  Recorder first;
  ASSERT_TRUE(Extract(PackageOf(older), install, first).completed);
  const test::FolderSnapshot before = test::SnapshotOf(install);
  for (const auto& c : cases) {
    Recorder rec;
    EXPECT_THROW(Extract(c.package, install, rec), PackageError) << c.name;
    EXPECT_EQ(test::SnapshotOf(install), before) << c.name;
    EXPECT_TRUE(rec.failures.empty()) << c.name;

    const std::string fresh = temp.path() + "\\fresh";
    engine::ExtractionJob job = JobFor(fresh, rec);
    SetPackage(job, c.package, rec);
    EXPECT_THROW(engine::VerifyPayload(job), PackageError) << c.name;
    EXPECT_THROW(engine::ExtractPayload(job), PackageError) << c.name;
    EXPECT_FALSE(Exists(fresh)) << c.name << ": the folders made for the package go with it";
  }
}

TEST(ExtractPayload, StopFlagEndsBeforeTheNextEntryAndPutsNothingInPlace) {
  test::TempFolder temp;
  std::vector<Entry> entries;
  for (unsigned i = 0; i < 5; ++i) entries.push_back({NumberedName(i, ".dll"), Bytes(100, i)});
  temp.Write("f0.dll", "earlier");
  const test::FolderSnapshot before = test::SnapshotOf(temp.path());
  Recorder rec;
  rec.stop_after_reports = 3;  // the cancel press comes while entry 2 is written
  EXPECT_FALSE(Extract(PackageOf(entries), temp.path(), rec).completed);
  EXPECT_EQ(rec.advanced, (std::vector<std::uint64_t>{100, 200, 300}));
  EXPECT_EQ(test::SnapshotOf(temp.path()), before);
}

// Names that leave their folder, name a device or lie below a file fail alone
// and are never opened; a line without a readable time is written, keeping
// the time of its writing.
TEST(ExtractPayload, NamesThatCannotBeWrittenFailAloneAndLinesWithoutATimeAreWritten) {
  test::TempFolder temp;
  // The install folder lies two levels down, so that a name climbing out of it would still land
  // inside the temporary folder.
  const std::string install = temp.path() + "\\a\\install";
  ASSERT_TRUE(win::ForceDirectories(install));
  temp.Write("a\\install\\sub", "a file where a folder would be");
  // Device names are refused with an extension, in capitals and as a folder, as in lpt1.log, COM1
  // and con\a.txt. The entries that can be written come last, after all the failing ones, so they
  // also show that the stream stayed aligned.
  const struct {
    Entry entry;
    bool fails;
  } cases[] = {
      {{"..\\up.txt", Bytes(100, 1)}, true},
      {{"download\\..\\..\\up2.txt", Bytes(100, 2)}, true},
      {{"\\rooted.txt", Bytes(100, 3)}, true},
      {{"C:up3.txt", Bytes(100, 4)}, true},
      {{"\\\\server\\share\\up4.txt", Bytes(100, 5)}, true},
      {{"aux.txt", Bytes(100, 6)}, true},
      {{"lpt1.log", Bytes(100, 7)}, true},
      {{"nul", Bytes(100, 8)}, true},
      {{"COM1", Bytes(100, 9)}, true},
      {{"prn", Bytes(100, 10)}, true},
      {{"con\\a.txt", Bytes(100, 11)}, true},
      {{"sub\\x.txt", Bytes(100, 12)}, true},
      {{"no_time.txt", Bytes(100, 13), "D:\\pack", ""}, false},
      {{"bad_time.txt", Bytes(100, 14), "D:\\pack", "noon"}, false},
      {{"ok.txt", Bytes(100, 15)}, false},
  };
  std::vector<Entry> entries;
  std::vector<std::string> expected_failures;
  for (const auto& c : cases) {
    entries.push_back(c.entry);
    // The expected text is the plain joined path, with nothing resolved or tidied: "\rooted.txt"
    // is reported with two backslashes after the install folder, and ".." stays in the name.
    if (c.fails) expected_failures.push_back(install + "\\" + c.entry.path);
  }
  FILETIME started{};
  ::GetSystemTimeAsFileTime(&started);
  Recorder rec;
  const engine::ExtractionResult result = Extract(PackageOf(entries), install, rec);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.unwritten, expected_failures);
  ASSERT_EQ(rec.failures.size(), expected_failures.size());
  for (std::size_t i = 0; i < expected_failures.size(); ++i)
    EXPECT_EQ(rec.failures[i], expected_failures[i] + win::Utf8From936(texts::kOverwriteFailedSuffix));
  EXPECT_FALSE(Exists(temp.path() + "\\a\\up.txt"));
  EXPECT_FALSE(Exists(temp.path() + "\\up2.txt"));
  // Not even the folder named at the start of a climbing path is made.
  EXPECT_FALSE(Exists(install + "\\download"));
  EXPECT_EQ(test::ReadFile(install + "\\sub"), "a file where a folder would be");
  for (const auto& c : cases) {
    if (c.fails) continue;
    EXPECT_EQ(test::ReadFile(install + "\\" + c.entry.path), c.entry.bytes) << c.entry.path;
  }
  // With no usable time in the line, the last-write time must be that of this run, give or take
  // two seconds, and not some fixed date.
  for (const char* name : {"no_time.txt", "bad_time.txt"})
    EXPECT_GE(Ticks(TimesOf(install + "\\" + name).write) + 20'000'000, Ticks(started)) << name;
  EXPECT_EQ(LocalTimeOf(TimesOf(install + "\\ok.txt").write).wYear, 2014);
  const test::FolderSnapshot left = test::SnapshotOf(install);
  EXPECT_EQ(left.size(), 6u) << "sub, the three written files, the log and the mark: no device name, no temporary";
  EXPECT_TRUE(left.count("Install.incomplete")) << "files of the package are missing";
  // The log holds the full list first, refused names included, and then one line per failure in
  // entry order.
  std::string log = LogOf(entries);
  for (const std::string& f : expected_failures) log += f + texts::kOverwriteFailedSuffix + "\r\n";
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), log);
}

TEST(ExtractPayload, UnreadableListAndEmptyFolderAreErrorsAndAnUnwritableLogAFailedFile) {
  const std::vector<Entry> entries = {{"a.dll", Bytes(100, 1)}};
  {
    test::TempFolder temp;
    Recorder rec;
    const std::string bad_size = ComposePackage("a.dll|src|1OO|1\r\n", "x");
    EXPECT_THROW(Extract(bad_size, temp.path() + "\\install", rec), PackageError);
    EXPECT_FALSE(Exists(temp.path() + "\\install")) << "refused before anything is written";
  }
  {
    Recorder rec;
    EXPECT_THROW(Extract(PackageOf(entries), "", rec), std::runtime_error);
  }
  {
    test::TempFolder temp;
    ASSERT_TRUE(win::ForceDirectories(temp.path() + "\\Install.log"));
    Recorder rec;
    const engine::ExtractionResult result = Extract(PackageOf(entries), temp.path(), rec);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.unwritten, (std::vector<std::string>{temp.path() + "\\Install.log"}));
    EXPECT_EQ(rec.questions, 0) << "a log that cannot be written is recorded, not asked about";
    EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes) << "the files went in before the log";
    EXPECT_EQ(test::SnapshotOf(temp.path()).size(), 2u) << "a.dll and the folder in the log's place: no temporary";
  }
}

TEST(ExtractPayload, TheInstallersOwnDemoPackageVerifiesAndUnpacks) {
  // The job keeps only a pointer to this object, so it has to stay alive through both verifying
  // and extracting.
  engine::OwnPackageFile package = engine::OwnPackageFile::OfInstaller(test::InstallerProgram());
  test::TempFolder temp;
  Recorder rec;
  engine::ExtractionJob job = JobFor(temp.path(), rec);
  job.source = &package;
  const PackageLayout layout = engine::VerifyPayload(job);
  EXPECT_TRUE(test::SnapshotOf(temp.path()).empty()) << "verifying writes nothing";
  // Hands the layout from the verification to the extraction. The pointer refers to the local
  // above, which must still exist when ExtractPayload runs.
  job.verified = &layout;
  EXPECT_TRUE(engine::ExtractPayload(job).completed);
  for (const char* name : {"zandor.exe", "zdtip.exe", "ZdHelper.exe", "ZdUninst.exe", "Qzupd.exe", "zdsetup.exe"})
    EXPECT_TRUE(win::FileExists(temp.path() + "\\" + name)) << name;
  // One program is compared byte for byte with its source, while the loop above checks the six
  // names only for being there.
  EXPECT_EQ(test::ReadFile(temp.path() + "\\zandor.exe"), test::ReadFile(test::DemoProgram("zandor.exe")));
  EXPECT_TRUE(rec.failures.empty());
}

}  // namespace
}  // namespace zandor
