// Message boxes with code page 936 text and caption, shown through the W
// function so they read right on any Windows.
#pragma once

#include <windows.h>

#include <string_view>

namespace zandor::win {

int MessageBox936(HWND owner, std::string_view text, std::string_view caption, UINT flags);

}  // namespace zandor::win
