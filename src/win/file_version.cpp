#include "win/file_version.h"

#include <vector>

#include "win/text.h"

namespace zandor::win {

std::optional<FileVersion> ReadFileVersion(std::string_view path) {
  const std::wstring wide = Wide(path);
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &handle);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> block(size);
  if (!::GetFileVersionInfoW(wide.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  return FileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

}  // namespace zandor::win
