// The halo behind a text: a byte mask marked where the text drew, blurred in
// place, and blended over the background in the halo colour. Integer
// arithmetic on bytes only, so every value is exact and testable.
//
// The surface is 32-bit, four bytes a pixel (blue, green, red, a fourth byte
// left alone), rows in memory order: row i starts at bits + i * stride. The
// mask has a one-cell border that stays 0; cell (i + 1, x + 1) belongs to
// memory row i, column x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pixel_view.h"

namespace zandor {

class HaloMask {
 public:
  HaloMask(int width, int height);

  // One mark-and-blur pass over the surface as the text left it: every pixel
  // whose colour is not exactly the halo colour sets its cell to 255 (other
  // cells keep their value), then the whole mask is blurred.
  void Pass(const std::uint8_t* bits, std::ptrdiff_t stride, Rgb halo);

  // Blends the halo colour over the surface: a = (cell x strength) >> 8, then
  // each colour byte c becomes (c x (255 - a) + a x halo) >> 8. The shift
  // divides by 256, so even a = 0 turns c into (c x 255) >> 8.
  void Blend(std::uint8_t* bits, std::ptrdiff_t stride, int strength, Rgb halo) const;

  // The cell of memory row `row`, column `column`; -1 and width/height reach
  // the border.
  std::uint8_t Cell(int row, int column) const { return cells_[Index(row + 1, column + 1)]; }

 private:
  std::size_t Index(int mask_row, int mask_column) const {
    return static_cast<std::size_t>(mask_row) * (width_ + 2) + mask_column;
  }
  void Mark(const std::uint8_t* bits, std::ptrdiff_t stride, Rgb halo);
  // Each cell becomes (previous row + next row + left + right) >> 2, rows in
  // increasing memory order, columns left to right, in place: the neighbours
  // already visited hold this sweep's values.
  void Blur();

  int width_;
  int height_;
  std::vector<std::uint8_t> cells_;
};

}  // namespace zandor
