// The redirection scope. Neither test machine runs this process under WOW64
// (the x86_64 build is native; the i686 build runs in a 32-bit prefix, a
// 32-bit Windows), so nothing is switched here: what is tested is the
// thread's record of the scope, which the calls that load code and the
// engine's file operations check wherever they run.
#include "win/wow64_redirection.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

#include "engine/staged_files.h"
#include "test_support.h"
#include "win/files.h"
#include "win/shell_link.h"
#include "win/text.h"

namespace zandor {
namespace {

TEST(Wow64Redirection, TheScopeBelongsToItsThreadNestsAndLeavesANativeProcessWorking) {
  BOOL under_wow64 = TRUE;
  ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &under_wow64));
  ASSERT_FALSE(under_wow64);
  wchar_t system[MAX_PATH];
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_FALSE(win::FileRedirectionIsOff());
  {
    const win::FileRedirectionOff outer;
    {
      const win::FileRedirectionOff inner;
      EXPECT_TRUE(win::FileRedirectionIsOff());
    }
    EXPECT_TRUE(win::FileRedirectionIsOff()) << "the outer scope still holds";
    bool other_thread_off = true;
    std::thread([&] { other_thread_off = win::FileRedirectionIsOff(); }).join();
    EXPECT_FALSE(other_thread_off);
    EXPECT_TRUE(win::FileExists(win::Narrow(system) + "\\kernel32.dll"));
  }
  EXPECT_FALSE(win::FileRedirectionIsOff());
}

// Each side's check counts a call made on the wrong side: a link object made
// inside the scope, a package file written outside it.
TEST(Wow64Redirection, CallsOnTheWrongSideAreCounted) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  test::TempFolder folder;
  const win::RedirectionChecks start = win::CountedRedirectionChecks();
  {
    const win::ShellLink outside;
    engine::StagedFiles staged;
    const win::FileRedirectionOff off;
    const engine::StagedFiles::Folder in = staged.PrepareFolder(folder.path(), "in");
    ASSERT_NE(in, engine::StagedFiles::kNoFolder);
    EXPECT_TRUE(staged.Create(in, L"a.txt"));
  }
  const win::RedirectionChecks right = win::CountedRedirectionChecks();
  EXPECT_EQ(right.misplaced, start.misplaced);
  EXPECT_EQ(right.code_loads - start.code_loads, 1u);
  EXPECT_EQ(right.file_operations - start.file_operations, 2u);
  {
    engine::StagedFiles staged;
    const engine::StagedFiles::Folder base = staged.PrepareFolder(folder.path(), "");
    EXPECT_TRUE(staged.Create(base, L"b.txt"));
    const win::FileRedirectionOff off;
    const win::ShellLink inside;
  }
  // The folder and the file outside the scope, the link object inside it.
  EXPECT_EQ(win::CountedRedirectionChecks().misplaced - right.misplaced, 3u);
  ::CoUninitialize();
}

}  // namespace
}  // namespace zandor
