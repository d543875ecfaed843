// Text with a soft halo of a chosen colour behind its glyphs, so a caption
// stays legible over a busy picture. The halo is computed on a private 32-bit
// surface (TDIBInfo) with a byte mask and integer arithmetic (core/halo.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "ui/graphics.h"
#include "win/unique.h"

namespace zandor::ui {

struct THaloStyle {
  TColor Color = clWhite;     // a system colour is resolved when used
  std::int8_t Passes = 0;     // mark-and-blur passes; below 1: no halo
  std::int32_t Strength = 0;  // halo opacity on a 0-256 scale
};

// Clears all 44 bytes, then: header size 40, the width, the (positive, so
// bottom-up) height, one plane, the bit count, BI_RGB and the image size.
void InitBitmapInfo(BITMAPINFO& info, int width, int height, int bit_count);

// The off-screen surface of one halo drawing: a bottom-up 32-bit DIB section
// selected into a memory device context, so memory row 0 is the bottom row.
class TDIBInfo {
 public:
  TDIBInfo() = default;
  TDIBInfo(const TDIBInfo&) = delete;
  TDIBInfo& operator=(const TDIBInfo&) = delete;
  ~TDIBInfo() { FreeSurface(); }

  // False (and nothing held) when w or h is below 1 or the system cannot
  // make the device context or the bitmap.
  bool CreateSurface(HDC reference, int w, int h);
  // Puts the previous bitmap back, then deletes the bitmap and the context.
  void FreeSurface();

  HDC DC() const { return dc_.get(); }
  std::uint8_t* Bits() const { return bits_; }
  int Stride() const { return stride_; }
  std::uint8_t* RowPointer(int i) const { return bits_ + static_cast<std::ptrdiff_t>(i) * stride_; }
  const BITMAPINFO& BitmapInfo() const { return bitmap_info_; }

 private:
  win::UniqueMemoryDc dc_;
  win::UniqueGdiObject bitmap_;
  std::optional<win::DcSelection> old_bitmap_;  // declared last: put back first
  std::uint8_t* bits_ = nullptr;
  int stride_ = 0;
  BITMAPINFO bitmap_info_{};
};

// Draws text (code page 936; length -1: up to its NUL) into rect of the
// target with DrawTextEx's format and parameters, in the target's text colour.
// With a style of at least one pass, the glyphs get a halo of the style's
// colour that never reaches outside rect; without one, the text is drawn
// directly in the target's own font. Returns false, drawing nothing, when no
// off-screen surface can be made (an empty rect, no graphics resources).
bool DrawHaloText(HDC target, HFONT font, const char* text, int length, RECT rect, UINT format, DRAWTEXTPARAMS* params,
                  const THaloStyle* style);

}  // namespace zandor::ui
