// Removing an install through the real file system, registry and shell
// links of the Wine prefix: what Install.log names goes, the player's files
// and anything outside the install folder stay.
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/client_keys.h"
#include "core/texts.h"
#include "package_fixture.h"
#include "setup/install_folder_trust.h"
#include "test_support.h"
#include "uninstall/uninstall.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/shell_link.h"
#include "win/text.h"

namespace zandor {
namespace {

// Read under HKEY_CURRENT_USER: its Programs value gives the start menu folder in which the links
// test plants its links.
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Runs before and after a test and between the rounds of a looped one, so FindInstall sees just
// the keys that round wrote. It covers the machine and classes keys; values under
// HKEY_CURRENT_USER are left alone, so a test that writes those has to delete them itself.
void ResetRegistry() {
  test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kUninstallEntry);
  test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kProduct);
  test::DeleteRegistryTree(HKEY_CLASSES_ROOT, keys::kProtocol);
}

// Answers for files and folders alike, since both have attributes. A missing parent folder also
// reads as "not there".
bool Exists(const std::string& path) {
  return ::GetFileAttributesW(win::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives a test an install folder one level below its own temporary folder. Whatever a test puts
// beside folder_ therefore lies outside the install, yet still inside the temporary folder.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // No trailing backslash: the tests append "\\name" and compare results with folder_ as it
    // stands.
    folder_ = temp_.path() + "\\zandor";
    ASSERT_TRUE(win::ForceDirectories(folder_));
  }
  void TearDown() override {
    ResetRegistry();
    ::CoUninitialize();
  }

  // The install's files with their Install.log (lines as given, code page 936).
  void Install(const std::vector<std::string>& files, const std::string& extra_lines = "") const {
    std::string log;
    for (const std::string& name : files) {
      const std::string path = folder_ + "\\" + name;
      // The part before the last backslash: "data\\deep\\b.dat" makes folder_\data\deep, and a
      // bare "zandor.exe" makes folder_ itself, so Install also works after the folder was
      // removed. A failing ASSERT here leaves Install, not the calling test.
      ASSERT_TRUE(win::ForceDirectories(std::string(path, 0, path.rfind('\\'))));
      win::WriteFileBytes(path, "file " + name);
      log += name + "\r\n";
    }
    // The log does not list itself, yet the removal has to take it too. extra_lines are appended
    // as they are, so the caller supplies their line ends.
    win::WriteFileBytes(folder_ + "\\Install.log", log + extra_lines);
  }

  // Runs the removal inside the test process. The last member is 0 here; the test with a running
  // client passes 1000 instead.
  uninstall::UninstallResult Remove() const { return uninstall::RemoveInstall({folder_, "", 0}); }

  test::TempFolder temp_;
  // Install and Remove read it at the time of the call, so a test may point it at another path
  // first.
  std::string folder_;
};

TEST_F(UninstallTest, FindsTheRegisteredFolderOrTheOneItRunsFrom) {
  // The rows fix the order of the sources: the product path wins over the uninstall string, and
  // that one over a log in the own folder (row four). Quotes, arguments and the program's name are
  // cut from the uninstall string, so "D:\\Play\\zandor\\ZdUninst.exe" /S gives D:\Play\zandor. In
  // the last three rows a product path that is unusable ends the search with nothing, although the
  // own folder has a log.
  const struct {
    const char* product_path;      // nullptr: no product key
    const char* uninstall_string;  // nullptr: no uninstall entry
    bool own_folder_has_log;
    std::optional<std::string> expected;  // "<own>" stands for the own folder
  } cases[] = {
      {"C:\\Games\\zandor", "C:\\Other\\ZdUninst.exe", false, "C:\\Games\\zandor"},
      {"C:\\Games\\zandor\\\\", nullptr, false, "C:\\Games\\zandor"},
      {nullptr, "\"D:\\Play\\zandor\\ZdUninst.exe\" /S", false, "D:\\Play\\zandor"},
      {nullptr, "D:\\Play\\zandor\\ZdUninst.exe", true, "D:\\Play\\zandor"},
      {nullptr, nullptr, true, "<own>"},
      {nullptr, nullptr, false, std::nullopt},
      {"C:\\", nullptr, true, std::nullopt},  // never a drive root
      {"zandor", nullptr, true, std::nullopt},
      {"C:zandor", nullptr, true, std::nullopt},
  };
  for (const auto& c : cases) {
    // The registry and the log are both cleared, or a row would find what the row before it left.
    ResetRegistry();
    ::DeleteFileW(win::Wide(folder_ + "\\Install.log").c_str());
    if (c.product_path) win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct).WriteString("path", c.product_path);
    if (c.uninstall_string)
      win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kUninstallEntry).WriteString("UninstallString", c.uninstall_string);
    if (c.own_folder_has_log) win::WriteFileBytes(folder_ + "\\Install.log", "a.exe\r\n");
    std::optional<std::string> expected = c.expected;
    // A nullopt compares unequal to the text, so the rows that expect nothing pass through
    // unchanged.
    if (expected == "<own>") expected = folder_;
    // The own folder goes in with a trailing backslash and is expected back without one, as in the
    // "<own>" row.
    EXPECT_EQ(uninstall::FindInstall(folder_ + "\\"), expected)
        << (c.product_path ? c.product_path : "-") << " | " << (c.uninstall_string ? c.uninstall_string : "-");
  }
}

TEST_F(UninstallTest, RemovesTheListedFilesAndEmptyFoldersAndKeepsThePlayersFiles) {
  // download\x holds nothing but a listed file, so both levels of download must go; data must stay
  // because of the save file added next.
  Install({"zandor.exe", "ZdUninst.exe", "data\\a.dat", "data\\deep\\b.dat", "download\\x\\c.bin"});
  win::WriteFileBytes(folder_ + "\\data\\save.sav", "the player's");
  win::WriteFileBytes(folder_ + "\\screenshot.png", "the player's");
  // Windows refuses to delete a file with this attribute, so the empty failed list below shows
  // that the removal deals with it.
  ASSERT_TRUE(::SetFileAttributesW(win::Wide(folder_ + "\\data\\a.dat").c_str(), FILE_ATTRIBUTE_READONLY));

  const uninstall::UninstallResult result = Remove();

  EXPECT_TRUE(result.had_record);
  EXPECT_TRUE(result.in_use.empty());
  EXPECT_TRUE(result.failed.empty());
  // Kept files do not count as files left: the code is kExitRemoved although two are reported.
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitRemoved);
  // Sorted, so the test does not depend on the order in which the folder is walked.
  std::vector<std::string> kept = result.kept;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{folder_ + "\\data\\save.sav", folder_ + "\\screenshot.png"}));
  for (const char* gone : {"zandor.exe", "ZdUninst.exe", "Install.log", "data\\a.dat", "data\\deep", "download"})
    EXPECT_FALSE(Exists(folder_ + "\\" + gone)) << gone;
  EXPECT_EQ(test::ReadFile(folder_ + "\\data\\save.sav"), "the player's");
  EXPECT_TRUE(Exists(folder_ + "\\screenshot.png"));

  // Once the player's files are gone too, nothing of the folder is left.
  test::RemoveTree(folder_);
  Install({"zandor.exe", "sub\\b.dat"});
  EXPECT_EQ(uninstall::ExitCodeOf(Remove()), uninstall::kExitRemoved);
  EXPECT_FALSE(Exists(folder_));
}

// Lines that leave the folder, absolute and drive-relative names, and a
// folder inside that is a link to somewhere else: nothing outside is touched.
TEST_F(UninstallTest, NeverDeletesOutsideTheInstallFolder) {
  const std::string outside = temp_.path() + "\\outside";
  ASSERT_TRUE(win::ForceDirectories(outside));
  const std::string victim = outside + "\\victim.txt";
  win::WriteFileBytes(victim, "not the install's");
  // This is where "..\\victim.txt" leads: one step up from folder_ is the temporary folder.
  win::WriteFileBytes(temp_.path() + "\\victim.txt", "not the install's");
  // Leaves out the backslash at index 2. Without it Windows resolves the name against the current
  // folder of that drive, while the rooted form below is resolved against the current drive.
  const std::string drive_relative = victim.substr(0, 2) + victim.substr(3);  // "C:users\..."
  const std::string rooted = victim.substr(2);                                // "\users\..."
  ASSERT_TRUE(test::MakeUnixLink(folder_ + "\\linked", outside));
  // The second line starts inside the folder: sub, up to folder_, up again to the temporary
  // folder. A check of the first characters alone would let it pass.
  std::string lines = "..\\victim.txt\r\nsub\\..\\..\\victim.txt\r\n";
  for (const std::string& line : {victim, rooted, drive_relative}) lines += line + "\r\n";
  // "linked\\victim.txt" stays inside the folder by its text; following the link is what would
  // lead out. "..\\outside" names a folder, not a file.
  lines += "linked\\victim.txt\r\n..\\outside\r\n";
  // A line with this suffix records a file that could not be overwritten. It is skipped rather
  // than refused, so the victim appears once in the refused list, for its plain line.
  lines += victim + texts::kOverwriteFailedSuffix + "\r\n";
  Install({"zandor.exe"}, lines);

  const uninstall::UninstallResult result = Remove();

  EXPECT_EQ(test::ReadFile(victim), "not the install's");
  EXPECT_EQ(test::ReadFile(temp_.path() + "\\victim.txt"), "not the install's");
  EXPECT_TRUE(Exists(outside));
  EXPECT_FALSE(Exists(folder_ + "\\zandor.exe"));
  // In the order of the log. The line through the link is not among them, and refused lines leave
  // the exit code at kExitRemoved.
  EXPECT_EQ(result.refused, (std::vector<std::string>{"..\\victim.txt", "sub\\..\\..\\victim.txt", victim, rooted,
                                                      drive_relative, "..\\outside"}));
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitRemoved);
  EXPECT_TRUE(Exists(folder_ + "\\linked")) << "the link itself is not the install's either";
  EXPECT_NE(std::find(result.kept.begin(), result.kept.end(), folder_ + "\\linked"), result.kept.end());
  EXPECT_TRUE(test::RemoveUnixLink(folder_ + "\\linked"));
}

// The install folder replaced by a link to another program's folder, which
// holds a forged Install.log, that program's file and the genuine
// uninstaller: run from there, the uninstaller ends with 4 and deletes and
// writes nothing, whether the install recorded the folder's final path or
// (an earlier version) did not. The registration stays too.
TEST_F(UninstallTest, ThroughALinkInPlaceOfTheInstallFolderNothingIsRemoved) {
  const std::string outside = temp_.path() + "\\ProgramData";
  ASSERT_TRUE(win::ForceDirectories(outside));
  win::WriteFileBytes(outside + "\\victim.txt", "another program's");
  // The forged log names itself as well, so a run that followed it would change the snapshot in
  // two places.
  win::WriteFileBytes(outside + "\\Install.log", "victim.txt\r\nInstall.log\r\n");
  ASSERT_TRUE(::CopyFileW(win::Wide(test::WinePath(ZANDOR_BUILD_DIR) + "\\ZdUninst.exe").c_str(),
                          win::Wide(outside + "\\ZdUninst.exe").c_str(), FALSE));
  // Taken while folder_ is still a real folder; once the link is in place the same call would lead
  // to the other program's folder.
  const std::optional<std::string> installed_to = FinalFolderPath(folder_);
  ASSERT_TRUE(installed_to);
  test::RemoveTree(folder_);
  ASSERT_TRUE(test::MakeUnixLink(folder_, outside));
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "final path recorded" : "no final path recorded");
    const win::RegKey product = win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct);
    product.WriteString(keys::kProductPathValue, folder_);
    if (recorded) product.WriteString(keys::kProductFinalPathValue, *installed_to);
    // Taken after the setup and before the start, so a difference can come from the uninstaller
    // alone.
    const test::FolderSnapshot before = test::SnapshotOf(outside);

    // The real program is started by its path through the link, as a user would start it from the
    // replaced folder.
    test::RunningProgram uninstaller(folder_ + "\\ZdUninst.exe", "/S", false);
    ASSERT_TRUE(uninstaller.WaitForExit(60000));

    EXPECT_EQ(uninstaller.ExitCode(), static_cast<DWORD>(uninstall::kExitStepFailed));
    EXPECT_EQ(test::SnapshotOf(outside), before) << "nothing deleted or written there";
    EXPECT_TRUE(win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct)) << "nothing removed at all";
    // The same refusal again in this process, where the result can be looked at: the program
    // itself gives just its exit code.
    const uninstall::UninstallResult result = Remove();
    EXPECT_FALSE(result.folder_refused.empty());
    EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitStepFailed);
    EXPECT_FALSE(uninstall::NeedsLog(result));
    EXPECT_NE(uninstall::SummaryText(result, folder_).find(folder_), std::string::npos);
    // Drops the final path recorded in the first round; otherwise the second round would still
    // find it.
    ResetRegistry();
  }
  EXPECT_TRUE(test::RemoveUnixLink(folder_));
}

// A link the player made above the folder before the install (a games
// folder that leads to another drive) is part of the recorded path: the
// uninstall goes through it.
TEST_F(UninstallTest, ALinkAboveTheFolderMadeBeforeTheInstallKeepsWorking) {
  const std::string real = temp_.path() + "\\real";
  ASSERT_TRUE(win::ForceDirectories(real + "\\zandor"));
  ASSERT_TRUE(test::MakeUnixLink(temp_.path() + "\\games", real));
  // From here Install and Remove reach the folder through the link.
  folder_ = temp_.path() + "\\games\\zandor";
  Install({"zandor.exe", "data\\a.dat"});
  const win::RegKey product = win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct);
  product.WriteString(keys::kProductPathValue, folder_);
  // Resolved with the link already in place, so the recorded path is the one below real, and the
  // removal resolves to the same.
  product.WriteString(keys::kProductFinalPathValue, FinalFolderPath(folder_).value_or(""));

  const uninstall::UninstallResult result = Remove();

  EXPECT_TRUE(result.folder_refused.empty()) << result.folder_refused;
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitRemoved);
  EXPECT_FALSE(Exists(real + "\\zandor"));
  EXPECT_TRUE(test::RemoveUnixLink(temp_.path() + "\\games"));
}

// A run that was killed before its end: the mark lists what it was to
// write, some of which it wrote, and temporaries of its pattern are left in
// the folders it wrote to. All of that goes with the mark; the player's own
// files (one of a name close to the temporaries') stay.
TEST_F(UninstallTest, AMarkedInstallGoesWithWhatTheInterruptedRunLeft) {
  // There is no Install.log in this test, and two of the four listed files are missing. Listed
  // files that are not there must not count as failures.
  win::WriteFileBytes(folder_ + "\\Install.incomplete", "zandor.exe\r\ndata\\a.dat\r\ndata\\b.dat\r\nbin\\c.dll\r\n");
  ASSERT_TRUE(win::ForceDirectories(folder_ + "\\data"));
  win::WriteFileBytes(folder_ + "\\zandor.exe", "written");
  win::WriteFileBytes(folder_ + "\\data\\a.dat", "written");  // b.dat and bin\c.dll never were
  win::WriteFileBytes(folder_ + "\\~zd1f-0.tmp", "half");
  win::WriteFileBytes(folder_ + "\\data\\~zd2a-5e1-3.tmp", "half");
  win::WriteFileBytes(folder_ + "\\data\\save.sav", "the player's");
  win::WriteFileBytes(folder_ + "\\~zd-notes.txt", "the player's");
  // SetUp cleared the registry, so neither a product path nor an uninstall string can help here.
  EXPECT_EQ(uninstall::FindInstall(folder_), folder_) << "found by its mark alone";

  const uninstall::UninstallResult result = Remove();

  // The mark counts as a record just as Install.log does.
  EXPECT_TRUE(result.had_record);
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitRemoved);
  for (const char* gone : {"zandor.exe", "data\\a.dat", "~zd1f-0.tmp", "data\\~zd2a-5e1-3.tmp", "Install.incomplete"})
    EXPECT_FALSE(Exists(folder_ + "\\" + gone)) << gone;
  EXPECT_EQ(test::ReadFile(folder_ + "\\data\\save.sav"), "the player's");
  EXPECT_EQ(test::ReadFile(folder_ + "\\~zd-notes.txt"), "the player's");
  std::vector<std::string> kept = result.kept;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{folder_ + "\\data\\save.sav", folder_ + "\\~zd-notes.txt"}));
}

TEST_F(UninstallTest, AFileInUseStaysAndTheRestGoes) {
  Install({"zandor.exe", "held.dll", "other.dll"});
  const std::string held = folder_ + "\\held.dll";
  // Kept outside the install folder, or the removal would report it among the kept files.
  const std::string ready = temp_.path() + "\\held.ready";
  // Declared outside the block so that it outlives the holder, which ends with the block.
  uninstall::UninstallResult result;
  {
    test::RunningProgram holder(test::WinePath(ZANDOR_BUILD_DIR) + "\\e2e-tools\\hold_file.exe",
                                "\"" + held + "\" \"" + ready + "\"", false);
    // Without this wait the removal could run before the file is open and simply delete it.
    ASSERT_TRUE(test::WaitUntil([&] { return win::FileExists(ready); })) << "the holder did not open the file";
    result = Remove();
  }
  EXPECT_EQ(result.in_use, std::vector<std::string>{held});
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitFilesLeft);
  EXPECT_TRUE(uninstall::NeedsLog(result));
  EXPECT_TRUE(win::FileExists(held));
  EXPECT_FALSE(Exists(folder_ + "\\other.dll"));
  // The log goes even though a file stays behind.
  EXPECT_FALSE(Exists(folder_ + "\\Install.log"));
  EXPECT_NE(uninstall::SummaryText(result, folder_).find(held), std::string::npos);
  // What the system was asked to delete at the restart is the held file; the
  // test takes the request back so no later restart of the prefix acts on it.
  for (const std::string& path : result.at_restart) EXPECT_TRUE(path == held || path == folder_) << path;
  test::DeleteRegistryValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                            "PendingFileRenameOperations");
}

TEST_F(UninstallTest, WithoutInstallLogTheFilesStayAndTheRegistrationGoes) {
  win::WriteFileBytes(folder_ + "\\zandor.exe", "client");
  win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct).WriteString("path", folder_);
  win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kUninstallEntry).WriteString("DisplayName", "Zandor");
  // The command lies three levels below the protocol's key, so the removal has to take the whole
  // tree.
  win::RegKey::Create(HKEY_CLASSES_ROOT, "zdtd\\Shell\\Open\\command").WriteString("", "x");

  const uninstall::UninstallResult result = Remove();

  EXPECT_FALSE(result.had_record);
  // With no record nothing tells the install's files from the player's, so the client stays and
  // the code says that files are left.
  EXPECT_EQ(uninstall::ExitCodeOf(result), uninstall::kExitFilesLeft) << uninstall::SummaryText(result, folder_);
  EXPECT_TRUE(uninstall::NeedsLog(result));
  EXPECT_EQ(test::ReadFile(folder_ + "\\zandor.exe"), "client");
  EXPECT_FALSE(win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct));
  EXPECT_FALSE(win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kUninstallEntry));
  EXPECT_FALSE(win::RegKey::Open(HKEY_CLASSES_ROOT, keys::kProtocol));
  EXPECT_EQ(uninstall::FindInstall(folder_), std::nullopt) << "a second run finds nothing installed";
  EXPECT_NE(uninstall::SummaryText(result, folder_).find(folder_), std::string::npos);
}

TEST_F(UninstallTest, TheRunningClientIsStoppedFirst) {
  // Writes a text file under the client's name; the copy that follows replaces it with a program
  // that can run.
  Install({"zandor.exe"});
  ::CopyFileW(win::Wide(test::DemoProgram("zandor.exe")).c_str(), win::Wide(folder_ + "\\zandor.exe").c_str(), FALSE);
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", L"1");
  // Started while the variable is set: a process gets its own copy of the environment, so clearing
  // it afterwards does not reach the client.
  test::RunningProgram client(folder_ + "\\zandor.exe", "", true);
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", nullptr);
  const uninstall::UninstallResult result = uninstall::RemoveInstall({folder_, "", 1000});
  EXPECT_TRUE(client.WaitForExit(10000));
  // Windows does not delete the file of a running program, so an empty list shows that the client
  // had ended before its file's turn came.
  EXPECT_TRUE(result.in_use.empty());
  EXPECT_FALSE(Exists(folder_ + "\\zandor.exe"));
}

// The links and values of this folder go; those of the same names that now
// belong elsewhere stay.
TEST_F(UninstallTest, RemovesOnlyTheLinksAndValuesOfThisFolder) {
  Install({"zandor.exe", "zduninst.exe"});
  const std::string desktop = win::KnownFolder(FOLDERID_Desktop);
  const auto programs = win::RegKey::Open(HKEY_CURRENT_USER, kShellFolders, KEY_QUERY_VALUE).ReadString("Programs");
  ASSERT_TRUE(programs);
  const std::string menu = *programs + "\\Zandor";
  ASSERT_TRUE(win::ForceDirectories(menu));
  // A failing ASSERT leaves the lambda alone; the test goes on.
  const auto link = [](const std::string& file, const std::string& target) {
    win::ShellLink made;
    made.SetTarget(target);
    ASSERT_TRUE(made.Save(file));
  };
  const std::string start_link = menu + "\\" + win::Utf8From936(texts::kStartLinkName);
  const std::string uninstall_link = menu + "\\" + win::Utf8From936(texts::kUninstallLinkName);
  link(start_link, folder_ + "\\zandor.exe");
  link(uninstall_link, folder_ + "\\zduninst.exe");
  link(desktop + "\\Zandor.lnk", "C:\\elsewhere\\zandor.exe");

  const win::RegKey persisted = win::RegKey::Create(HKEY_CURRENT_USER, keys::kCompatibilityPersisted);
  persisted.WriteDword(folder_ + "\\zandor.exe", 1);
  // Not in the Install.log written above: the value must go because of its folder, not because the
  // file is listed.
  persisted.WriteDword(folder_ + "\\ZdHelper.exe", 1);
  // Begins with the same text as folder_, but a "-" follows where a backslash would. Comparing the
  // bare prefix would delete it.
  persisted.WriteDword(folder_ + "-other\\zandor.exe", 1);
  const win::RegKey run = win::RegKey::Create(HKEY_CURRENT_USER, keys::kRun);
  run.WriteString(keys::kRunValueName, folder_ + "\\zandor.exe");

  const uninstall::UninstallResult result = Remove();

  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(Exists(start_link));
  EXPECT_FALSE(Exists(uninstall_link));
  // The menu folder goes as well once both links are out of it.
  EXPECT_FALSE(Exists(menu));
  EXPECT_TRUE(Exists(desktop + "\\Zandor.lnk")) << "points elsewhere: not this install's";
  ::DeleteFileW(win::Wide(desktop + "\\Zandor.lnk").c_str());
  EXPECT_FALSE(persisted.HasValue(folder_ + "\\zandor.exe"));
  EXPECT_FALSE(persisted.HasValue(folder_ + "\\ZdHelper.exe"));
  EXPECT_TRUE(persisted.HasValue(folder_ + "-other\\zandor.exe"));
  persisted.DeleteValue(folder_ + "-other\\zandor.exe");
  EXPECT_FALSE(run.HasValue(keys::kRunValueName));

  // Second round: the same value name, now with a target outside folder_, has to survive a
  // removal.
  run.WriteString(keys::kRunValueName, "C:\\elsewhere\\zandor.exe");
  Install({"zandor.exe"});
  Remove();
  EXPECT_EQ(run.ReadString(keys::kRunValueName), "C:\\elsewhere\\zandor.exe");
  run.DeleteValue(keys::kRunValueName);
}

}  // namespace
}  // namespace zandor
