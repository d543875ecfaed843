#include "core/pixel_view.h"

#include <algorithm>

namespace zandor {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

namespace {

std::uint8_t Over(unsigned picture, unsigned below, unsigned alpha) {
  return static_cast<std::uint8_t>((picture * alpha + below * (255 - alpha) + 127) / 255);
}

}  // namespace

void BlendPicture(const PixelView& target, const Picture& picture, int x, int y, const PixelRect& clip) {
  const PixelRect area =
      Intersect(Intersect(clip, target.Bounds()), PixelRect{x, y, x + picture.width, y + picture.height});
  for (int ty = area.top; ty < area.bottom; ++ty) {
    for (int tx = area.left; tx < area.right; ++tx) {
      const std::uint8_t* from = picture.Pixel(tx - x, ty - y);
      const unsigned alpha = from[3];
      if (alpha == 0) continue;
      std::uint8_t* to = target.Pixel(tx, ty);
      to[0] = Over(from[2], to[0], alpha);
      to[1] = Over(from[1], to[1], alpha);
      to[2] = Over(from[0], to[2], alpha);
    }
  }
}

void FillPixels(const PixelView& target, const PixelRect& rect, Rgb colour) {
  const PixelRect area = Intersect(rect, target.Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      std::uint8_t* p = target.Pixel(x, y);
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
  }
}

}  // namespace zandor

namespace zandor {

void OutlinePixels(const PixelView& target, const PixelRect& rect, Rgb colour, std::uint8_t alpha,
                   const PixelRect& clip) {
  const PixelRect area = Intersect(clip, target.Bounds());
  const auto blend = [&](int x, int y) {
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    std::uint8_t* p = target.Pixel(x, y);
    const auto mix = [alpha](std::uint8_t under, std::uint8_t over) {
      return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
    };
    p[0] = mix(p[0], colour.b);
    p[1] = mix(p[1], colour.g);
    p[2] = mix(p[2], colour.r);
  };
  if (rect.right - rect.left < 3 || rect.bottom - rect.top < 3) return;
  for (int x = rect.left + 1; x < rect.right - 1; ++x) {
    blend(x, rect.top);
    blend(x, rect.bottom - 1);
  }
  for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
    blend(rect.left, y);
    blend(rect.right - 1, y);
  }
}

}  // namespace zandor
