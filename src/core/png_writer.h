// Writes 8-bit PNG files. The image data goes into stored (uncompressed)
// deflate blocks, so the same pixels always give the same bytes, whatever
// zlib version builds the program: the checked-in skin pictures can be
// regenerated and compared byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture.h"

namespace zandor {

enum class PngColourType : std::uint8_t { kGray = 0, kRgb = 2, kRgba = 6 };

// pixels: height rows of width pixels, 1, 3 or 4 bytes a pixel for the type.
std::string EncodePng(int width, int height, PngColourType type, const std::uint8_t* pixels);

inline std::string EncodePng(const Picture& picture) {
  return EncodePng(picture.width, picture.height, PngColourType::kRgba, picture.rgba.data());
}

}  // namespace zandor
