// Stopping processes by executable name: real demo programs under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "setup/process_control.h"
#include "test_support.h"
#include "win/module.h"

namespace zandor {
namespace {

// The demo client shows no window, so it needs no display.
class StopProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override { ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", L"1"); }
  void TearDown() override { ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", nullptr); }
};

TEST_F(StopProcessesTest, StopsEveryMatchInAnyLetterCaseAndNothingElse) {
  test::TempFolder first;
  test::TempFolder second;
  test::RunningProgram lower(first.Copy(test::DemoProgram("zandor.exe"), "zandor.exe"), "", true);
  test::RunningProgram upper(second.Copy(test::DemoProgram("zandor.exe"), "ZANDOR.EXE"), "", true);
  test::RunningProgram other(test::DemoProgram("zdtip.exe"), "", true);

  EXPECT_EQ(StopProcessesByName({"zandor.exe"}), 2);
  ASSERT_TRUE(lower.WaitForExit(10000));
  ASSERT_TRUE(upper.WaitForExit(10000));
  EXPECT_EQ(lower.ExitCode(), 0u);
  EXPECT_EQ(upper.ExitCode(), 0u);
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(StopProcessesByName({"zandor.exe"}), 0) << "nothing left to stop";
}

TEST_F(StopProcessesTest, OneWalkStopsEveryProcessOfAnyOfTheNames) {
  test::RunningProgram client(test::DemoProgram("zandor.exe"), "", true);
  test::RunningProgram tip(test::DemoProgram("zdtip.exe"), "", true);
  test::RunningProgram updater(test::DemoProgram("Qzupd.exe"), "", true);
  test::RunningProgram helper(test::DemoProgram("ZdHelper.exe"), "", true);

  EXPECT_EQ(StopProcessesByName({"Qzupd.exe", "ZANDOR.EXE", "zdtip.exe"}), 3);
  EXPECT_TRUE(client.WaitForExit(10000));
  EXPECT_TRUE(tip.WaitForExit(10000));
  EXPECT_TRUE(updater.WaitForExit(10000));
  EXPECT_TRUE(helper.Running()) << "a name not asked for";
  EXPECT_EQ(StopProcessesByName({"Qzupd.exe", "zandor.exe", "zdtip.exe"}), 0) << "nothing left to stop";
}

// The wait after stopping ends when every process stopped has ended, or at
// once when a stop is asked for; it never outlasts its limit. Ten minutes is
// a limit no test waits out.
TEST_F(StopProcessesTest, TheWaitForTheStoppedEndsWithThemOrWithAStop) {
  test::RunningProgram client(test::DemoProgram("zandor.exe"), "", true);
  test::RunningProgram tip(test::DemoProgram("zdtip.exe"), "", true);
  const std::vector<win::UniqueHandle> ended = EndProcessesByName({"zandor.exe", "zdtip.exe"});
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_FALSE(WaitForEnded(ended, std::chrono::minutes(10), [] { return false; }));
  EXPECT_TRUE(client.WaitForExit(0));
  EXPECT_TRUE(tip.WaitForExit(0));

  // A handle that is never signalled stands for a program slow to end.
  std::vector<win::UniqueHandle> never;
  never.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The stop comes at the wait's third look: the wait looks again and again
  // while it waits, and ends at the look that finds the stop.
  int looks = 0;
  EXPECT_TRUE(WaitForEnded(never, std::chrono::minutes(10), [&looks] { return ++looks >= 3; }));
  EXPECT_EQ(looks, 3);
  EXPECT_FALSE(WaitForEnded(never, std::chrono::milliseconds(30), {})) << "the limit ends it";
}

// The check runs in a copy of this test program named zandor.exe, which asks
// to stop zandor.exe and then ends with a code of its own. A copy that stopped
// itself would end with the termination's code 0 instead.
constexpr wchar_t kChildVariable[] = L"ZANDOR_TEST_STOP_SELF";
constexpr int kSurvived = 42;

TEST_F(StopProcessesTest, NeverStopsTheCallingProcess) {
  if (::GetEnvironmentVariableW(kChildVariable, nullptr, 0) != 0) {
    StopProcessesByName({"zandor.exe"});
    StopProcessesByName({win::ModulePath()});
    StopProcessesByName({"Qzupd.exe", "zandor.exe"});
    std::exit(kSurvived);
  }
  test::TempFolder folder;
  const std::string copy = folder.Copy(win::ModulePath(), "zandor.exe");
  ::SetEnvironmentVariableW(kChildVariable, L"1");
  test::RunningProgram child(copy, "--gtest_filter=StopProcessesTest.NeverStopsTheCallingProcess", false);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  ASSERT_TRUE(child.WaitForExit(60000));
  EXPECT_EQ(child.ExitCode(), static_cast<DWORD>(kSurvived));
}

}  // namespace
}  // namespace zandor
