// Unpacking real packages into real folders under Wine, driven headless: the
// progress, the message pump and the stop flag are the test's own.
#include "engine/extract_payload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/dos_time.h"
#include "core/package_error.h"
#include "core/package_writer.h"
#include "core/texts.h"
#include "environment_override.h"
#include "test_support.h"
#include "win/files.h"
#include "win/module.h"
#include "win/text.h"

namespace zandor {
namespace {

constexpr char kTime2014[] = "1156735547";  // 18 July 2014, 12:17:54 local time

struct Entry {
  std::string path;
  std::string bytes;
  std::string source = "D:\\pack";
  std::string time = kTime2014;
};

std::string ListOf(const std::vector<Entry>& entries) {
  std::string list;
  for (const Entry& e : entries) {
    list += e.path + "|" + e.source + "|" + std::to_string(e.bytes.size());
    if (!e.time.empty()) list += "|" + e.time;
    list += "\r\n";
  }
  return list;
}

std::string BlobOf(const std::vector<Entry>& entries) {
  std::string blob;
  for (const Entry& e : entries) blob += e.bytes;
  return blob;
}

std::string PackageOf(const std::vector<Entry>& entries) { return ComposePackage(ListOf(entries), BlobOf(entries)); }

std::string LogOf(const std::vector<Entry>& entries) {
  std::string log;
  for (const Entry& e : entries) log += e.path + "\r\n";
  return log;
}

// Bytes that differ from file to file and do not compress to nothing.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::string NumberedName(unsigned i, const char* extension) {
  std::string name = std::to_string(i);
  name.insert(0, 1, 'f');
  return name.append(extension);
}

// What the job reported while it ran.
struct Recorder {
  std::vector<int> progress;
  std::vector<std::string> failures;
  int pumps = 0;
  int stop_after_entry = -1;  // the stop flag goes on during that entry's pump
};

engine::ExtractionJob JobFor(const std::string& install, Recorder& rec, const std::string& area = "160") {
  engine::ExtractionJob job;
  job.install_path = [install] { return install; };
  job.area_id = area;
  job.aborted = [&rec] {
    return rec.stop_after_entry >= 0 && static_cast<int>(rec.progress.size()) > rec.stop_after_entry;
  };
  job.progress = [&rec](int percent) { rec.progress.push_back(percent); };
  job.process_messages = [&rec] { ++rec.pumps; };
  job.show_failure = [&rec](const std::string& text) { rec.failures.push_back(text); };
  return job;
}

void SetPackage(engine::ExtractionJob& job, const std::string& package) {
  job.package = reinterpret_cast<const unsigned char*>(package.data());
  job.package_size = package.size();
}

bool Extract(const std::string& package, const std::string& install, Recorder& rec, const std::string& area = "160") {
  engine::ExtractionJob job = JobFor(install, rec, area);
  SetPackage(job, package);
  return engine::ExtractPayload(job);
}

bool Exists(const std::string& path) { return win::FileExists(path) || win::DirectoryExists(path); }

struct FileTimes {
  FILETIME access, write;
};

FileTimes TimesOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) << path;
  return {data.ftLastAccessTime, data.ftLastWriteTime};
}

SYSTEMTIME LocalTimeOf(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME t{};
  EXPECT_TRUE(::FileTimeToLocalFileTime(&utc, &local));
  EXPECT_TRUE(::FileTimeToSystemTime(&local, &t));
  return t;
}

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
  ASSERT_TRUE(Extract(PackageOf(entries), install, rec));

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
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), LogOf(entries)) << "the list's own bytes";
  EXPECT_EQ(rec.progress, (std::vector<int>{0, 20, 40, 60, 80}));
  EXPECT_EQ(rec.pumps, 6) << "once at the start and once per entry";
  EXPECT_TRUE(rec.failures.empty());
}

TEST(ExtractPayload, SecondRunKeepsTheTopLevelZdsetupAndRewritesTheRest) {
  test::TempFolder temp;
  const std::vector<Entry> entries = {
      {"a.dll", Bytes(100, 1)},
      {"ZdSetup.EXE", Bytes(200, 2)},
      {"download\\zdsetup.exe", Bytes(300, 3)},
      {"b.dll", Bytes(400, 4)},
  };
  const std::string package = PackageOf(entries);
  Recorder first;
  ASSERT_TRUE(Extract(package, temp.path(), first));
  for (const Entry& e : entries) temp.Write(e.path, "changed by the player");

  Recorder second;
  ASSERT_TRUE(Extract(package, temp.path(), second));
  EXPECT_EQ(test::ReadFile(temp.path() + "\\ZdSetup.EXE"), "changed by the player");
  EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\download\\zdsetup.exe"), entries[2].bytes)
      << "only the top-level one is kept";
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
  const struct {
    const char* area;
    bool left_out;
  } cases[] = {{"106", true}, {"112", true}, {"160", false}, {"1060", false}, {"", false}};
  for (const auto& c : cases) {
    test::TempFolder temp;
    Recorder rec;
    ASSERT_TRUE(Extract(package, temp.path(), rec, c.area)) << c.area;
    EXPECT_EQ(Exists(temp.path() + "\\ZDCTL.DLL"), !c.left_out) << c.area;
    EXPECT_EQ(Exists(temp.path() + "\\zdWebGet.exe"), !c.left_out) << c.area;
    EXPECT_EQ(test::ReadFile(temp.path() + "\\download\\zdCtl.dll"), entries[1].bytes) << c.area;
    EXPECT_EQ(test::ReadFile(temp.path() + "\\after.txt"), entries[3].bytes) << c.area;
    EXPECT_EQ(test::ReadFile(temp.path() + "\\Install.log"), LogOf(entries)) << c.area;
  }
}

TEST(ExtractPayload, AppDataEntriesGoToTheUserDataFolderSpelledExactly) {
  test::TempFolder temp;
  const std::string appdata = temp.path() + "\\Roaming";
  const std::string install = temp.path() + "\\install";
  test::EnvironmentOverride env("APPDATA", appdata);
  const std::vector<Entry> entries = {
      {"skins\\a.png", Bytes(100, 1), "appdata"},
      {"b.txt", Bytes(200, 2), "AppData"},
      {"c.cfg", Bytes(300, 3), "appdata"},
  };
  Recorder rec;
  ASSERT_TRUE(Extract(PackageOf(entries), install, rec));
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\skins\\a.png"), entries[0].bytes);
  EXPECT_EQ(test::ReadFile(install + "\\b.txt"), entries[1].bytes);
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\c.cfg"), entries[2].bytes);
  EXPECT_FALSE(Exists(install + "\\skins"));
  // The log goes to the base folder of the last entry.
  EXPECT_EQ(test::ReadFile(appdata + "\\zandor\\Install.log"), LogOf(entries));
  EXPECT_FALSE(Exists(install + "\\Install.log"));
}

// Closes every message box with the product's caption that appears while it
// lives, recording its text, icon and owner.
class MessageBoxCloser {
 public:
  struct Box {
    std::wstring text;
    bool exclamation_icon;
    HWND owner;
  };

  MessageBoxCloser() : thread_([this] { Watch(); }) {}
  ~MessageBoxCloser() { Stop(); }
  MessageBoxCloser(const MessageBoxCloser&) = delete;
  MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

  std::vector<Box> Boxes() {
    Stop();
    return boxes_;
  }

 private:
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  void Watch() {
    const std::wstring caption = win::Wide936(texts::kSystemPromptCaption);
    while (!done_) {
      HWND box = ::FindWindowW(L"#32770", caption.c_str());
      if (box == nullptr) {
        ::Sleep(20);
        continue;
      }
      wchar_t text[1024] = {};
      ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
      HICON shown = reinterpret_cast<HICON>(::SendDlgItemMessageW(box, 0x0440, STM_GETICON, 0, 0));
      boxes_.push_back(
          {text, shown != nullptr && shown == ::LoadIconW(nullptr, IDI_EXCLAMATION), ::GetWindow(box, GW_OWNER)});
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      for (int i = 0; i < 250 && ::IsWindow(box); ++i) ::Sleep(20);
    }
  }

  std::atomic<bool> done_{false};
  std::vector<Box> boxes_;
  std::thread thread_;
};

TEST(ExtractPayload, TargetHeldByAnotherProcessFailsAloneWithOneMessage) {
  test::TempFolder temp;
  const std::vector<Entry> entries = {
      {"a.dll", Bytes(1000, 1)},
      {"held.dll", Bytes(2000, 2)},
      {"b.dll", Bytes(3000, 3)},
      {"c.dll", Bytes(4000, 4)},
  };
  const std::string held = temp.Write("held.dll", "in use");
  const std::string ready = temp.path() + "\\held.ready";
  test::RunningProgram holder(test::WinePath(ZANDOR_BUILD_DIR) + "\\e2e-tools\\hold_file.exe",
                              "\"" + held + "\" \"" + ready + "\"", false);
  for (int i = 0; i < 500 && !win::FileExists(ready); ++i) ::Sleep(20);
  ASSERT_TRUE(win::FileExists(ready)) << "the holder did not open the file";

  HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  Recorder rec;
  engine::ExtractionJob job = JobFor(temp.path(), rec);
  const std::string package = PackageOf(entries);
  SetPackage(job, package);
  job.show_failure = nullptr;  // the real message box
  job.owner = owner;
  MessageBoxCloser closer;
  const bool result = engine::ExtractPayload(job);
  const std::vector<MessageBoxCloser::Box> boxes = closer.Boxes();
  ::DestroyWindow(owner);

  EXPECT_TRUE(result);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, win::Wide(held) + win::Wide936(texts::kOverwriteFailedSuffix));
  EXPECT_TRUE(boxes[0].exclamation_icon);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\b.dll"), entries[2].bytes);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\c.dll"), entries[3].bytes);
  EXPECT_EQ(test::ReadFile(temp.path() + "\\Install.log"), LogOf(entries));
}

TEST(ExtractPayload, PackageRefusedByItsDigestOrEmptyListLeavesNoTrace) {
  const std::vector<Entry> entries = {{"a.dll", Bytes(100, 1)}, {"b\\c.dll", Bytes(100, 2)}};
  const std::string good = PackageOf(entries);
  std::string upper = good;
  for (std::size_t i = 0; i < 32; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  std::string changed = good;
  changed[40] = static_cast<char>(changed[40] ^ 0x20);
  const struct {
    const char* name;
    std::string package;
  } cases[] = {
      {"upper-case digest", upper},
      {"a changed list byte", changed},
      {"list length 0", SealPackage(PackageHead("", 0))},
      {"a list without lines", SealPackage(PackageHead(std::string("\0", 1), 0))},
  };
  for (const auto& c : cases) {
    test::TempFolder temp;
    const std::string install = temp.path() + "\\install";
    Recorder rec;
    EXPECT_FALSE(Extract(c.package, install, rec)) << c.name;
    EXPECT_FALSE(Exists(install)) << c.name;
    EXPECT_TRUE(rec.progress.empty()) << c.name;
  }
}

TEST(ExtractPayload, StopFlagEndsBeforeTheNextEntryWithoutALog) {
  test::TempFolder temp;
  std::vector<Entry> entries;
  for (unsigned i = 0; i < 5; ++i) entries.push_back({NumberedName(i, ".dll"), Bytes(100, i)});
  Recorder rec;
  rec.stop_after_entry = 2;  // the cancel press comes during entry 2's pump
  EXPECT_FALSE(Extract(PackageOf(entries), temp.path(), rec));
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(Exists(temp.path() + "\\" + entries[i].path), i <= 2) << i;
  EXPECT_FALSE(Exists(temp.path() + "\\Install.log"));
  EXPECT_EQ(rec.progress, (std::vector<int>{0, 20, 40}));
}

TEST(ExtractPayload, ProgressFor22Entries) {
  test::TempFolder temp;
  std::vector<Entry> entries;
  for (unsigned i = 0; i < 22; ++i) entries.push_back({NumberedName(i, ""), Bytes(10, i)});
  Recorder rec;
  ASSERT_TRUE(Extract(PackageOf(entries), temp.path(), rec));
  EXPECT_EQ(rec.progress,
            (std::vector<int>{0, 5, 9, 14, 18, 23, 27, 32, 36, 41, 45, 50, 55, 59, 64, 68, 73, 77, 82, 86, 91, 95}));
}

TEST(ExtractPayload, NamesLeavingTheFolderAndBadTimesFailOnlyTheirEntry) {
  test::TempFolder temp;
  const std::string install = temp.path() + "\\a\\install";
  const std::vector<Entry> entries = {
      {"..\\up.txt", Bytes(100, 1)},
      {"download\\..\\..\\up2.txt", Bytes(100, 2)},
      {"\\rooted.txt", Bytes(100, 3)},
      {"C:up3.txt", Bytes(100, 4)},
      {"\\\\server\\share\\up4.txt", Bytes(100, 5)},
      {"no_time.txt", Bytes(100, 6), "D:\\pack", ""},
      {"bad_time.txt", Bytes(100, 7), "D:\\pack", "noon"},
      {"ok.txt", Bytes(100, 8)},
  };
  Recorder rec;
  ASSERT_TRUE(Extract(PackageOf(entries), install, rec));
  std::vector<std::string> expected_failures;
  for (std::size_t i = 0; i < 7; ++i)
    expected_failures.push_back(install + "\\" + entries[i].path + win::Utf8From936(texts::kOverwriteFailedSuffix));
  EXPECT_EQ(rec.failures, expected_failures);
  EXPECT_FALSE(Exists(temp.path() + "\\a\\up.txt"));
  EXPECT_FALSE(Exists(temp.path() + "\\up2.txt"));
  EXPECT_FALSE(Exists(temp.path() + "\\a\\install\\download"));
  // A time that cannot be read fails the entry after its bytes were written.
  EXPECT_EQ(test::ReadFile(install + "\\no_time.txt"), entries[5].bytes);
  EXPECT_EQ(test::ReadFile(install + "\\bad_time.txt"), entries[6].bytes);
  EXPECT_EQ(test::ReadFile(install + "\\ok.txt"), entries[7].bytes);
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), LogOf(entries));
}

TEST(ExtractPayload, StreamOfTheWrongLengthEndsTheExtractionWithoutALog) {
  const std::vector<Entry> entries = {{"a.dll", Bytes(1000, 1)}, {"b.dll", Bytes(300 * 1024, 2)}};
  const std::string list = ListOf(entries);
  const std::string blob = BlobOf(entries);
  {
    test::TempFolder temp;
    Recorder rec;
    const std::string short_stream =
        SealPackage(PackageHead(list, blob.size()) + CompressBlob(blob.substr(0, blob.size() - 10)));
    EXPECT_THROW(Extract(short_stream, temp.path(), rec), PackageError);
    EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes) << "written files stay";
    EXPECT_FALSE(Exists(temp.path() + "\\b.dll")) << "the file being written goes";
    EXPECT_FALSE(Exists(temp.path() + "\\Install.log"));
  }
  {
    test::TempFolder temp;
    Recorder rec;
    const std::string long_stream = SealPackage(PackageHead(list, blob.size()) + CompressBlob(blob + "more"));
    EXPECT_THROW(Extract(long_stream, temp.path(), rec), PackageError);
    EXPECT_FALSE(Exists(temp.path() + "\\Install.log"));
  }
}

TEST(ExtractPayload, UnreadableListEmptyFolderAndUnwritableLogAreErrors) {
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
    EXPECT_THROW(Extract(PackageOf(entries), temp.path(), rec), std::runtime_error);
    EXPECT_EQ(test::ReadFile(temp.path() + "\\a.dll"), entries[0].bytes);
  }
}

TEST(ExtractPayload, TheInstallersOwnDemoPackageUnpacks) {
  HMODULE installer = ::LoadLibraryExW(win::Wide(test::InstallerProgram()).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(installer, nullptr);
  const win::ResourceBytes package = win::LoadRcData(installer, "setup_data");
  test::TempFolder temp;
  Recorder rec;
  engine::ExtractionJob job = JobFor(temp.path(), rec);
  job.package = package.data;
  job.package_size = package.size;
  EXPECT_TRUE(engine::ExtractPayload(job));
  ::FreeLibrary(installer);
  for (const char* name : {"zandor.exe", "zdtip.exe", "ZdHelper.exe", "ZdUninst.exe", "Qzupd.exe", "zdsetup.exe"})
    EXPECT_TRUE(win::FileExists(temp.path() + "\\" + name)) << name;
  EXPECT_EQ(test::ReadFile(temp.path() + "\\zandor.exe"), test::ReadFile(test::DemoProgram("zandor.exe")));
  EXPECT_TRUE(rec.failures.empty());
}

}  // namespace
}  // namespace zandor
