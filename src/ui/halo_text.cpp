/*
 * Draws a caption twice on a private surface: first over a plain ground of the halo's colour, from
 * which the mask is made, then over a copy of the target's pixels blended with that mask. The
 * finished rectangle goes back in a single copy, so a failure before it leaves the target
 * untouched. Without a halo the text goes straight to the target.
 */
#include "ui/halo_text.h"

#include <cstring>
#include <string>

#include "core/halo.h"
#include "win/text.h"

namespace zandor::ui {

void InitBitmapInfo(BITMAPINFO& info, int width, int height, int bit_count) {
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bit_count);
  info.bmiHeader.biCompression = BI_RGB;
  // Counts no row padding, which is exact at 32 bits: 10 by 5 pixels give 200 bytes.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width * height * (bit_count / 8));
}

bool TDIBInfo::CreateSurface(HDC reference, int w, int h) {
  FreeSurface();
  if (w < 1 || h < 1) return false;
  win::UniqueMemoryDc dc(::CreateCompatibleDC(reference));
  if (!dc) return false;
  InitBitmapInfo(bitmap_info_, w, h, 32);
  void* bits = nullptr;
  win::UniqueGdiObject bitmap(::CreateDIBSection(dc.get(), &bitmap_info_, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return false;  // the owners delete what was made
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  old_bitmap_.emplace(dc_.get(), bitmap_.get());
  bits_ = static_cast<std::uint8_t*>(bits);
  // Rows are rounded up to whole 32-bit words; at this depth that is simply w * 4, 40 bytes for a
  // width of 10.
  stride_ = ((w * 32 + 31) & ~31) / 8;
  return true;
}

void TDIBInfo::FreeSurface() {
  // GDI does not delete a bitmap that is still selected into a context, so the selection has to be
  // undone first.
  old_bitmap_.reset();
  bitmap_.reset();
  dc_.reset();
  bits_ = nullptr;
  stride_ = 0;
}

namespace {

std::wstring WideText(const char* text, int length) {
  if (text == nullptr) return {};
  return win::Wide936(length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length)));
}

// DrawTextEx may write an ellipsis into its text with some formats: each
// drawing gets its own copy.
void DrawTextOn(HDC dc, std::wstring text, RECT rect, UINT format, DRAWTEXTPARAMS* params) {
  // Nothing to undo when a text cannot be drawn: the surface keeps what it has.
  ::DrawTextExW(dc, text.data(), static_cast<int>(text.size()), &rect, format, params);
}

}  // namespace

bool DrawHaloText(HDC target, HFONT font, const char* text, int length, RECT rect, UINT format, DRAWTEXTPARAMS* params,
                  const THaloStyle* style) {
  const std::wstring wide = WideText(text, length);
  if (style == nullptr || style->Passes < 1) {
    DrawTextOn(target, wide, rect, format, params);
    return true;
  }
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  TDIBInfo surface;
  if (!surface.CreateSurface(target, w, h)) return false;
  // Declared after the surface, so the font is deselected before the context it sits in is
  // deleted.
  win::DcSelection font_selection(surface.DC(), font);

  // Resolved once, so the ground painted below and the colour handed to the mask are the same even
  // for a system colour.
  const COLORREF halo_ref = ColorToRGB(style->Color);
  const Rgb halo{GetRValue(halo_ref), GetGValue(halo_ref), GetBValue(halo_ref)};
  const RECT whole{0, 0, w, h};
  win::UniqueGdiObject brush(::CreateSolidBrush(halo_ref));
  if (!brush || !::FillRect(surface.DC(), &whole, static_cast<HBRUSH>(brush.get()))) return false;
  ::SetTextColor(surface.DC(), ::GetTextColor(target));
  ::SetBkMode(surface.DC(), TRANSPARENT);
  DrawTextOn(surface.DC(), wide, whole, format, params);

  HaloMask mask(w, h);
  ::GdiFlush();  // the glyphs must be in the bits before they are read
  for (int pass = 0; pass < style->Passes; ++pass) mask.Pass(surface.Bits(), surface.Stride(), halo);

  // The target's pixels replace the plain ground and the first text, which only served to make the
  // mask.
  if (!::BitBlt(surface.DC(), 0, 0, w, h, target, rect.left, rect.top, SRCCOPY)) return false;
  ::GdiFlush();
  mask.Blend(surface.Bits(), surface.Stride(), style->Strength, halo);
  // The copy wiped the first glyphs; drawn again after the blend, they lie sharp on top of the
  // halo.
  DrawTextOn(surface.DC(), wide, whole, format, params);
  return ::BitBlt(target, rect.left, rect.top, w, h, surface.DC(), 0, 0, SRCCOPY) != FALSE;
}

}  // namespace zandor::ui
