#include "core/badge_picture.h"

#include <cstdint>

namespace zandor {

namespace {

constexpr int kBoxTop = 2;
constexpr int kBoxBottom = 15;  // last row of the box
constexpr int kLast = kBadgeSize - 1;

void Set(Picture& p, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  std::uint8_t* px = p.Pixel(x, y);
  px[0] = r;
  px[1] = g;
  px[2] = b;
  px[3] = a;
}

// Distance of a box pixel from the box's edge: 0 on the outer border, 1 on the
// ring inside it, 2 and more in the fill.
int RingOf(int x, int y) {
  const int from_side = x < kLast - x ? x : kLast - x;
  const int from_edge = y - kBoxTop < kBoxBottom - y ? y - kBoxTop : kBoxBottom - y;
  return from_side < from_edge ? from_side : from_edge;
}

bool IsRingCorner(int x, int y, int ring) {
  const bool corner_column = x == ring || x == kLast - ring;
  const bool corner_row = y == kBoxTop + ring || y == kBoxBottom - ring;
  return corner_column && corner_row;
}

void PaintBoxPixel(Picture& p, int x, int y) {
  const int ring = RingOf(x, y);
  if (ring == 0 && IsRingCorner(x, y, 0)) {
    if (y == kBoxTop)
      Set(p, x, y, 203, 63, 63, 150);
    else
      Set(p, x, y, 197, 61, 61, 155);
  } else if (ring == 0) {
    Set(p, x, y, 203, 63, 63, 255);
  } else if (ring == 1) {
    if (IsRingCorner(x, y, 1))
      Set(p, x, y, 242, 101, 101, 255);
    else
      Set(p, x, y, 241, 90, 90, 255);
  } else {
    Set(p, x, y, 240, 75, 75, 255);
  }
}

// The shadow's alpha falls off over the two columns at each end.
void PaintShadowRow(Picture& p, int y, std::uint8_t outer, std::uint8_t next, std::uint8_t middle) {
  for (int x = 0; x < kBadgeSize; ++x) {
    const int from_side = x < kLast - x ? x : kLast - x;
    Set(p, x, y, 0, 0, 0, from_side == 0 ? outer : from_side == 1 ? next : middle);
  }
}

}  // namespace

Picture BadgePicture() {
  Picture p = Picture::Blank(kBadgeSize, kBadgeSize);
  for (int y = kBoxTop; y <= kBoxBottom; ++y)
    for (int x = 0; x < kBadgeSize; ++x) PaintBoxPixel(p, x, y);
  PaintShadowRow(p, 16, 9, 27, 36);
  PaintShadowRow(p, 17, 3, 9, 12);
  return p;
}

}  // namespace zandor
