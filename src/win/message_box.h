// Message boxes shown through the W function, so they read right on any
// Windows. Text and caption are model texts (UTF-8): a product text joins one
// through Utf8From936.
#pragma once

#include <windows.h>

#include <string_view>

namespace zandor::win {

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

}  // namespace zandor::win
