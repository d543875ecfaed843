/*
 * Walks code page 936 names one character at a time by CharLength936, since the second byte of a
 * two-byte character can have the value of "\" or of a small letter. One function checks how each
 * part between separators ends. The other folds a copy of the name, ASCII by arithmetic and
 * two-byte characters through a sorted table.
 */
#include "core/windows_name.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/cp936.h"

namespace zandor {

namespace {

struct CasePair {
  std::uint16_t lower;
  std::uint16_t upper;
};

constexpr CasePair kUpperCase936[] = {
#include "core/upcase936_table.inc"
};

// The binary search in WindowsNameKey needs this order; a row out of place stops the build.
static_assert(std::is_sorted(std::begin(kUpperCase936), std::end(kUpperCase936),
                             [](const CasePair& a, const CasePair& b) { return a.lower < b.lower; }));

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool HasPartWindowsDrops(std::string_view path) {
  std::size_t part_start = 0;
  char last = '\0';
  // Runs one step past the last byte, so the final part is tested as if a separator followed it;
  // an empty path therefore gives true.
  for (std::size_t i = 0; i <= path.size();) {
    const bool end = i == path.size();
    const std::size_t len = end ? 1 : CharLength936(path, i);
    if (end || (len == 1 && IsSeparator(path[i]))) {
      // A trail byte never has the value of a dot or a space (0x40 and up),
      // so the last byte of a part says how it ends.
      if (i == part_start || last == '.' || last == ' ') return true;
      part_start = i + len;
    }
    if (!end) last = path[i + len - 1];
    i += len;
  }
  return false;
}

std::string WindowsNameKey(std::string_view path) {
  std::string key(path);
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t len = CharLength936(key, i);
    if (len == 1) {
      if (key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 'a' + 'A');
      if (key[i] == '/') key[i] = '\\';
    } else {
      // Lead byte first: 0xA3 0xE1 is looked up as 0xA3E1. The unsigned casts keep bytes from 0x80
      // up from being sign-extended.
      const auto code =
          static_cast<std::uint16_t>(static_cast<unsigned char>(key[i]) << 8 | static_cast<unsigned char>(key[i + 1]));
      const auto* pair = std::lower_bound(std::begin(kUpperCase936), std::end(kUpperCase936), code,
                                          [](const CasePair& p, std::uint16_t c) { return p.lower < c; });
      if (pair != std::end(kUpperCase936) && pair->lower == code) {
        key[i] = static_cast<char>(pair->upper >> 8);
        key[i + 1] = static_cast<char>(pair->upper & 0xFF);
      }
    }
    i += len;
  }
  return key;
}

}  // namespace zandor
