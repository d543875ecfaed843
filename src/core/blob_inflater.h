// Inflates a package's zlib stream piece by piece, in the order the entries
// of the list take their bytes, so no buffer of the whole blob is needed.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandor {

class BlobInflater {
 public:
  // The stream bytes stay the caller's and must outlive the inflater.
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
  // Throws a PackageError unless the stream ends, its check value right,
  // exactly at the inflated size.
  void Finish();

  std::uint64_t produced() const { return produced_; }
  // Stream bytes after the end of the zlib stream (valid after Finish).
  std::size_t unused_input() const;

 private:
  void RefillInput();

  z_stream z_{};
  const unsigned char* next_ = nullptr;
  std::size_t left_ = 0;
  std::uint64_t inflated_size_ = 0;
  std::uint64_t produced_ = 0;
  bool ended_ = false;
  std::vector<unsigned char> scratch_;
};

}  // namespace zandor
