/*
 * Builds a whole PNG in memory as a string: the signature, then the IHDR, IDAT and IEND chunks.
 * EncodePng lays the header fields and the rows, each with a filter byte in front, into plain
 * strings; StoredZlib wraps the rows as a zlib stream, and PutChunk frames each piece with its
 * length and checksum. From zlib itself only the checksums crc32 and adler32 are used.
 */
#include "core/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace zandor {

namespace {

int BytesPerPixel(PngColourType type) {
  switch (type) {
    case PngColourType::kGray:
      return 1;
    case PngColourType::kRgb:
      return 3;
    case PngColourType::kRgba:
      return 4;
  }
  throw std::invalid_argument("unknown PNG colour type");
}

void PutBigEndian32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data, while the length above counts the data alone.
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian32(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A zlib stream of stored blocks: no compression, fixed layout.
std::string StoredZlib(const std::string& raw) {
  // A stored block's length field has 16 bits: 70000 bytes become blocks of 65535 and 4465, and
  // only the second carries the final flag.
  constexpr std::size_t kMaxBlock = 65535;
  std::string out = "\x78\x01";
  std::size_t at = 0;
  // Runs at least once, so empty input still yields the final block that a stream must have.
  do {
    const std::size_t n = std::min(kMaxBlock, raw.size() - at);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  PutBigEndian32(out, static_cast<std::uint32_t>(
                          adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()))));
  return out;
}

}  // namespace

std::string EncodePng(int width, int height, PngColourType type, const std::uint8_t* pixels) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a PNG picture needs a width and a height");
  // Widened before the multiplication, so a large width does not overflow int.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * BytesPerPixel(type);

  std::string header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header += {8, static_cast<char>(type), 0, 0, 0};  // depth, colour type, deflate, filter set 0, no interlace

  std::string raw;
  raw.reserve((row_bytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type: none
    raw.append(reinterpret_cast<const char*>(pixels) + y * row_bytes, row_bytes);
  }

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace zandor
