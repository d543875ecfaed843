// Inflates a package's zlib stream piece by piece, in the order the entries
// of the list take their bytes, so no buffer of the whole blob is needed.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/package_source.h"

namespace zandor {

class BlobInflater {
 public:
  // The stream is the size bytes of source from offset on; the inflater is
  // their only reader while it works, and the source must outlive it.
  BlobInflater(PackageSource& source, std::uint64_t offset, std::uint64_t size, std::uint64_t inflated_size);
  // A stream in memory; the bytes stay the caller's and must outlive it.
  BlobInflater(const unsigned char* stream, std::size_t size, std::uint64_t inflated_size);
  BlobInflater(const BlobInflater&) = delete;
  BlobInflater& operator=(const BlobInflater&) = delete;
  ~BlobInflater();

  // Fills out with exactly length bytes of the blob. Throws a PackageError
  // when the stream is damaged or ends before them, or when they would go
  // past the inflated size.
  void Read(unsigned char* out, std::size_t length);
  // Inflates length bytes and drops them.
  void Skip(std::uint64_t length);
  // Throws a PackageError unless every blob byte was taken and the stream
  // ends right there, its check value right, with no byte after its end.
  void Finish();

  std::uint64_t produced() const { return produced_; }

 private:
  void RefillInput();
  // One inflate call into out; throws for damage and for a stream that is
  // cut short. Returns the bytes produced.
  std::size_t InflateInto(unsigned char* out, std::size_t length);

  std::optional<MemoryPackageSource> own_source_;
  PackageSource& source_;
  z_stream z_{};
  std::uint64_t next_ = 0;
  std::uint64_t left_ = 0;
  std::uint64_t inflated_size_ = 0;
  std::uint64_t produced_ = 0;
  bool ended_ = false;
  std::vector<unsigned char> scratch_;
};

}  // namespace zandor
