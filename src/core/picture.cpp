/*
 * Copies pixel blocks between pictures and scales pictures with separable weights. Both copies
 * share one clipping walk and differ only in whether alpha goes along. ScaleTaps works out the
 * weights for one axis; ScalePicture applies them across into an intermediate buffer, then down,
 * and divides the alpha back out at the end.
 */
#include "core/picture.h"

#include <algorithm>

namespace zandor {

namespace {

// Visits the pixel pairs of a block copy: source (sx + i, sy + j) to
// destination (dx + i, dy + j), as far as both pictures reach.
template <typename Visit>
void ForEachPairInBlock(const Picture& source, const Picture& destination, int sx, int sy, int dx, int dy, int w, int h,
                        Visit visit) {
  // Both positions advance together even over skipped pixels, so clipping never shifts the
  // picture. With sx = -2 and dx = 0, source column 0 lands in destination column 2.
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
  // A size without area gives a 0 x 0 picture with no bytes, so Pixel must not be used on it.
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

namespace zandor {

std::vector<AxisTap> ScaleTaps(int from, int to) {
  constexpr std::uint32_t kOne = 1u << 16;
  std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(to, 0)));
  if (from <= 0 || to <= 0) return taps;
  for (int i = 0; i < to; ++i) {
    AxisTap& tap = taps[static_cast<std::size_t>(i)];
    if (to <= from) {
      // The source span [i * from / to, (i + 1) * from / to), in units of
      // 1 / to of a source pixel: each source pixel weighs what it covers.
      const long long begin = static_cast<long long>(i) * from;
      const long long end = begin + from;
      tap.first = static_cast<int>(begin / to);
      // The span is half-open, hence end - 1. For 4 to 2 pixels the first span ends at 4: 3 / 2 =
      // 1 is the last pixel covered, where 4 / 2 would add one of no weight.
      const int last = static_cast<int>((end - 1) / to);
      std::uint32_t given = 0;
      for (int s = tap.first; s <= last; ++s) {
        const long long covered =
            std::min(end, static_cast<long long>(s + 1) * to) - std::max(begin, static_cast<long long>(s) * to);
        // Scaling 5 pixels to 2, the first target pixel covers 2, 2 and 1 units of 5. The weights
        // round down to 26214, 26214 and 13107, and the 1 left over goes to the last.
        const auto weight = static_cast<std::uint32_t>(covered * kOne / from);
        tap.weights.push_back(weight);
        given += weight;
      }
      tap.weights.back() += kOne - given;  // what rounding left over
    } else {
      // The target pixel's centre in source pixels, between two centres.
      const long long centre = (2LL * i + 1) * from * kOne / (2LL * to) - kOne / 2;
      // Division rounds towards zero, so a centre before the first source centre needs its -1 set
      // by hand.
      const long long base = centre < 0 ? -1 : centre / kOne;
      const auto fraction = static_cast<std::uint32_t>(centre - base * kOne);
      const int left = static_cast<int>(std::clamp<long long>(base, 0, from - 1));
      const int right = static_cast<int>(std::clamp<long long>(base + 1, 0, from - 1));
      tap.first = left;
      // Beyond the outermost centres both neighbours clamp to the same edge pixel, which then
      // takes the whole weight.
      if (right == left) {
        tap.weights = {kOne};
      } else {
        tap.weights = {kOne - fraction, fraction};
      }
    }
  }
  return taps;
}

Picture ScalePicture(const Picture& source, int width, int height) {
  if (source.Empty() || width <= 0 || height <= 0) return Picture::Blank(std::max(width, 0), std::max(height, 0));
  // The same size is returned as it is, sparing the mixing.
  if (width == source.width && height == source.height) return source;
  const std::vector<AxisTap> across = ScaleTaps(source.width, width);
  const std::vector<AxisTap> down = ScaleTaps(source.height, height);
  // Rows first, premultiplied by alpha, in 16.16 fixed point.
  std::vector<std::uint64_t> rows(static_cast<std::size_t>(width) * source.height * 4);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const AxisTap& tap = across[static_cast<std::size_t>(x)];
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* p = source.Pixel(tap.first + static_cast<int>(k), y);
        const std::uint64_t w = tap.weights[k];
        // A sum here stays below 1 << 32, but the second pass multiplies by up to 1 << 16 again,
        // so 64 bits are needed.
        for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * p[3];
        sum[3] += w * p[3];
      }
      std::uint64_t* out = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int c = 0; c < 4; ++c) out[c] = sum[c];
    }
  }
  Picture result = Picture::Blank(width, height);
  for (int y = 0; y < height; ++y) {
    const AxisTap& tap = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint64_t* in = &rows[(static_cast<std::size_t>(tap.first + static_cast<int>(k)) * width + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * in[c];
      }
      std::uint8_t* p = result.Pixel(x, y);
      // sum[3] is alpha << 32; the colours are colour * alpha << 32.
      const std::uint64_t alpha = (sum[3] + (1ull << 31)) >> 32;
      p[3] = static_cast<std::uint8_t>(std::min<std::uint64_t>(alpha, 255));
      // Leaves the pixel transparent black, as Blank made it, and avoids dividing by zero.
      if (sum[3] == 0) continue;
      // Dividing by the summed alpha undoes the premultiplication. Red 200 at alpha 255 mixed
      // equally with a transparent pixel stays red 200, at alpha 128.
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::min<std::uint64_t>((sum[c] + sum[3] / 2) / sum[3], 255));
    }
  }
  return result;
}

}  // namespace zandor
