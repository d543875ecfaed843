/*
 * Inflates a blob on a worker thread into a ring of pieces that the reader takes in the same
 * order. The worker waits while the ring is full and the reader while it is empty, both on one
 * condition variable. The lock guards the filled count and the end, stop and fault flags, while a
 * piece's bytes are touched without it, since a piece belongs to one side at a time.
 */
#include "core/inflate_ahead.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/blob_inflater.h"
#include "core/package_error.h"

namespace zandor {

namespace {

// Four pieces of 256 KiB: the thread can run a megabyte ahead, enough to
// keep inflating while the reader opens, writes and closes a file.
constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::size_t kPieces = 4;

}  // namespace

InflateAhead::InflateAhead(PackageSource& source, std::uint64_t offset, std::uint64_t size, std::uint64_t inflated_size)
    : inflated_size_(inflated_size), ring_(kPieces) {
  thread_ = std::thread([this, &source, offset, size] { Inflate(source, offset, size); });
}

InflateAhead::~InflateAhead() {
  {
    const std::lock_guard hold(lock_);
    // Set under the lock so that a worker about to wait cannot miss it. The worker looks at it
    // only between pieces, so a piece in progress is completed first.
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void InflateAhead::Inflate(PackageSource& source, std::uint64_t offset, std::uint64_t size) {
  try {
    BlobInflater inflater(source, offset, size, inflated_size_);
    for (std::uint64_t left = inflated_size_; left > 0;) {
      Piece* piece = nullptr;
      {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return stop_ || filled_ < ring_.size(); });
        if (stop_) return;
        piece = &ring_[fill_at_];
      }
      // Until it is counted as filled, the piece is this thread's alone.
      if (piece->bytes.empty())
        piece->bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, left)));
      const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece->bytes.size(), left));
      inflater.Read(piece->bytes.data(), length);
      piece->size = length;
      left -= length;
      {
        const std::lock_guard hold(lock_);
        fill_at_ = (fill_at_ + 1) % ring_.size();
        ++filled_;
      }
      changed_.notify_all();
    }
    inflater.Finish();
  } catch (...) {
    // An exception leaving the thread function would terminate the program, so it is kept for the
    // reader to rethrow.
    const std::lock_guard hold(lock_);
    fault_ = std::current_exception();
  }
  {
    const std::lock_guard hold(lock_);
    ended_ = true;
  }
  changed_.notify_all();
}

void InflateAhead::ReleaseCurrent() {
  {
    const std::lock_guard hold(lock_);
    read_at_ = (read_at_ + 1) % ring_.size();
    --filled_;
  }
  holding_ = false;
  changed_.notify_all();
}

std::span<const unsigned char> InflateAhead::Next(std::size_t max) {
  if (taken_ == inflated_size_)
    throw PackageError("reading at offset " + std::to_string(taken_) + " goes past the inflated size " +
                       std::to_string(inflated_size_));
  // A used-up piece is given back only now, because the view returned by the last call still
  // points into it.
  if (holding_ && offset_in_piece_ == ring_[read_at_].size) ReleaseCurrent();
  if (!holding_) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return filled_ > 0 || ended_; });
    // Filled pieces come before the fault, so bytes inflated ahead of it are still delivered.
    if (filled_ == 0) {
      if (fault_) std::rethrow_exception(fault_);
      throw PackageError("the inflated bytes end after " + std::to_string(taken_) + " of " +
                         std::to_string(inflated_size_));
    }
    holding_ = true;
    offset_in_piece_ = 0;
  }
  // The piece at read_at_ is the reader's until it is released.
  const Piece& piece = ring_[read_at_];
  const std::size_t length = std::min(max, piece.size - offset_in_piece_);
  const std::span<const unsigned char> bytes(piece.bytes.data() + offset_in_piece_, length);
  offset_in_piece_ += length;
  taken_ += length;
  return bytes;
}

void InflateAhead::Skip(std::uint64_t length) {
  while (length > 0) {
    const auto step =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::size_t>::max()));
    length -= Next(step).size();
  }
}

void InflateAhead::Finish() {
  if (taken_ != inflated_size_)
    throw PackageError("only " + std::to_string(taken_) + " of " + std::to_string(inflated_size_) +
                       " inflated bytes were taken");
  std::unique_lock hold(lock_);
  // With every byte taken, the worker needs no more free pieces, so it is sure to reach its end
  // and this wait cannot deadlock.
  changed_.wait(hold, [this] { return ended_; });
  if (fault_) std::rethrow_exception(fault_);
}

}  // namespace zandor
