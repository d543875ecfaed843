#include "core/version_text.h"

namespace zandor {

std::string FormatVersionText(std::uint32_t version_ms, std::uint32_t version_ls) {
  return std::to_string(version_ms >> 16) + "." + std::to_string(version_ms & 0xFFFF) + "." +
         std::to_string(version_ls >> 16) + "." + std::to_string(version_ls & 0xFFFF);
}

int CompareVersionText(std::string_view a, std::string_view b) {
  // std::char_traits<char>::compare orders bytes as unsigned char.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace zandor
