// The client's registration, read back from Wine's registry value by value.
#include <gtest/gtest.h>

#include <string>

#include "engine/autorun.h"
#include "engine/registration.h"
#include "setup/install_folder_trust.h"
#include "test_support.h"
#include "win/files.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor {
namespace {

// RegisterClient fills this key only when it already exists, so a test that expects its rows has
// to create it first.
constexpr char kPersisted[] =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor";
constexpr char kProduct[] = "SOFTWARE\\zandor";
constexpr char kProtocol[] = "zdtd";

// Holds the four bytes as they lie in memory, with the length given explicitly: Dword(1) is 01 00
// 00 00, and its zero bytes don't cut the string short.
test::RegistryValue Dword(DWORD value) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

// Works on the real registry roots of the account running the tests, so a registration already
// present there is deleted. Clearing before each test keeps rows left by an aborted run from
// satisfying an expectation; clearing afterwards leaves none behind.
class RegisterClientTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    test::DeleteRegistryTree(HKEY_CURRENT_USER, kPersisted);
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kUninstall);
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kProduct);
    test::DeleteRegistryTree(HKEY_CLASSES_ROOT, kProtocol);
  }
};

// Every row for an install path as typed, its texts given as UTF-16 so the
// UTF-8 round trip is checked too.
void ExpectRegistration(const std::wstring& path, const std::wstring& version) {
  const std::string path_text = win::Narrow(path);
  for (const char* program : {"\\zandor.exe", "\\ZdUninst.exe", "\\ZdHelper.exe", "\\ZdWebget.exe", "\\Zdupd.exe",
                              "\\Zdrpc.exe", "\\zdtip.exe"})
    EXPECT_EQ(test::ReadRegistryValue(HKEY_CURRENT_USER, kPersisted, path_text + program), Dword(1)) << program;
  EXPECT_EQ(test::ReadRegistryValue(HKEY_CURRENT_USER, kPersisted, win::ModulePath()), Dword(1));

  const auto text = [](HKEY root, const char* key, const char* name) {
    return test::ReadRegistryValue(root, key, name);
  };
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName"), test::TextValue(L"Zandor"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"),
            test::TextValue(L"\"" + path + L"\\ZdUninst.exe\""));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "DisplayIcon"), test::TextValue(path + L"\\zandor.exe"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "Publisher"), test::TextValue(L"Zandor Studio"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "DisplayVersion"), test::TextValue(version));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "QuietUninstallString"),
            test::TextValue(L"\"" + path + L"\\ZdUninst.exe\" /S"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "InstallLocation"), test::TextValue(path));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "NoModify"), Dword(1));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kUninstall, "NoRepair"), Dword(1));
  const auto size = text(HKEY_LOCAL_MACHINE, kUninstall, "EstimatedSize");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->type, static_cast<DWORD>(REG_DWORD));

  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kProduct, "path"), test::TextValue(path));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kProduct, "Protocol"), test::TextValue(L"zdtd"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kProduct, "FileList"), test::TextValue(L"webFileList.ini"));
  EXPECT_EQ(text(HKEY_LOCAL_MACHINE, kProduct, "version"), test::TextValue(version));

  EXPECT_EQ(text(HKEY_CLASSES_ROOT, kProtocol, ""), test::TextValue(L"URL:Zandor专用链"));
  EXPECT_EQ(text(HKEY_CLASSES_ROOT, kProtocol, "EditFlags"), (test::RegistryValue{REG_BINARY, ""}));
  EXPECT_EQ(text(HKEY_CLASSES_ROOT, kProtocol, "URL Protocol"), test::TextValue(L""));
  EXPECT_EQ(text(HKEY_CLASSES_ROOT, "zdtd\\DefaultIcon", ""), test::TextValue(path + L"\\zandor.exe, 1"));
  EXPECT_EQ(text(HKEY_CLASSES_ROOT, "zdtd\\Shell\\Open\\command", ""),
            test::TextValue(L"\"" + path + L"\\zandor.exe\" \"%1\""));
}

TEST_F(RegisterClientTest, WritesEveryRowForOneNameOfTheFolder) {
  ASSERT_TRUE(win::RegKey::Create(HKEY_CURRENT_USER, kPersisted));
  // However the folder reached the registration, it is registered by one
  // name: an over-the-top run hands it over with a separator at its end.
  for (const char* typed : {"D:\\Games\\Client", "D:\\Games\\Client\\", "D:\\Games\\Client\\\\/"}) {
    engine::RegisterClient(typed, 0);
    // No client is placed in this folder by the test, and the version expected is then "0".
    ExpectRegistration(L"D:\\Games\\Client", L"0");
  }
}

TEST_F(RegisterClientTest, WritesDoubleByteTextAndTheInstalledClientsVersion) {
  test::TempFolder folder;
  // Mixes Chinese, a Latin letter and Hangul, which code page 936 can't hold together, so a detour
  // through it would lose characters.
  const std::wstring path = win::Wide(folder.path()) + L"\\游戏 Søren_한";
  ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
  const std::string exe = folder.Copy(test::DemoProgram("zandor.exe"), "游戏 Søren_한\\zandor.exe");
  // The two versions differ to show which one is registered: the first.
  test::SetFileVersion(exe, "2.3.4.5", "9.9.9.9");
  ASSERT_TRUE(win::RegKey::Create(HKEY_CURRENT_USER, kPersisted));
  engine::RegisterClient(win::Narrow(path), 5000);
  ExpectRegistration(path, L"2.3.4.5");
  // 5000 / 1024 is about 4.9, rounded up to 5.
  EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstall, "EstimatedSize"), Dword(5));
}

// The installed bytes as the system's list shows them: KiB, rounded up.
TEST(EstimatedSize, IsKibRoundedUpWithinADword) {
  // 180,000,000 / 1024 is 175,781.25, hence 175,782. The last two rows exceed what a DWORD holds
  // and must stay at its maximum; adding 1023 to ~0ull before dividing would wrap round and give
  // 0.
  const struct {
    std::uint64_t bytes;
    DWORD kib;
  } cases[] = {{0, 0},
               {1, 1},
               {1024, 1},
               {1025, 2},
               {180'000'000, 175'782},
               {0xFFFFFFFFull * 1024, 0xFFFFFFFF},
               {0xFFFFFFFFull * 1024 + 1, 0xFFFFFFFF},
               {~0ull, 0xFFFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(engine::EstimatedSizeKiB(c.bytes), c.kib) << c.bytes;
}

TEST_F(RegisterClientTest, WithoutThePersistedKeyWritesTheRestAndMakesNoKey) {
  engine::RegisterClient("D:\\Games\\Client", 0);
  // SetUp removed the key, so finding it here would mean that RegisterClient had made it.
  EXPECT_FALSE(win::RegKey::Open(HKEY_CURRENT_USER, kPersisted));
  EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path"), test::TextValue(L"D:\\Games\\Client"));
  EXPECT_EQ(test::ReadRegistryValue(HKEY_CLASSES_ROOT, "zdtd\\Shell\\Open\\command", ""),
            test::TextValue(L"\"D:\\Games\\Client\\zandor.exe\" \"%1\""));
}

// The folder's final path goes beside its name: links on the way resolved,
// so a link the player made before the install is part of it; none for a
// folder that is not there.
TEST_F(RegisterClientTest, RecordsTheFoldersFinalPath) {
  test::TempFolder temp;
  const std::string real = temp.path() + "\\real";
  ASSERT_TRUE(win::ForceDirectories(real + "\\zandor"));
  ASSERT_TRUE(test::MakeUnixLink(temp.path() + "\\games", real));
  const std::string linked = temp.path() + "\\games\\zandor";
  const std::optional<std::string> resolved = FinalFolderPath(real + "\\zandor");
  ASSERT_TRUE(resolved);
  engine::RegisterClient(linked, 0);
  EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path"), test::TextValue(win::Wide(linked)));
  EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "FinalPath"), test::TextValue(win::Wide(*resolved)));
  EXPECT_TRUE(OpenInstallFolder(linked).refusal.empty()) << "the folder it was installed to";

  engine::RegisterClient("D:\\Games\\Client", 0);
  EXPECT_FALSE(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "FinalPath")) << "no stale final path stays";
  EXPECT_TRUE(test::RemoveUnixLink(temp.path() + "\\games"));
}

// The uninstall entry's command and the Run value, run as the system runs
// them (the command line alone, no program name), start the installed
// programs, never a program planted where the folder's first word ends.
TEST_F(RegisterClientTest, TheCommandsOfAFolderWithASpaceNeverStartAPlantedProgram) {
  constexpr char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string planted = "C:\\zdplant.exe";
  const std::string folder = "C:\\zdplant games\\zandor";
  test::TempFolder temp;
  ASSERT_TRUE(win::ForceDirectories(folder));
  for (const std::string& copy : {planted, folder + "\\ZdUninst.exe", folder + "\\zandor.exe"})
    ASSERT_TRUE(::CopyFileW(win::Wide(test::DemoProgram("zandor.exe")).c_str(), win::Wide(copy).c_str(), FALSE));
  const std::string log = temp.path() + "\\starts.log";
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_LOG", win::Wide(log).c_str());
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", L"1");

  engine::RegisterClient(folder, 0);
  engine::WriteAutoRun(folder, true);
  const auto value = [](HKEY root, const char* key, const char* name) {
    return win::RegKey::Open(root, key, KEY_QUERY_VALUE).ReadString(name).value_or("");
  };
  const std::string uninstall = value(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString");
  const std::string run = value(HKEY_CURRENT_USER, kRun, "Zandor");
  EXPECT_EQ(uninstall, "\"" + folder + "\\ZdUninst.exe\"");
  EXPECT_EQ(run, "\"" + folder + "\\zandor.exe\"");
  for (const std::string& command : {uninstall, run}) {
    std::wstring line = win::Wide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << command;
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_LOG", nullptr);
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", nullptr);
  const std::string starts = win::FileExists(log) ? test::ReadFile(log) : std::string();
  EXPECT_NE(starts.find("start\tZdUninst.exe\t"), std::string::npos) << starts;
  EXPECT_NE(starts.find("start\tzandor.exe\t"), std::string::npos) << starts;
  EXPECT_EQ(starts.find("zdplant.exe"), std::string::npos) << starts;
  test::DeleteRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor");
  ::DeleteFileW(win::Wide(planted).c_str());
  test::RemoveTree("C:\\zdplant games");
}

// A value name longer than the registry takes makes the first write fail.
TEST_F(RegisterClientTest, AFailedWriteEndsTheRegistrationQuietly) {
  // Without this key the Persisted rows are skipped and the overlong name is never tried.
  ASSERT_TRUE(win::RegKey::Create(HKEY_CURRENT_USER, kPersisted));
  const std::string path = "D:\\" + std::string(20000, 'a');
  engine::RegisterClient(path, 0);  // ends without an exception
  // These keys stay absent because the Persisted rows are written first and the failure stops
  // everything after them; the test depends on that order.
  EXPECT_FALSE(win::RegKey::Open(HKEY_LOCAL_MACHINE, kUninstall));
  EXPECT_FALSE(win::RegKey::Open(HKEY_LOCAL_MACHINE, kProduct));
  EXPECT_FALSE(win::RegKey::Open(HKEY_CLASSES_ROOT, kProtocol));
}

}  // namespace
}  // namespace zandor
