// A package's stream inflated on a thread of its own, a few pieces ahead of
// its reader: the inflating and what the reader does with the bytes (writing
// them to files) run at the same time instead of taking turns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "core/package_source.h"

namespace zandor {

class InflateAhead {
 public:
  // Starts inflating the size bytes of source from offset on, which must
  // yield inflated_size bytes. From now until this object is gone the source
  // is read by the inflating thread only.
  InflateAhead(PackageSource& source, std::uint64_t offset, std::uint64_t size, std::uint64_t inflated_size);
  InflateAhead(const InflateAhead&) = delete;
  InflateAhead& operator=(const InflateAhead&) = delete;
  // Stops the inflating wherever it is and waits for its thread.
  ~InflateAhead();

  // The next bytes of the blob: at least one, at most max (max > 0); the
  // view stays valid until the next call. Throws the PackageError the stream
  // gave once every byte before the fault has been handed out, and one when
  // the blob has no bytes left.
  std::span<const unsigned char> Next(std::size_t max);
  // Takes length bytes and drops them.
  void Skip(std::uint64_t length);
  // Throws a PackageError unless every blob byte was taken and the stream
  // ended right there, its check value right, with nothing after its end.
  void Finish();

 private:
  struct Piece {
    std::vector<unsigned char> bytes;
    std::size_t size = 0;
  };

  void Inflate(PackageSource& source, std::uint64_t offset, std::uint64_t size);
  // Gives the piece being read back to the inflating thread.
  void ReleaseCurrent();

  const std::uint64_t inflated_size_;
  std::uint64_t taken_ = 0;

  // A ring of pieces: the inflating thread fills them in turn, the reader
  // empties them in the same order. filled_ counts the full ones.
  std::vector<Piece> ring_;
  std::size_t fill_at_ = 0;
  std::size_t read_at_ = 0;
  std::size_t filled_ = 0;
  // Where the reader is inside the piece at read_at_ (holding is true while
  // the reader has one).
  bool holding_ = false;
  std::size_t offset_in_piece_ = 0;

  std::mutex lock_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool ended_ = false;
  std::exception_ptr fault_;
  std::thread thread_;
};

}  // namespace zandor
