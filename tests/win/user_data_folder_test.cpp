// The per-user data folder, made below whatever "appdata" names.
#include "engine/user_data_folder.h"

#include <gtest/gtest.h>

#include "environment_override.h"
#include "test_support.h"
#include "win/files.h"

namespace zandor {
namespace {

TEST(GetUserDataFolder, MakesTheFolderWithItsMissingParentsEveryCall) {
  test::TempFolder temp;
  // Two levels are missing here, so creating only the last folder would not be enough.
  const std::string appdata = temp.path() + "\\Roaming\\deeper";
  test::EnvironmentOverride env("APPDATA", appdata);
  const std::string expected = appdata + "\\zandor\\";
  EXPECT_EQ(engine::GetUserDataFolder(), expected);
  EXPECT_TRUE(win::DirectoryExists(expected));
  // Deleting the tree between the calls shows that the second call creates the folders again
  // instead of only repeating the path.
  test::RemoveTree(temp.path() + "\\Roaming");
  EXPECT_EQ(engine::GetUserDataFolder(), expected);
  EXPECT_TRUE(win::DirectoryExists(expected));
}

// A profile folder longer than 260 characters, with characters code page 936
// does not have, is taken whole.
TEST(GetUserDataFolder, TakesALongAppDataWithAnyCharactersWhole) {
  test::TempFolder temp;
  // The length is counted in UTF-8 bytes: each added part is 26 bytes but 23 characters, so
  // stopping at 300 bytes still leaves more than 260 characters.
  std::string appdata = temp.path();
  while (appdata.size() < 300) appdata += "\\Søren_한_profile_folder";
  test::EnvironmentOverride env("APPDATA", appdata);
  const std::string expected = appdata + "\\zandor\\";
  EXPECT_EQ(engine::GetUserDataFolder(), expected);
  EXPECT_TRUE(win::DirectoryExists(expected));
}

TEST(GetUserDataFolder, EmptyWhenTheFolderCannotBeMadeOrAppDataIsUnset) {
  test::TempFolder temp;
  // A folder cannot be created below a file, which makes the creation fail without relying on
  // access rights.
  const std::string file = temp.Write("plain", "a file, not a folder");
  {
    test::EnvironmentOverride env("APPDATA", file);
    EXPECT_EQ(engine::GetUserDataFolder(), "");
  }
  {
    // nullopt stands for a variable that is not set at all, unlike an empty one.
    test::EnvironmentOverride env("APPDATA", std::nullopt);
    EXPECT_EQ(engine::GetUserDataFolder(), "");
  }
}

}  // namespace
}  // namespace zandor
