#include <gtest/gtest.h>

#include "engine/wow64.h"
#include "test_support.h"
#include "win/files.h"
#include "win/text.h"

namespace zandor {
namespace {

// Neither test machine runs this process under WOW64: the x86_64 build is
// native, and the i686 build runs in a 32-bit prefix, a 32-bit Windows. So
// there is no redirection to turn off; the call must do nothing and leave
// the thread's view of the system folder as it was. The redirected case, a
// 32-bit installer on 64-bit Windows, needs a 64-bit Wine able to run 32-bit
// programs, which neither machine has.
TEST(DisableWow64Redirection, LeavesANativeProcessWorking) {
  BOOL under_wow64 = TRUE;
  ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &under_wow64));
  ASSERT_FALSE(under_wow64);
  wchar_t system[MAX_PATH];
  ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  engine::DisableWow64Redirection();
  EXPECT_TRUE(win::FileExists(win::Narrow(system) + "\\kernel32.dll"));
}

}  // namespace
}  // namespace zandor
