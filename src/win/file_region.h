// A region of a file read through one buffer of a fixed size. The installer
// reads its package from its own file this way: a mapped file keeps every
// page touched in the working set, and the package lies after the program's
// image, where nothing is mapped anyway.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/unique.h"

namespace zandor::win {

struct FileRegion {
  std::wstring path;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The first bytes of a file, at most max of them, and the file's size.
struct FileHead {
  std::vector<unsigned char> bytes;
  std::uint64_t size = 0;
};

// Reads the head of the file at path, sharing it with every other user (a
// running program's own file is open already). Throws a Win32Error.
FileHead ReadFileHead(const std::wstring& path, std::size_t max);

// Reads a region of a file through one buffer of a fixed size, front to back
// as a stream is read, or anywhere.
class FileRegionReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  // Opens the file for reading, shared as ReadFileHead shares it. Throws a
  // Win32Error.
  explicit FileRegionReader(const FileRegion& region, std::size_t buffer_size = kDefaultBufferSize);

  std::uint64_t size() const { return region_.size; }
  // Some of the region's bytes from offset on: at least one and at most
  // length while offset is below size(), none at or past the end. The view
  // lies in the reader's buffer and stays valid until the next call. Throws
  // a Win32Error when the file cannot be read or ends before the region.
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length);

 private:
  void Fill(std::uint64_t offset);

  FileRegion region_;
  UniqueHandle file_;
  std::vector<unsigned char> buffer_;
  std::uint64_t buffer_offset_ = 0;  // region offset of buffer_[0]
  std::size_t buffered_ = 0;
};

}  // namespace zandor::win
