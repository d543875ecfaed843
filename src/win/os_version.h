// The Windows version as this program is told it.
#pragma once

#include <windows.h>

namespace zandor::win {

// The major version GetVersionExA reports to this program: what newer systems
// report depends on the compatibility entries of its manifest. 0 when the
// query fails.
DWORD ReportedMajorVersion();

}  // namespace zandor::win
