#include "ui/canvas.h"

#include "ui/scale.h"
#include "win/error.h"
#include "win/text.h"

namespace zandor::ui {

TCanvas::TCanvas(win::DibBuffer& buffer, const PixelRect& bounds, const PixelRect& clip, int dpi)
    : buffer_(buffer),
      bounds_(bounds),
      clip_(Intersect(Intersect(bounds, clip), PixelRect{0, 0, buffer.width(), buffer.height()})),
      dpi_(dpi) {}

TCanvas::~TCanvas() {
  // Puts back the clip, origin and the font selection before the font goes.
  if (saved_state_ != 0) ::RestoreDC(buffer_.dc(), saved_state_);
}

HDC TCanvas::Dc() {
  HDC dc = buffer_.dc();
  if (saved_state_ != 0) return dc;
  // Pictures and fills are written to the pixels by our own code, clipped by
  // clip_: the device context's clip and origin are set up only for what GDI
  // draws (text), and a paint of pictures alone makes no GDI call. Under Wine
  // each font selection of a restore costs the X driver a look for its
  // settings.
  saved_state_ = ::SaveDC(dc);
  if (saved_state_ == 0) win::ThrowLastError("SaveDC");
  // The clip is set in device coordinates before the origin moves.
  ::SelectClipRgn(dc, nullptr);
  const bool ready = ::IntersectClipRect(dc, clip_.left, clip_.top, clip_.right, clip_.bottom) != ERROR &&
                     ::SetViewportOrgEx(dc, bounds_.left, bounds_.top, nullptr);
  if (!ready) {
    const DWORD error = ::GetLastError();
    ::RestoreDC(dc, saved_state_);
    saved_state_ = 0;
    throw win::Win32Error("setting up a control's canvas", error);
  }
  return dc;
}

HDC TCanvas::Handle() {
  ApplyFont();
  return buffer_.dc();
}

HFONT TCanvas::FontHandle() {
  ApplyFont();
  return static_cast<HFONT>(font_handle_.get());
}

void TCanvas::ApplyFont() {
  HDC dc = Dc();
  if (!font_handle_ || !(font_ == applied_font_)) {
    TFont scaled = font_;
    scaled.Height = ScaleLength(font_.Height, dpi_);
    win::UniqueGdiObject handle = CreateFontHandle(scaled);
    if (::SelectObject(dc, handle.get()) == nullptr) win::ThrowLastError("SelectObject font");
    font_handle_ = std::move(handle);  // the old one is no longer selected
    applied_font_ = font_;
  }
  ::SetTextColor(dc, ColorToRGB(font_.Color));
}

void TCanvas::ApplyBrush() {
  HDC dc = Dc();
  if (BrushStyle == bsClear) {
    ::SetBkMode(dc, TRANSPARENT);
  } else {
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ColorToRGB(BrushColor));
  }
}

SIZE TCanvas::TextExtent(std::string_view text) {
  ApplyFont();
  const std::wstring wide = win::Wide936(text);
  SIZE size{0, 0};
  if (!::GetTextExtentPoint32W(buffer_.dc(), wide.c_str(), static_cast<int>(wide.size()), &size))
    win::ThrowLastError("GetTextExtentPoint32");
  return size;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  ApplyFont();
  ApplyBrush();
  const std::wstring wide = win::Wide936(text);
  // A text that cannot be drawn leaves the paint as it is: nothing to undo.
  ::ExtTextOutW(buffer_.dc(), x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
}

void TCanvas::DrawText(std::string_view text, RECT rect, UINT format) {
  ApplyFont();
  ApplyBrush();
  std::wstring wide = win::Wide936(text);
  ::DrawTextW(buffer_.dc(), wide.data(), static_cast<int>(wide.size()), &rect, format);  // as TextOut
}

void TCanvas::Draw(int x, int y, const Picture& picture) {
  if (picture.Empty()) return;
  BlendPicture(buffer_.Pixels(), picture, bounds_.left + x, bounds_.top + y, clip_);
}

void TCanvas::StretchDraw(int x, int y, int width, int height, const Picture& picture) {
  if (picture.Empty()) return;
  StretchBlendPicture(buffer_.Pixels(), picture,
                      PixelRect{bounds_.left + x, bounds_.top + y, bounds_.left + x + width, bounds_.top + y + height},
                      clip_);
}

void TCanvas::FillRect(const RECT& rect, TColor colour) {
  const PixelRect area{bounds_.left + rect.left, bounds_.top + rect.top, bounds_.left + rect.right,
                       bounds_.top + rect.bottom};
  FillPixels(buffer_.Pixels(), Intersect(area, clip_), ColorToRgb(colour));
}

void TCanvas::Frame3D(const RECT& rect, TColor top_left, TColor bottom_right) {
  const LONG right = rect.right - 1;
  const LONG bottom = rect.bottom - 1;
  FillRect(RECT{rect.left, rect.top, rect.left + 1, bottom}, top_left);
  FillRect(RECT{rect.left, rect.top, right, rect.top + 1}, top_left);
  FillRect(RECT{right, rect.top, right + 1, bottom + 1}, bottom_right);
  FillRect(RECT{rect.left, bottom, right + 1, bottom + 1}, bottom_right);
}

void TCanvas::FocusOutline(const RECT& rect) {
  const PixelRect area{bounds_.left + rect.left, bounds_.top + rect.top, bounds_.left + rect.right,
                       bounds_.top + rect.bottom};
  OutlinePixels(buffer_.Pixels(), area, Rgb{255, 255, 255}, 210, clip_);
}

}  // namespace zandor::ui
