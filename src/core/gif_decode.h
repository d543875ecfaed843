// Decodes one frame of a GIF file (located by ScanGif) into palette indices
// and the colours they stand for. Only the frame asked for is read, so an
// animation decodes each frame when it is first due and keeps the result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/gif_frames.h"
#include "core/pixel_view.h"

namespace zandor {

struct GifFramePixels {
  int left = 0, top = 0, width = 0, height = 0;
  // width * height palette indices, rows top-down (interlaced frames are put
  // back in order). A code stream that ends early leaves the rest at the
  // transparent index, or 0 without one.
  std::vector<std::uint8_t> indices;
  std::array<Rgb, 256> palette{};
  int transparent = -1;  // the index that draws nothing, or -1
};

// Throws a GifFormatError for a frame whose blocks or codes are broken.
GifFramePixels DecodeGifFrame(const std::uint8_t* bytes, std::size_t size, const GifLayout& layout, std::size_t index);

}  // namespace zandor
