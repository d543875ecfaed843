/*
 * Finds where a mapped resource lies in its module's file, then reads it from there through one
 * reused buffer. The first step turns the resource's address into an offset within the image and
 * uses the section table to turn that into a file position. The reader takes that region and
 * serves views into its buffer, refilling only when the wanted offset is outside what it holds. A
 * view is therefore overwritten by a later refill and must be used up before the next read.
 */
#include "win/resource_file.h"

#include <algorithm>
#include <string>

#include "win/error.h"

namespace zandor::win {

namespace {

std::wstring ModuleFilePath(HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) ThrowLastError("GetModuleFileName");
    // A count equal to the buffer size means the path was cut off, so the loop doubles the buffer
    // and asks again.
    if (n < buffer.size()) return buffer.substr(0, n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

FileRegion ResourceFileRegion(HMODULE module, const char* name) {
  const std::string what = std::string("resource ") + name;
  HRSRC info = ::FindResourceA(module, name, MAKEINTRESOURCEA(10));
  if (info == nullptr) ThrowLastError(what + " not found");
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded == nullptr ? nullptr : ::LockResource(loaded);
  if (data == nullptr) ThrowLastError(what + " cannot be loaded");
  // A loaded module's handle is its base address, so the difference to the data pointer is the
  // resource's offset in the image.
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto rva = static_cast<std::uint64_t>(static_cast<const unsigned char*>(data) - base);
  const std::uint64_t size = ::SizeofResource(module, info);

  // The loader placed the module's sections by these headers; the section
  // that holds the resource says where its bytes are in the file.
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const std::uint64_t start = section->VirtualAddress;
    // The resource must lie wholly within the section's stored bytes; a section can be larger in
    // memory than in the file.
    if (rva < start || rva + size > start + section->SizeOfRawData) continue;
    // For example, offset 0x5010 in a section mapped at 0x5000 and stored at 0x3200 lies at 0x3210
    // in the file.
    return FileRegion{ModuleFilePath(module), section->PointerToRawData + (rva - start), size};
  }
  throw Win32Error(what + " is not stored in the module's file", ERROR_INVALID_DATA);
}

// A buffer size of 0 is raised to 1, since Read promises at least one byte before the region's
// end.
FileRegionReader::FileRegionReader(const FileRegion& region, std::size_t buffer_size)
    : region_(region), buffer_(std::max<std::size_t>(buffer_size, 1)) {
  file_.reset(::CreateFileW(region_.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_) ThrowLastError("cannot open the installer's own file");
}

std::span<const unsigned char> FileRegionReader::Read(std::uint64_t offset, std::size_t length) {
  if (offset >= region_.size || length == 0) return {};
  // Before the first fill buffered_ is 0, so the second test holds and the buffer is loaded.
  if (offset < buffer_offset_ || offset >= buffer_offset_ + buffered_) Fill(offset);
  const std::size_t at = static_cast<std::size_t>(offset - buffer_offset_);
  // With 10 bytes buffered from offset 100, a read of 8 at 107 returns only 3; the caller goes on
  // from 110.
  return {buffer_.data() + at, std::min(length, buffered_ - at)};
}

void FileRegionReader::Fill(std::uint64_t offset) {
  // The region's end caps the request, so bytes of the file behind the resource are not read.
  const auto want = static_cast<DWORD>(std::min<std::uint64_t>(buffer_.size(), region_.size - offset));
  OVERLAPPED at{};
  const std::uint64_t position = region_.offset + offset;
  // The position travels in two halves, so regions beyond 4 GiB work: 5 GiB is 1 in the high half
  // and 1 GiB in the low one.
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD got = 0;
  // Marked empty before the read, because the buffer may be partly overwritten when it fails; a
  // later call then fills it again.
  buffered_ = 0;
  if (!::ReadFile(file_.get(), buffer_.data(), want, &got, &at)) ThrowLastError("cannot read the installer's own file");
  if (got == 0) throw Win32Error("the installer's own file ends before its package", ERROR_HANDLE_EOF);
  buffer_offset_ = offset;
  buffered_ = got;
}

}  // namespace zandor::win
