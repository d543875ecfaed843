// Byte-level helpers for code page 936 text, the encoding of every text the
// product reads or writes. None of them depends on the system's code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zandor {

// A lead byte starts a two-byte character; the byte after it is never a
// separator, quote or path delimiter even when its value is one.
constexpr bool IsLeadByte936(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character starting at text[i] (1 or 2).
inline std::size_t CharLength936(std::string_view text, std::size_t i) {
  if (IsLeadByte936(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0') return 2;
  return 1;
}

// Only the bytes of a-z change; every other byte, including both bytes of a
// double-byte character, stays as it is.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Equal when both texts are the same after folding ASCII letters only.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Everything after the last path delimiter ("\", "/" or ":"), found
// character by character so a trail byte is never taken for a delimiter.
std::string_view FileNamePart(std::string_view path);

// Everything up to and including the last path delimiter.
std::string_view FolderPart(std::string_view path);

}  // namespace zandor
