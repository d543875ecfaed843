#include <gtest/gtest.h>

#include "engine/wow64.h"
#include "test_support.h"
#include "win/files.h"
#include "win/text.h"

namespace zandor {
namespace {

// This 64-bit process has no redirection to turn off; the call must say so
// quietly and leave the thread's view of the system folder as it was.
TEST(DisableWow64Redirection, LeavesANativeProcessWorking) {
  wchar_t system[MAX_PATH];
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_TRUE(engine::DisableWow64Redirection());
  EXPECT_TRUE(win::FileExists(win::Narrow(system) + "\\kernel32.dll"));
}

}  // namespace
}  // namespace zandor
