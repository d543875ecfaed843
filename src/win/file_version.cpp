/*
 * Reads the fixed version numbers from a file's version resource and turns them into text. The two
 * text functions differ only for a missing file: FileVersionText gives "0", ReadVersionTextOf an
 * empty string.
 */
#include "win/file_version.h"

#include <vector>

#include "core/version_text.h"
#include "win/files.h"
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
  // The info pointer leads into block, so both numbers are copied out before block is freed. Each
  // packs two 16-bit parts: version 1.2 in the upper half is 0x00010002.
  return FileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

namespace {

// A file that exists but carries no readable version resource reads as
// 0.0.0.0: older than any package, so such a copy is installed over.
constexpr char kUnversioned[] = "0.0.0.0";

// Callers check that the file exists first; without that, a missing file would also read as
// 0.0.0.0.
std::string VersionTextOfExisting(std::string_view file_name) {
  const auto version = ReadFileVersion(file_name);
  return version ? FormatVersionText(version->ms, version->ls) : kUnversioned;
}

}  // namespace

std::string FileVersionText(std::string_view file_name) {
  if (!FileExists(file_name)) return "0";
  return VersionTextOfExisting(file_name);
}

std::string ReadVersionTextOf(std::string_view file_name) {
  if (!FileExists(file_name)) return {};
  return VersionTextOfExisting(file_name);
}

}  // namespace zandor::win
