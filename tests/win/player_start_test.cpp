// Starts with the player's own rights: the programs the installer starts get
// a token that is not elevated, whatever this process runs with. Wine gives
// every program an elevated token with a limited one linked to it, as Windows
// gives an administrator who confirmed the elevation; the test program runs
// with the elevated one.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup/player_start.h"
#include "test_support.h"
#include "win/text.h"

namespace zandor {
namespace {

TOKEN_ELEVATION_TYPE ElevationTypeOf(HANDLE process) {
  HANDLE token = nullptr;
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  if (::OpenProcessToken(process, TOKEN_QUERY, &token)) {
    ::GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
    ::CloseHandle(token);
  }
  return type;
}

class PlayerStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", L"1"); }
  void TearDown() override { ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", nullptr); }
};

TEST_F(PlayerStartTest, TheStartedProgramRunsWithoutTheElevatedToken) {
  const std::wstring client = win::Wide(test::DemoProgram("zandor.exe"));
  if (!TokenIsElevated(::GetCurrentProcess())) {
    // Not elevated: the program gets this process's own token.
    const PlayerStart start = StartAsPlayer(client, L"", L"", SW_HIDE);
    EXPECT_EQ(start.path, PlayerStartPath::kOwnToken);
    ASSERT_NE(start.process, nullptr);
    EXPECT_FALSE(TokenIsElevated(start.process));
    ::WaitForSingleObject(start.process, 30000);
    ::CloseHandle(start.process);
    return;
  }
  // The way every program started before: the elevated token, inherited.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION inherited{};
  std::wstring command = L"\"" + client + L"\"";
  ASSERT_TRUE(::CreateProcessW(client.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &inherited));
  EXPECT_TRUE(TokenIsElevated(inherited.hProcess));
  ::WaitForSingleObject(inherited.hProcess, 30000);
  ::CloseHandle(inherited.hThread);
  ::CloseHandle(inherited.hProcess);

  const PlayerStart start = StartAsPlayer(client, L"", L"", SW_HIDE);
  ASSERT_NE(start.process, nullptr);
  EXPECT_NE(start.path, PlayerStartPath::kNone);
  EXPECT_NE(start.path, PlayerStartPath::kOwnToken);
  EXPECT_FALSE(TokenIsElevated(start.process));
  EXPECT_EQ(ElevationTypeOf(start.process), TokenElevationTypeLimited);
  EXPECT_EQ(::WaitForSingleObject(start.process, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(start.process, &code);
  EXPECT_EQ(code, 0u) << "the client ran to its end";
  ::CloseHandle(start.process);
}

TEST_F(PlayerStartTest, AProgramThatIsNotThereStartsNothing) {
  test::TempFolder folder;
  const PlayerStart start = StartAsPlayer(win::Wide(folder.path()) + L"\\absent.exe", L"", L"", SW_HIDE);
  EXPECT_EQ(start.process, nullptr);
}

}  // namespace
}  // namespace zandor
