// Writing a package (layout in package_reader.cpp): the parts after the
// digest go out as they are made, and the digest of them comes last, to be
// put in front.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/md5.h"

namespace zandor {

// N, the list and U: the bytes from offset 32 up to the compressed stream.
// Throws a PackageError when the list is too long for N.
std::string PackageHead(std::string_view list, std::uint32_t inflated_size);

// The 32-character digest of body followed by body.
std::string SealPackage(std::string_view body);

class PackageWriter {
 public:
  using Sink = std::function<void(const unsigned char* data, std::size_t size)>;

  // Sends the head to sink at once; level is zlib's, 0 to 9 or -1 for its
  // default (6).
  PackageWriter(std::string_view list, std::uint32_t inflated_size, int level, Sink sink);
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;
  ~PackageWriter();

  // Blob bytes, in list order.
  void Write(const void* data, std::size_t size);
  // Ends the stream and returns the digest text of everything sent. Throws a
  // PackageError when the blob bytes written differ from the inflated size.
  std::string Finish();

 private:
  void Send(const unsigned char* data, std::size_t size);
  void Deflate(int flush);

  Sink sink_;
  z_stream z_{};
  TMD5Context md5_{};
  std::uint32_t inflated_size_;
  std::uint64_t written_ = 0;
  std::vector<unsigned char> out_;
};

// One zlib stream of bytes, made in one call (what PackageWriter makes of a
// blob written to it).
std::string CompressBlob(std::string_view bytes, int level = Z_DEFAULT_COMPRESSION);

// A whole package in memory.
std::string ComposePackage(std::string_view list, std::string_view blob, int level = Z_DEFAULT_COMPRESSION);

}  // namespace zandor
