/*
 * Splits text in one pass, stepping by whole characters and tracking the open quote mark.
 */
#include "core/extract_strings.h"

#include <algorithm>

#include "core/cp936.h"

namespace zandor {

std::vector<std::string> ExtractStrings936(std::string_view text, std::string_view separators) {
  // find returns npos when there is no NUL, and min then keeps the full size.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  const auto is_separator = [separators](char c) { return separators.find(c) != std::string_view::npos; };
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    const std::size_t start = i;
    // With a comma as separator, a,'b,c',d gives a, 'b,c' and d. An unclosed mark runs to the end
    // of the text.
    char quote = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (is_separator(c)) {
        break;
      } else if (c == '\'' || c == '"') {
        quote = c;
      }
      i += CharLength936(text, i);
    }
    // Nothing is left here after trailing separators.
    if (i > start) pieces.emplace_back(text.substr(start, i - start));
  }
  return pieces;
}

}  // namespace zandor
