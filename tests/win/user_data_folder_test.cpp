// The per-user data folder, made below whatever "appdata" names.
#include <gtest/gtest.h>

#include <optional>

#include "engine/user_data_folder.h"
#include "test_support.h"
#include "win/files.h"

namespace zandor {
namespace {

// Sets "appdata" for the test and puts the old value back afterwards.
class AppDataOverride {
 public:
  explicit AppDataOverride(const std::optional<std::wstring>& value) {
    wchar_t old[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH);
    if (n > 0 && n < MAX_PATH) old_ = std::wstring(old, n);
    ::SetEnvironmentVariableW(L"APPDATA", value ? value->c_str() : nullptr);
  }
  ~AppDataOverride() { ::SetEnvironmentVariableW(L"APPDATA", old_ ? old_->c_str() : nullptr); }

 private:
  std::optional<std::wstring> old_;
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(GetUserDataFolder, MakesTheFolderWithItsMissingParentsEveryCall) {
  test::TempFolder temp;
  const std::string appdata = temp.path() + "\\Roaming\\deeper";
  AppDataOverride env(Wide(appdata));
  const std::string expected = appdata + "\\zandor\\";
  EXPECT_EQ(engine::GetUserDataFolder(), expected);
  EXPECT_TRUE(win::DirectoryExists936(expected));
  test::RemoveTree(temp.path() + "\\Roaming");
  EXPECT_EQ(engine::GetUserDataFolder(), expected);
  EXPECT_TRUE(win::DirectoryExists936(expected));
}

TEST(GetUserDataFolder, EmptyWhenTheFolderCannotBeMadeOrAppDataIsUnset) {
  test::TempFolder temp;
  const std::string file = temp.Write("plain", "a file, not a folder");
  {
    AppDataOverride env(Wide(file));
    EXPECT_EQ(engine::GetUserDataFolder(), "");
  }
  {
    AppDataOverride env(std::nullopt);
    EXPECT_EQ(engine::GetUserDataFolder(), "");
  }
}

}  // namespace
}  // namespace zandor
