// Pictures as the skin uses them: 8 bits per channel, colour plus a separate
// (straight, not premultiplied) alpha channel, rows top-down. Every picture
// format is turned into this one when it is decoded, so the controls never
// meet another layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandor {

struct Picture {
  int width = 0;
  int height = 0;
  // width * height pixels of four bytes: red, green, blue, alpha.
  std::vector<std::uint8_t> rgba;

  // A picture of the given size, every pixel fully transparent black.
  static Picture Blank(int width, int height);

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Copies a block of w x h pixels (colour and alpha) from source (sx, sy) to
// destination (dx, dy). The copy walks the block row by row from its origin
// and stops at the right or bottom edge of either picture; pixels at negative
// positions are passed over. Destination pixels outside the block keep their
// values.
void CopyFrame(const Picture& source, Picture& destination, int sx, int sy, int dx, int dy, int w, int h);

// The top-left width x height part of a picture (clamped to its size).
Picture Crop(const Picture& source, int width, int height);

// Copies only the colour bytes of a w x h block from source (sx, sy) to
// destination (0, 0); the destination keeps its own alpha. Bounded like
// CopyFrame.
void CopyColour(const Picture& source, Picture& destination, int sx, int sy, int w, int h);

}  // namespace zandor

namespace zandor {

// How the pixels of one axis of a picture scaled from `from` to `to` pixels
// mix: for each target pixel, the source pixels it takes and their weights
// (summing to 1 << 16). Shrinking averages the source pixels a target pixel
// covers; growing interpolates between the two nearest (bilinear).
struct AxisTap {
  int first = 0;  // the first source pixel
  std::vector<std::uint32_t> weights;
};
std::vector<AxisTap> ScaleTaps(int from, int to);

// The picture scaled to width x height, colour mixed by alpha (a transparent
// pixel lends no colour to its neighbours).
Picture ScalePicture(const Picture& source, int width, int height);

}  // namespace zandor
