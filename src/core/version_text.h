// Version texts: a file version written as four decimal numbers joined by ".",
// and the byte-by-byte order the product has always compared them in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zandor {

// "%d.%d.%d.%d" of the four 16-bit fields of a file version.
std::string FormatVersionText(std::uint32_t version_ms, std::uint32_t version_ls);

// Negative, zero or positive as a is before, equal to or after b when both
// are compared as texts: the first differing byte decides as an unsigned
// value, and a text that is a prefix of the other is the smaller. This is not
// a numeric order: "1.0.0.9" comes after "1.0.0.10".
int CompareVersionText(std::string_view a, std::string_view b);

}  // namespace zandor
