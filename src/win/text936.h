// Conversion between the product's code page 936 texts and the UTF-16 the W
// functions take. Code page 936 is always named: never the system's own.
#pragma once

#include <string>
#include <string_view>

namespace zandor::win {

std::wstring Wide936(std::string_view text);

// Characters that code page 936 cannot hold become "?".
std::string Narrow936(std::wstring_view text);

}  // namespace zandor::win
