/*
 * Turns the stored bytes of one frame into palette indices, rows top-down, and the colours they
 * refer to. DecodeGifFrame starts from the byte range ScanGif found, walks the extensions to the
 * image descriptor and joins the image's data sub-blocks. CodeReader cuts those bytes into codes
 * and Inflate expands the codes into indices. No state is kept between calls, so frames can be
 * decoded in any order.
 */
#include "core/gif_decode.h"

#include <algorithm>

namespace zandor {

namespace {

// Testing at first keeps end - at from wrapping, and comparing count with the remainder avoids
// overflow in at + count.
void Need(std::size_t at, std::size_t count, std::size_t end) {
  if (at > end || count > end - at) throw GifFormatError("GIF: the file ends inside a frame");
}

void ReadPalette(const std::uint8_t* table, std::size_t entries, std::array<Rgb, 256>& palette) {
  for (std::size_t i = 0; i < entries && i < palette.size(); ++i)
    palette[i] = Rgb{table[i * 3], table[i * 3 + 1], table[i * 3 + 2]};
}

std::size_t TableEntries(std::uint8_t flags) { return (flags & 0x80) ? std::size_t{2} << (flags & 7) : 0; }

// The LZW code stream of one image, gathered from its sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  // The next code of `bits` bits, or -1 at the end of the data.
  int Next(int bits) {
    // Codes are packed from the low bit up, so a new byte goes above the bits still held. Codes
    // are at most 12 bits wide, so fewer than 12 bits are held when a byte is added and the buffer
    // cannot overflow.
    while (count_ < bits) {
      if (at_ >= data_.size()) return -1;
      buffer_ |= static_cast<std::uint32_t>(data_[at_++]) << count_;
      count_ += 8;
    }
    const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    count_ -= bits;
    return code;
  }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t at_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

// Decodes up to out.size() indices; returns how many were written.
std::size_t Inflate(CodeReader& reader, int min_code_size, std::vector<std::uint8_t>& out) {
  if (min_code_size < 2 || min_code_size > 8) throw GifFormatError("GIF: bad code size");
  const int clear = 1 << min_code_size;
  const int stop = clear + 1;
  // Each code is its prefix code plus one last index; the first index of a
  // code is kept so a new entry can be made without walking the chain.
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint8_t, 4096> suffix{};
  std::array<std::uint8_t, 4096> first{};
  std::array<std::uint8_t, 4096> stack{};
  for (int i = 0; i < clear; ++i) {
    suffix[i] = static_cast<std::uint8_t>(i);
    first[i] = static_cast<std::uint8_t>(i);
  }
  // With a minimum code size of 2, clear is 4, stop is 5, new entries start at 6 and codes start 3
  // bits wide.
  int bits = min_code_size + 1;
  int next = clear + 2;
  int previous = -1;
  std::size_t written = 0;
  while (written < out.size()) {
    const int code = reader.Next(bits);
    if (code < 0 || code == stop) break;
    // The tables need no wiping: codes above next are refused, and each entry is rewritten before
    // next passes it.
    if (code == clear) {
      bits = min_code_size + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code >= clear) throw GifFormatError("GIF: bad first code");
      out[written++] = static_cast<std::uint8_t>(code);
      previous = code;
      continue;
    }
    int walk = code;
    std::size_t depth = 0;
    if (code > next || (code == next && next >= 4096)) throw GifFormatError("GIF: code out of range");
    // With next at 6, code 1 followed by code 6 writes 1, then 1 1, and stores entry 6 as prefix
    // 1, suffix 1.
    if (code == next) {
      // The code being defined: the previous string plus its own first index.
      stack[depth++] = first[previous];
      walk = previous;
    }
    // The chain gives the string last index first, so the stack reverses it. A prefix is always a
    // lower code than its entry, so the walk ends at a plain index.
    while (walk >= clear) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<std::uint8_t>(walk);
    const std::uint8_t head = static_cast<std::uint8_t>(walk);
    while (depth > 0 && written < out.size()) out[written++] = stack[--depth];
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = head;
      first[next] = first[previous];
      ++next;
      // Codes widen once the next entry needs another bit: when next reaches 8, from 3 bits to 4.
      // At 4096 entries the table is full and codes stay 12 bits wide until a clear.
      if (next == (1 << bits) && bits < 12) ++bits;
    }
    previous = code;
  }
  return written;
}

}  // namespace

GifFramePixels DecodeGifFrame(const std::uint8_t* bytes, std::size_t size, const GifLayout& layout, std::size_t index) {
  const GifFrameInfo& frame = layout.frames.at(index);
  const std::size_t end = std::min(frame.end, size);
  GifFramePixels out;
  out.left = frame.left;
  out.top = frame.top;
  out.width = frame.width;
  out.height = frame.height;
  // The global colours go in first, so entries beyond a shorter local table keep them.
  if (size >= 13) ReadPalette(bytes + 13, TableEntries(bytes[10]), out.palette);

  std::size_t at = frame.begin;
  for (;;) {
    Need(at, 1, end);
    if (bytes[at] == 0x2C) break;
    if (bytes[at] != 0x21) throw GifFormatError("GIF: unknown block");
    Need(at, 2, end);
    if (bytes[at + 1] == 0xF9) {
      Need(at, 8, end);
      if (bytes[at + 3] & 1) out.transparent = bytes[at + 6];
    }
    at += 2;
    for (;;) {
      Need(at, 1, end);
      const std::size_t length = bytes[at];
      // A length leading past the end is caught by the Need of the next turn.
      at += 1 + length;
      if (length == 0) break;
    }
  }
  Need(at, 11, end);
  const std::uint8_t flags = bytes[at + 9];
  const bool interlaced = (flags & 0x40) != 0;
  at += 10;
  const std::size_t local = TableEntries(flags);
  Need(at, local * 3 + 1, end);
  ReadPalette(bytes + at, local, out.palette);
  at += local * 3;
  const int min_code_size = bytes[at++];

  std::vector<std::uint8_t> data;
  for (;;) {
    Need(at, 1, end);
    const std::size_t length = bytes[at++];
    if (length == 0) break;
    Need(at, length, end);
    data.insert(data.end(), bytes + at, bytes + at + length);
    at += length;
  }
  const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
  std::vector<std::uint8_t> decoded(count, static_cast<std::uint8_t>(out.transparent >= 0 ? out.transparent : 0));
  CodeReader reader(std::move(data));
  Inflate(reader, min_code_size, decoded);
  if (!interlaced) {
    out.indices = std::move(decoded);
    return out;
  }
  // Rows come in four passes: every 8th from 0, every 8th from 4, every 4th
  // from 2, every 2nd from 1.
  out.indices.assign(count, 0);
  const std::size_t w = static_cast<std::size_t>(frame.width);
  std::size_t row = 0;
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  // The row count runs on through the passes. At height 10, decoded rows 0 to 9 land on rows 0, 8,
  // 4, 2, 6, 1, 3, 5, 7, 9.
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < frame.height; y += kStep[pass], ++row)
      std::copy_n(decoded.begin() + static_cast<std::ptrdiff_t>(row * w), w,
                  out.indices.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * w));
  return out;
}

}  // namespace zandor
