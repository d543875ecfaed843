// Names and texts between the packing machine and code page 936, the
// encoding of a package's file list. One implementation per platform.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zandor::tools {

// One file or folder name as code page 936; nullopt when a character of it
// has no code page 936 form (on POSIX, names are read as UTF-8).
std::optional<std::string> NameTo936(const std::filesystem::path& name);

// A code page 936 text as UTF-8 for messages and listings; bytes that do not
// convert are shown as \xNN.
std::string Utf8From936(std::string_view text);

// Printable ASCII as it is, every other byte as \xNN.
inline std::string EscapedBytes(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

// A path of the packing machine as UTF-8, for messages.
std::string Utf8(const std::filesystem::path& path);

}  // namespace zandor::tools
