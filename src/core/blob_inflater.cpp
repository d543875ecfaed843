/*
 * Feeds a zlib stream from a PackageSource through inflate on demand, handing out its bytes
 * strictly forwards. Read and Skip both go through InflateInto, which calls RefillInput once zlib
 * has used up its input. produced_ is the position in the inflated data, while next_ and left_
 * track the compressed side. A caller takes exactly the stated inflated size and then calls
 * Finish, which checks the stream's end.
 */
#include "core/blob_inflater.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/package_error.h"

namespace zandor {

namespace {

std::string ZlibText(const z_stream& z, int code) {
  return z.msg != nullptr ? std::string(z.msg) : "zlib error " + std::to_string(code);
}

}  // namespace

BlobInflater::BlobInflater(PackageSource& source, std::uint64_t offset, std::uint64_t size, std::uint64_t inflated_size)
    : source_(source), next_(offset), left_(size), inflated_size_(inflated_size) {
  const int code = inflateInit(&z_);
  if (code != Z_OK) throw PackageError("cannot start inflating: " + ZlibText(z_, code));
}

// own_source_ is declared before source_, so it is already constructed when the reference binds to
// it. next_ keeps its default of 0, the start of the memory stream.
BlobInflater::BlobInflater(const unsigned char* stream, std::size_t size, std::uint64_t inflated_size)
    : own_source_(std::in_place, stream, size), source_(*own_source_), left_(size), inflated_size_(inflated_size) {
  const int code = inflateInit(&z_);
  if (code != Z_OK) throw PackageError("cannot start inflating: " + ZlibText(z_, code));
}

BlobInflater::~BlobInflater() { inflateEnd(&z_); }

void BlobInflater::RefillInput() {
  // zlib counts its input in 32-bit units; a larger stream is fed in turns.
  const std::span<const unsigned char> piece =
      source_.Read(next_, static_cast<std::size_t>(std::min<std::uint64_t>(left_, UINT_MAX)));
  // An empty piece while left_ is above 0 means the source ran out early; going on would loop
  // without progress.
  if (piece.empty())
    throw PackageError("the package ends at byte " + std::to_string(next_) + ", inside the compressed stream");
  // The source may return less than was asked, which the next refill makes up for, or more, which
  // is cut to this stream's end.
  const std::size_t take = std::min<std::uint64_t>(piece.size(), left_);
  // zlib reads straight from the piece without a copy, so its bytes must stay valid until avail_in
  // is 0. The source is not read again before then.
  z_.next_in = const_cast<Bytef*>(piece.data());
  z_.avail_in = static_cast<uInt>(take);
  next_ += take;
  left_ -= take;
}

std::size_t BlobInflater::InflateInto(unsigned char* out, std::size_t length) {
  // Refilling only when the input is used up matters, because RefillInput overwrites next_in and
  // avail_in.
  if (z_.avail_in == 0 && left_ > 0) RefillInput();
  const uInt want = static_cast<uInt>(std::min<std::size_t>(length, UINT_MAX));
  z_.next_out = out;
  z_.avail_out = want;
  const int code = inflate(&z_, Z_NO_FLUSH);
  const std::size_t got = want - z_.avail_out;
  produced_ += got;
  // Z_BUF_ERROR only means that this call could make no progress. It is fatal when no input
  // remains anywhere; otherwise the caller's loop calls again and the input is refilled.
  if (code == Z_STREAM_END) {
    ended_ = true;
  } else if (code == Z_BUF_ERROR && z_.avail_in == 0 && left_ == 0) {
    throw PackageError("the compressed stream is cut short after " + std::to_string(produced_) + " bytes");
  } else if (code != Z_OK && code != Z_BUF_ERROR) {
    throw PackageError("the compressed stream is damaged: " + ZlibText(z_, code));
  }
  return got;
}

void BlobInflater::Read(unsigned char* out, std::size_t length) {
  if (length > inflated_size_ - produced_)
    throw PackageError("reading " + std::to_string(length) + " bytes at offset " + std::to_string(produced_) +
                       " goes past the inflated size " + std::to_string(inflated_size_));
  while (length > 0) {
    // Tested inside the loop, so a read of 0 bytes succeeds even after the stream has ended.
    if (ended_)
      throw PackageError("the compressed stream ends after " + std::to_string(produced_) + " bytes, " +
                         std::to_string(inflated_size_) + " expected");
    const std::size_t got = InflateInto(out, length);
    out += got;
    length -= got;
  }
}

void BlobInflater::Skip(std::uint64_t length) {
  // The stream cannot be seeked, so skipped bytes are still inflated, into a buffer allocated on
  // the first Skip and kept for later ones.
  if (scratch_.empty()) scratch_.resize(64 * 1024);
  while (length > 0) {
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(length, scratch_.size()));
    Read(scratch_.data(), step);
    length -= step;
  }
}

void BlobInflater::Finish() {
  if (produced_ != inflated_size_)
    throw PackageError("only " + std::to_string(produced_) + " of " + std::to_string(inflated_size_) +
                       " inflated bytes were taken");
  // One byte of room: the stream must end without filling it.
  while (!ended_) {
    // The last data byte can arrive before zlib has read the trailing checksum, so ended_ may
    // still be false here. These calls make it consume and verify that trailer.
    unsigned char extra = 0;
    if (InflateInto(&extra, 1) != 0)
      throw PackageError("the compressed stream holds more than the " + std::to_string(inflated_size_) +
                         " bytes the package states");
  }
  const std::uint64_t after = z_.avail_in + left_;
  if (after != 0) throw PackageError(std::to_string(after) + " bytes follow the end of the compressed stream");
}

}  // namespace zandor
