// The current user's special shell folders as code page 936 paths.
#pragma once

#include <string>

namespace zandor::win {

// The folder of a CSIDL value (for example CSIDL_APPDATA), without a trailing
// backslash; empty when the shell cannot name it.
std::string SpecialFolder936(int csidl);

}  // namespace zandor::win
