/*
 * Builds a soft mask from the pixels that differ from the halo colour, then uses it as the alpha
 * for mixing that colour in. Passes accumulate: each marks on top of the mask the last one
 * blurred, and Blend only reads the result.
 */
#include "core/halo.h"

#include <algorithm>

namespace zandor {

HaloMask::HaloMask(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(static_cast<std::size_t>(width_ + 2) * (height_ + 2), 0) {}

void HaloMask::Pass(const std::uint8_t* bits, std::ptrdiff_t stride, Rgb halo) {
  Mark(bits, stride, halo);
  Blur();
}

void HaloMask::Mark(const std::uint8_t* bits, std::ptrdiff_t stride, Rgb halo) {
  for (int i = 0; i < height_; ++i) {
    const std::uint8_t* p = bits + i * stride;
    for (int x = 0; x < width_; ++x, p += 4) {
      if (p[0] != halo.b || p[1] != halo.g || p[2] != halo.r) cells_[Index(i + 1, x + 1)] = 255;
    }
  }
}

void HaloMask::Blur() {
  for (int row = 1; row <= height_; ++row) {
    for (int column = 1; column <= width_; ++column) {
      // The cell's own value is left out. A lone 255 amid zeros first gives 63 to the cells above
      // and left, then becomes (63 + 63) >> 2 = 31.
      const unsigned sum = cells_[Index(row - 1, column)] + cells_[Index(row + 1, column)] +
                           cells_[Index(row, column - 1)] + cells_[Index(row, column + 1)];
      cells_[Index(row, column)] = static_cast<std::uint8_t>(sum >> 2);
    }
  }
}

void HaloMask::Blend(std::uint8_t* bits, std::ptrdiff_t stride, int strength, Rgb halo) const {
  // Strength is a 0-256 scale; outside it the alpha would leave the byte range.
  strength = std::clamp(strength, 0, 256);
  for (int i = 0; i < height_; ++i) {
    std::uint8_t* p = bits + i * stride;
    for (int x = 0; x < width_; ++x, p += 4) {
      // Cell 128 at strength 128 gives a = 64; a byte of 200 under halo 40 then becomes (200 x 191
      // + 64 x 40) >> 8 = 159.
      const unsigned a = (cells_[Index(i + 1, x + 1)] * static_cast<unsigned>(strength)) >> 8;
      p[0] = static_cast<std::uint8_t>((p[0] * (255 - a) + a * halo.b) >> 8);
      p[1] = static_cast<std::uint8_t>((p[1] * (255 - a) + a * halo.g) >> 8);
      p[2] = static_cast<std::uint8_t>((p[2] * (255 - a) + a * halo.r) >> 8);
    }
  }
}

}  // namespace zandor
