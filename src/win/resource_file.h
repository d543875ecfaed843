// A module's resource read from the module's file instead of its mapped
// image. Touching a mapped resource brings its pages into the working set and
// they stay there; reading the same bytes from the file in pieces into one
// small buffer keeps memory flat however large the resource is.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/unique.h"

namespace zandor::win {

// Where a resource's bytes lie in the module's file.
struct FileRegion {
  std::wstring path;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The file region of the module's RT_RCDATA resource of that name. Reads
// only the module's headers. Throws a Win32Error naming the resource when it
// is missing or its bytes are not stored in the file as they are mapped.
FileRegion ResourceFileRegion(HMODULE module, const char* name);

// Reads a region of a file through one buffer of a fixed size, front to back
// as a stream is read, or anywhere.
class FileRegionReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  // Opens the file for reading, sharing it with every other user (a running
  // program's own file is open already). Throws a Win32Error.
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
