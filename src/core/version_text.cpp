/*
 * Packs and unpacks dotted version texts, and orders two of them by parsing both and comparing the
 * field arrays.
 */
#include "core/version_text.h"

namespace zandor {

std::string FormatVersionText(std::uint32_t version_ms, std::uint32_t version_ls) {
  // The high half of each word comes first: 0x00010002 gives "1.2".
  return std::to_string(version_ms >> 16) + "." + std::to_string(version_ms & 0xFFFF) + "." +
         std::to_string(version_ls >> 16) + "." + std::to_string(version_ls & 0xFFFF);
}

std::optional<std::array<std::uint16_t, 4>> ParseVersionText(std::string_view text) {
  std::array<std::uint16_t, 4> fields{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    std::uint32_t value = 0;
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
      // Checked after every digit, so value stays at or below 655359 and a long digit run cannot
      // wrap it.
      if (value > 0xFFFF) return std::nullopt;
      ++at;
    }
    // No digit was read, as in "1..2.3"; leading zeros do pass.
    if (at == first) return std::nullopt;
    fields[i] = static_cast<std::uint16_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return fields;
}

int CompareVersionText(std::string_view a, std::string_view b) {
  const auto left = ParseVersionText(a);
  const auto right = ParseVersionText(b);
  // At least one side did not parse, so neither optional may be dereferenced below.
  if (!left || !right) return left ? 1 : (right ? -1 : 0);
  return *left < *right ? -1 : (*left > *right ? 1 : 0);
}

}  // namespace zandor
