// The wizard is laid out for 96 pixels per inch; on a screen with more, every
// place, size and font is that layout at the window's own pixels per inch.
// These map a length or rectangle of the layout to the window's pixels.
#pragma once

#include "core/pixel_view.h"

namespace zandor::ui {

inline constexpr int kDesignDpi = 96;

// A length of the layout at dpi, rounded to the nearest pixel (halves away
// from zero, as MulDiv does).
constexpr int ScaleLength(int length, int dpi) {
  if (dpi == kDesignDpi) return length;
  const long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kDesignDpi / 2) / kDesignDpi
                                      : -((-scaled + kDesignDpi / 2) / kDesignDpi));
}

// A rectangle's edges are scaled, not its size, so rectangles that touch at
// 96 pixels per inch still touch.
constexpr PixelRect ScaleRect(const PixelRect& r, int dpi) {
  return PixelRect{ScaleLength(r.left, dpi), ScaleLength(r.top, dpi), ScaleLength(r.right, dpi),
                   ScaleLength(r.bottom, dpi)};
}

}  // namespace zandor::ui
