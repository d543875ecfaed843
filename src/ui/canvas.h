// A control's drawing surface for one paint: the parent's off-screen buffer,
// with (0, 0) at the control's top-left corner and everything clipped to the
// control's bounds and to the area being painted. Text goes through GDI;
// pictures are blended by our own code, so their alpha is exact.
#pragma once

#include <windows.h>

#include <string_view>

#include "core/picture.h"
#include "core/pixel_view.h"
#include "ui/graphics.h"
#include "win/dib_buffer.h"
#include "win/unique.h"

namespace zandor::ui {

class TCanvas {
 public:
  // bounds: the control's rectangle in the buffer; clip: the part to paint;
  // dpi: the pixels per inch of the window (fonts are given for 96 and drawn
  // at this scale).
  TCanvas(win::DibBuffer& buffer, const PixelRect& bounds, const PixelRect& clip, int dpi = 96);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  // The device context, its font and text colour set from Font().
  HDC Handle();
  HFONT FontHandle();

  // The font text is drawn in, its height as laid out at 96 pixels per inch;
  // change it freely, it takes effect at the next text operation. Starts as
  // the framework's default font.
  TFont& Font() { return font_; }
  TBrushStyle BrushStyle = bsSolid;
  TColor BrushColor = clWhite;

  SIZE TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }

  // One line, top-left corner at (x, y); behind it the brush, unless clear.
  void TextOut(int x, int y, std::string_view text);
  void DrawText(std::string_view text, RECT rect, UINT format);

  // Draws the picture at its own size with per-pixel alpha.
  void Draw(int x, int y, const Picture& picture);
  // Draws the picture stretched over a width x height rectangle at (x, y)
  // (bilinear), for a picture that has no art at the window's scale.
  void StretchDraw(int x, int y, int width, int height, const Picture& picture);
  int Dpi() const { return dpi_; }
  void FillRect(const RECT& rect, TColor colour);
  // A one-pixel 3D frame on the inside of rect: top and left edges in
  // top_left, right and bottom edges (with both far corners) in bottom_right.
  void Frame3D(const RECT& rect, TColor top_left, TColor bottom_right);
  // The keyboard focus in the skin's style: a soft light outline with
  // rounded corners on the inside of rect.
  void FocusOutline(const RECT& rect);

 private:
  // The buffer's device context with the canvas's clip and origin, set up
  // at the first call (the destructor puts the context back as it was).
  HDC Dc();
  void ApplyFont();
  void ApplyBrush();

  win::DibBuffer& buffer_;
  PixelRect bounds_;
  PixelRect clip_;
  int dpi_ = 96;
  int saved_state_ = 0;
  TFont font_;
  TFont applied_font_;
  win::UniqueGdiObject font_handle_;
};

}  // namespace zandor::ui
