#include "core/picture.h"

#include <algorithm>

namespace zandor {

namespace {

// Visits the pixel pairs of a block copy: source (sx + i, sy + j) to
// destination (dx + i, dy + j), as far as both pictures reach.
template <typename Visit>
void ForEachPairInBlock(const Picture& source, const Picture& destination, int sx, int sy, int dx, int dy, int w, int h,
                        Visit visit) {
  for (int r = sy, q = dy; r < sy + h; ++r, ++q) {
    if (r >= source.height || q >= destination.height) return;
    if (r < 0 || q < 0) continue;
    for (int c = sx, k = dx; c < sx + w; ++c, ++k) {
      if (c >= source.width || k >= destination.width) break;
      if (c < 0 || k < 0) continue;
      visit(source.Pixel(c, r), k, q);
    }
  }
}

}  // namespace

Picture Picture::Blank(int width, int height) {
  Picture p;
  if (width <= 0 || height <= 0) return p;
  p.width = width;
  p.height = height;
  p.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return p;
}

void CopyFrame(const Picture& source, Picture& destination, int sx, int sy, int dx, int dy, int w, int h) {
  ForEachPairInBlock(source, destination, sx, sy, dx, dy, w, h,
                     [&](const std::uint8_t* from, int k, int q) { std::copy_n(from, 4, destination.Pixel(k, q)); });
}

Picture Crop(const Picture& source, int width, int height) {
  Picture out = Picture::Blank(std::min(width, source.width), std::min(height, source.height));
  CopyFrame(source, out, 0, 0, 0, 0, out.width, out.height);
  return out;
}

void CopyColour(const Picture& source, Picture& destination, int sx, int sy, int w, int h) {
  ForEachPairInBlock(source, destination, sx, sy, 0, 0, w, h,
                     [&](const std::uint8_t* from, int k, int q) { std::copy_n(from, 3, destination.Pixel(k, q)); });
}

}  // namespace zandor
