#include "core/pixel_view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zandor {

// Rectangles that don't meet come out with crossed edges, not as zeros: spans 0 to 10 and 20 to 30
// give left 20 and right 10. Callers must treat a negative extent as empty.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

namespace {

// Adding 127 rounds to the nearest value. Picture 200 over 100 at alpha 128 gives (25600 + 12700 +
// 127) / 255 = 150.
std::uint8_t Over(unsigned picture, unsigned below, unsigned alpha) {
  return static_cast<std::uint8_t>((picture * alpha + below * (255 - alpha) + 127) / 255);
}

}  // namespace

void BlendPicture(const PixelView& target, const Picture& picture, int x, int y, const PixelRect& clip) {
  const PixelRect area =
      Intersect(Intersect(clip, target.Bounds()), PixelRect{x, y, x + picture.width, y + picture.height});
  const int count = area.right - area.left;
  if (count <= 0) return;
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const std::uint8_t* from = picture.Pixel(area.left - x, ty - y);
    std::uint8_t* to = target.Pixel(area.left, ty);
    for (int i = 0; i < count; ++i, from += 4, to += 4) {
      const unsigned alpha = from[3];
      if (alpha == 255) {
        // What Over gives for an opaque pixel, without its arithmetic (the
        // animation's canvas is opaque throughout). Three byte stores and
        // no load of the target: the back buffer's lines are cold when a
        // frame comes, and waiting for them was most of a frame's drawing.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      } else if (alpha != 0) {
        to[0] = Over(from[2], to[0], alpha);
        to[1] = Over(from[1], to[1], alpha);
        to[2] = Over(from[0], to[2], alpha);
      }
    }
  }
}

void StretchBlendPicture(const PixelView& target, const Picture& picture, const PixelRect& to, const PixelRect& clip) {
  const int width = to.right - to.left;
  const int height = to.bottom - to.top;
  if (picture.Empty() || width <= 0 || height <= 0) return;
  if (width == picture.width && height == picture.height) {
    BlendPicture(target, picture, to.left, to.top, clip);
    return;
  }
  const PixelRect area = Intersect(Intersect(clip, target.Bounds()), to);
  if (area.Empty()) return;
  // The weights are made for the full target size and indexed from its corner, not the clipped
  // area's, so a partial repaint gives the same pixels as a whole one.
  const std::vector<AxisTap> across = ScaleTaps(picture.width, width);
  const std::vector<AxisTap> down = ScaleTaps(picture.height, height);
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const AxisTap& row = down[static_cast<std::size_t>(ty - to.top)];
    for (int tx = area.left; tx < area.right; ++tx) {
      const AxisTap& column = across[static_cast<std::size_t>(tx - to.left)];
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::size_t j = 0; j < row.weights.size(); ++j) {
        for (std::size_t i = 0; i < column.weights.size(); ++i) {
          const std::uint8_t* p = picture.Pixel(column.first + static_cast<int>(i), row.first + static_cast<int>(j));
          // Widened before multiplying: two full weights make 1 << 32, which 32 bits cannot hold.
          const std::uint64_t w = static_cast<std::uint64_t>(row.weights[j]) * column.weights[i];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3];
          sum[3] += w * p[3];
        }
      }
      // No alpha means nothing to draw, and the colour division below would be by zero.
      if (sum[3] == 0) continue;
      const auto alpha = static_cast<unsigned>(std::min<std::uint64_t>((sum[3] + (1ull << 31)) >> 32, 255));
      // A faint sum can still round to alpha 0, which would leave the target as it was.
      if (alpha == 0) continue;
      std::uint8_t* out = target.Pixel(tx, ty);
      const auto colour = [&sum](int c) {
        return static_cast<unsigned>(std::min<std::uint64_t>((sum[c] + sum[3] / 2) / sum[3], 255));
      };
      out[0] = Over(colour(2), out[0], alpha);
      out[1] = Over(colour(1), out[1], alpha);
      out[2] = Over(colour(0), out[2], alpha);
    }
  }
}

void PrefetchPixels(const PixelView& target, const PixelRect& rect) {
  const PixelRect area = Intersect(rect, target.Bounds());
  if (area.Empty()) return;
  constexpr std::uintptr_t kLine = 64;
  for (int y = area.top; y < area.bottom; ++y) {
    const auto first = reinterpret_cast<std::uintptr_t>(target.Pixel(area.left, y)) & ~(kLine - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(target.Pixel(area.right - 1, y) + 3);
    for (std::uintptr_t line = first; line <= last; line += kLine)
      __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
  }
}

void FillPixels(const PixelView& target, const PixelRect& rect, Rgb colour) {
  const PixelRect area = Intersect(rect, target.Bounds());
  // Only the width needs a test; with crossed top and bottom edges the row loop doesn't run.
  const int count = area.right - area.left;
  if (count <= 0) return;
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint8_t* p = target.Pixel(area.left, y);
    for (int i = 0; i < count; ++i, p += 4) {
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
  }
}

}  // namespace zandor

namespace zandor {

// Blends a one-pixel frame without its four corners, so a 3 x 3 rectangle gets four pixels. The
// clip is tested for each pixel, so cutting the frame doesn't draw new edges along the cut.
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
  // In a rectangle one pixel high, top and bottom would be the same row and be blended twice,
  // doubling the tint.
  if (rect.right - rect.left < 3 || rect.bottom - rect.top < 3) return;
  for (int x = rect.left + 1; x < rect.right - 1; ++x) {
    blend(x, rect.top);
    blend(x, rect.bottom - 1);
  }
  // The sides leave out the first and last rows, so no pixel is blended by both loops.
  for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
    blend(rect.left, y);
    blend(rect.right - 1, y);
  }
}

}  // namespace zandor
