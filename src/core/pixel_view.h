// A view of a 32-bit pixel buffer as GDI lays it out: four bytes a pixel in
// the order blue, green, red and a fourth byte that drawing leaves alone.
// Rows follow each other `stride` bytes apart, top row first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/picture.h"

namespace zandor {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const PixelRect&) const = default;
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

struct PixelView {
  std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;

  std::uint8_t* Pixel(int x, int y) const { return bits + y * stride + static_cast<std::ptrdiff_t>(x) * 4; }
  PixelRect Bounds() const { return PixelRect{0, 0, width, height}; }
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// Draws a picture with its top-left corner at (x, y) over what the buffer
// holds, pixel by pixel: out = (picture x alpha + buffer x (255 - alpha)) / 255,
// rounded to nearest, so alpha 0 leaves the buffer exactly as it was and alpha
// 255 puts the picture's colour exactly. Only pixels inside clip (and the
// buffer) change; the fourth byte is kept.
void BlendPicture(const PixelView& target, const Picture& picture, int x, int y, const PixelRect& clip);

// Draws a picture stretched over the rectangle to, as ScalePicture scales it,
// blended as BlendPicture does; only the pixels inside clip are worked out.
void StretchBlendPicture(const PixelView& target, const Picture& picture, const PixelRect& to, const PixelRect& clip);

// Asks the processor to bring the rectangle's pixels (clipped to the buffer)
// into its cache for writing, a line at a time, without waiting for them.
// Drawing a frame's scattered tiles into a buffer the cache lost since the
// frame before otherwise waits for each tile row's line in turn.
void PrefetchPixels(const PixelView& target, const PixelRect& rect);

// Sets the colour of every pixel of the rectangle (clipped to the buffer).
void FillPixels(const PixelView& target, const PixelRect& rect, Rgb colour);

// Blends colour at alpha over the one-pixel border of rect, its four corner
// pixels left out (a softly rounded outline), inside clip and the buffer.
// A rectangle narrower or lower than 3 pixels draws nothing.
void OutlinePixels(const PixelView& target, const PixelRect& rect, Rgb colour, std::uint8_t alpha,
                   const PixelRect& clip);

}  // namespace zandor
