// The fixed file information of a file's version resource.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace zandor::win {

struct FileVersion {
  DWORD ms = 0;  // major << 16 | minor
  DWORD ls = 0;  // build << 16 | revision
};

// The file version (not the product version); nullopt when the file cannot be
// read or carries no version resource.
std::optional<FileVersion> ReadFileVersion(std::string_view path);

}  // namespace zandor::win
