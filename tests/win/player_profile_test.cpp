// The per-user steps with a player's profile handed over: everything goes to
// the player's folders and hive, nothing to this process's own. The player
// here is an account of its own (a SID Wine's user does not have), so the
// hive under HKEY_USERS is another than HKEY_CURRENT_USER's.
#include "setup/player_profile.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include "engine/autorun.h"
#include "engine/shortcuts.h"
#include "engine/user_data_folder.h"
#include "environment_override.h"
#include "test_support.h"
#include "win/files.h"

namespace zandor {
namespace {

constexpr char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kPlayerSid[] = "S-1-5-21-1111-2222-3333-1042";

class HandedOverProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    for (const char* folder : {"\\Roaming", "\\Desktop", "\\Programs"})
      ASSERT_TRUE(win::ForceDirectories(player_.path() + folder));
    SetPlayerProfile({.sid = kPlayerSid,
                      .appdata = player_.path() + "\\Roaming",
                      .desktop = player_.path() + "\\Desktop",
                      .programs = player_.path() + "\\Programs"});
    Clean();
  }
  void TearDown() override {
    ClearPlayerProfile();
    Clean();
    ::CoUninitialize();
  }
  static void Clean() {
    test::DeleteRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor");
    test::DeleteRegistryTree(HKEY_USERS, kPlayerSid);
  }

  test::TempFolder player_;
  test::TempFolder own_;
};

TEST_F(HandedOverProfileTest, TheRunValueGoesToThePlayersHiveOnly) {
  engine::WriteAutoRun("D:\\Games\\Client", true);
  EXPECT_EQ(test::ReadRegistryValue(HKEY_USERS, std::string(kPlayerSid) + "\\" + kRun, "Zandor"),
            test::TextValue(L"\"D:\\Games\\Client\\zandor.exe\""));
  EXPECT_FALSE(test::ReadRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"));

  ClearPlayerProfile();
  engine::WriteAutoRun("D:\\Games\\Client", true);
  EXPECT_TRUE(test::ReadRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor")) << "without a hand-over: the own hive";
}

TEST_F(HandedOverProfileTest, TheDataFolderAndTheLinksGoToThePlayersFolders) {
  // This process's own variable names another folder: it is not used.
  test::EnvironmentOverride env("APPDATA", own_.path());
  EXPECT_EQ(engine::GetUserDataFolder(), player_.path() + "\\Roaming\\zandor\\");
  EXPECT_EQ(engine::GetProgramsFolder(), player_.path() + "\\Programs\\Zandor");
  engine::CreateDesktopLink("D:\\Games\\Client");
  EXPECT_TRUE(win::FileExists(player_.path() + "\\Desktop\\Zandor.lnk"));
  EXPECT_FALSE(win::DirectoryExists(own_.path() + "\\zandor"));
}

TEST(PlayerHiveKey, NamesTheOwnHiveWithoutAHandOver) {
  const PlayerKey key = PlayerHiveKey("\\SOFTWARE\\Something");
  EXPECT_EQ(key.root, HKEY_CURRENT_USER);
  EXPECT_EQ(key.path, "SOFTWARE\\Something");
  EXPECT_FALSE(PlayerIsAnotherAccount());
}

}  // namespace
}  // namespace zandor
