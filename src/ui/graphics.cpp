/*
 * Turns the controls' colour and font descriptions into what GDI takes: a TColor into plain RGB, a
 * TFont into a font handle that the caller owns.
 */
#include "ui/graphics.h"

#include <algorithm>

#include "win/error.h"
#include "win/text.h"

namespace zandor::ui {

COLORREF ColorToRGB(TColor colour) {
  // Only the low byte is the index: clBtnFace, 0x8000000F, asks for GetSysColor(15).
  if (colour & 0x80000000) return ::GetSysColor(static_cast<int>(colour & 0xFF));
  return colour & 0xFFFFFF;
}

Rgb ColorToRgb(TColor colour) {
  const COLORREF c = ColorToRGB(colour);
  return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Heights are the layout's, at 96 pixels per inch; the canvas scales them to
// the window's.
int TFont::Size() const { return -::MulDiv(Height, 72, 96); }

// Negative, so GDI takes it as the characters' own height: 9 points give -12, the default Height.
void TFont::SetSize(int points) { Height = -::MulDiv(points, 96, 72); }

win::UniqueGdiObject CreateFontHandle(const TFont& font) {
  LOGFONTW lf{};
  lf.lfHeight = font.Height;
  lf.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = (font.Style & fsStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = font.Charset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  const std::wstring face = win::Wide936(font.Name);
  // A longer name is cut to 31 characters; the zeroed structure supplies the closing NUL.
  std::copy_n(face.c_str(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  win::UniqueGdiObject handle(::CreateFontIndirectW(&lf));
  if (!handle) win::ThrowLastError("CreateFontIndirect");
  return handle;
}

}  // namespace zandor::ui
