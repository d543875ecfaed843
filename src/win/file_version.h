// The fixed file information of a file's version resource.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zandor::win {

struct FileVersion {
  DWORD ms = 0;  // major << 16 | minor
  DWORD ls = 0;  // build << 16 | revision
};

// The file version (not the product version); nullopt when the file cannot be
// read or carries no version resource.
std::optional<FileVersion> ReadFileVersion(std::string_view path);

// The file version of a file as "a.b.c.d", "0" when no such file exists.
std::string FileVersionText(std::string_view file_name);

// Like FileVersionText but without the existence test: empty when the file
// cannot be found at all.
std::string ReadVersionTextOf(std::string_view file_name);

}  // namespace zandor::win
