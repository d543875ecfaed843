// The splitter behind the product's delimited texts (the settings lines and
// the fields of a package's file list).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zandor {

// Splits text at any byte of separators and drops the empty pieces. The text
// ends at its first NUL. An apostrophe or a quotation mark opens a stretch
// that only the same mark closes, inside which separators are ordinary bytes;
// the marks stay in the pieces. Read as code page 936, so the trail byte of a
// double-byte character is never a separator or a quote.
std::vector<std::string> ExtractStrings936(std::string_view text, std::string_view separators);

}  // namespace zandor
