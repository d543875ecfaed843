// The block structure of a GIF file, read without decoding any pixels: the
// logical screen, and per frame its rectangle, delay, disposal and where its
// bytes lie. A frame can then be cut out as a GIF file of its own, so a
// decoder only ever works on the one frame it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zandor {

class GifFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GifFrameInfo {
  int left = 0, top = 0, width = 0, height = 0;
  unsigned delay_cs = 0;  // hundredths of a second, as stored
  unsigned disposal = 0;  // 2: clear to the background, 3: restore what was under it
  // The frame's bytes: its graphic control extension (when it has one)
  // through the end of its image data.
  std::size_t begin = 0, end = 0;
};

struct GifLayout {
  int width = 0, height = 0;
  // Header, logical screen descriptor and global colour table.
  std::size_t header_size = 0;
  std::vector<GifFrameInfo> frames;
};

// Walks the blocks of a GIF87a/GIF89a file up to its trailer (or its end).
// Throws a GifFormatError for a file that is not a GIF or ends inside a block.
GifLayout ScanGif(const std::uint8_t* bytes, std::size_t size);

// Frame index of the file as a GIF of its own: the header with the global
// colour table, the frame's control extension and image, and the trailer.
std::vector<std::uint8_t> SingleFrameGif(const std::uint8_t* bytes, const GifLayout& layout, std::size_t index);

}  // namespace zandor
