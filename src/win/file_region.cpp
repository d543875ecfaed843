/*
 * Reads a file's first bytes in one go, or a region of it piece by piece. Read serves views out of
 * the reader's buffer and calls Fill only when the wanted offset lies outside what is buffered, so
 * small reads in sequence share one file access.
 */
#include "win/file_region.h"

#include <algorithm>
#include <string>

#include "win/error.h"

namespace zandor::win {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

FileHead ReadFileHead(const std::wstring& path, std::size_t max) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) ThrowLastError("cannot open the installer's own file");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) ThrowLastError("cannot read the installer's own file");
  FileHead head;
  head.size = static_cast<std::uint64_t>(size.QuadPart);
  // The minimum is taken in 64 bits, before narrowing: a 100-byte file with a max of 4096 gets 100
  // bytes.
  head.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max, head.size)));
  DWORD got = 0;
  if (!::ReadFile(file.get(), head.bytes.data(), static_cast<DWORD>(head.bytes.size()), &got, nullptr))
    ThrowLastError("cannot read the installer's own file");
  head.bytes.resize(got);
  return head;
}

FileRegionReader::FileRegionReader(const FileRegion& region, std::size_t buffer_size)
    : region_(region), buffer_(std::max<std::size_t>(buffer_size, 1)) {
  file_.reset(::CreateFileW(region_.path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_) ThrowLastError("cannot open the installer's own file");
}

std::span<const unsigned char> FileRegionReader::Read(std::uint64_t offset, std::size_t length) {
  if (offset >= region_.size || length == 0) return {};
  if (offset < buffer_offset_ || offset >= buffer_offset_ + buffered_) Fill(offset);
  const std::size_t at = static_cast<std::size_t>(offset - buffer_offset_);
  // Cut at the end of the buffer: with 1000 bytes held from offset 0, asking for 300 at 900 gives
  // 100, and the caller asks again from 1000.
  return {buffer_.data() + at, std::min(length, buffered_ - at)};
}

void FileRegionReader::Fill(std::uint64_t offset) {
  // Read has checked that offset is below the region's size, so the subtraction cannot wrap and
  // want is at least 1.
  const auto want = static_cast<DWORD>(std::min<std::uint64_t>(buffer_.size(), region_.size - offset));
  OVERLAPPED at{};
  const std::uint64_t position = region_.offset + offset;
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD got = 0;
  // Marked empty before the read, so that after a throw the next Read fills again instead of
  // serving overwritten bytes under the old offset.
  buffered_ = 0;
  if (!::ReadFile(file_.get(), buffer_.data(), want, &got, &at)) ThrowLastError("cannot read the installer's own file");
  if (got == 0) throw Win32Error("the installer's own file ends before its package", ERROR_HANDLE_EOF);
  buffer_offset_ = offset;
  buffered_ = got;
}

}  // namespace zandor::win
