#include "ui/edit_box.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "ui/scale.h"
#include "ui/win_control.h"
#include "win/error.h"
#include "win/text.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kInstanceProperty[] = L"zandor.TEdit";

}  // namespace

TEdit::~TEdit() {
  if (handle_ != nullptr) {
    if (skinned_) ::RemoveWindowSubclass(handle_, SkinProc, 1);
    ::RemovePropW(handle_, kInstanceProperty);
    UnregisterDpiChild(handle_);
    ::DestroyWindow(handle_);
  }
}

TEdit* TEdit::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TEdit*>(::GetPropW(window, kInstanceProperty));
}

void TEdit::CreateHandle(HWND parent, int left, int top, int width, int height, bool bordered) {
  design_ = PixelRect{left, top, left + width, top + height};
  const TWinControl* host = TWinControl::FromHandle(parent);
  dpi_ = host != nullptr ? host->Dpi() : kDesignDpi;
  const PixelRect r = ScaleRect(design_, dpi_);
  handle_ = ::CreateWindowExW(
      0, L"EDIT", L"", WS_CHILD | (bordered ? WS_BORDER : 0) | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, r.left, r.top,
      r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr) win::ThrowLastError("CreateWindowEx (edit box)");
  ::SetPropW(handle_, kInstanceProperty, this);
  RegisterDpiChild(handle_);
  // As long a folder as the system can name, not the old 260 characters.
  ::SendMessageW(handle_, EM_SETLIMITTEXT, 32767, 0);
}

std::string TEdit::Text() const {
  // One element more than the length, for the terminating null: "abc" takes 4, and GetWindowTextW
  // then returns 3, so the null stays out of the result.
  std::vector<wchar_t> text(static_cast<std::size_t>(::GetWindowTextLengthW(handle_)) + 1);
  const int length = ::GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()));
  return win::Narrow(std::wstring_view(text.data(), static_cast<std::size_t>(length)));
}

void TEdit::SetText(const std::string& text) {
  if (!::SetWindowTextW(handle_, win::Wide(text).c_str())) win::ThrowLastError("SetWindowText (edit box)");
}

bool TEdit::Visible() const { return ::IsWindowVisible(handle_) != FALSE; }

void TEdit::SetVisible(bool visible) { ::ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }

void TEdit::SetFont(const TFont& font) {
  font_description_ = font;
  has_font_ = true;
  ApplyFont();
}

void TEdit::ApplyFont() {
  if (!has_font_) return;
  TFont scaled = font_description_;
  scaled.Height = ScaleLength(scaled.Height, dpi_);
  win::UniqueGdiObject font = CreateFontHandle(scaled);
  {
    const win::UniqueWindowDc dc(handle_);
    win::DcSelection selection(dc.get(), font.get());
    TEXTMETRICW metrics{};
    line_height_ = ::GetTextMetricsW(dc.get(), &metrics) ? metrics.tmHeight : -scaled.Height;
  }
  ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);  // the box no longer uses the old one
  // The client area follows the font's height.
  if (skinned_)
    ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TEdit::SetSkin(const Skin& skin) {
  skin_ = skin;
  ground_brush_ = win::UniqueGdiObject(::CreateSolidBrush(ColorToRGB(skin.ground)));
  if (!skinned_) {
    skinned_ = true;
    ::SetWindowLongPtrW(handle_, GWL_STYLE, ::GetWindowLongPtrW(handle_, GWL_STYLE) & ~WS_BORDER);
    ::SetWindowSubclass(handle_, SkinProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::InvalidateRect(handle_, nullptr, TRUE);
}

HBRUSH TEdit::Colour(HDC dc) const {
  ::SetTextColor(dc, ColorToRGB(skin_.text));
  ::SetBkColor(dc, ColorToRGB(skin_.ground));
  return static_cast<HBRUSH>(ground_brush_.get());
}

RECT TEdit::Insets() const {
  RECT window{};
  ::GetWindowRect(handle_, &window);
  return Insets(window.bottom - window.top);
}

RECT TEdit::Insets(int height) const {
  const int rim = std::max(1, ScaleLength(1, dpi_));
  const int side = rim + ScaleLength(6, dpi_);
  // The text's line in the middle of the box; an odd pixel goes below.
  const int top = std::max(rim, (height - line_height_) / 2);
  const int bottom = std::max(rim, height - line_height_ - top);
  return RECT{side, top, side, bottom};
}

LRESULT CALLBACK TEdit::SkinProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  const auto* edit = reinterpret_cast<const TEdit*>(self);
  switch (message) {
    case WM_NCCALCSIZE: {
      RECT& r = wparam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : *reinterpret_cast<RECT*>(lparam);
      const RECT inset = edit->Insets(r.bottom - r.top);
      r.left += inset.left;
      r.top += inset.top;
      r.right = std::max(r.left, r.right - inset.right);
      r.bottom = std::max(r.top, r.bottom - inset.bottom);
      return 0;
    }
    case WM_NCPAINT:
      edit->PaintFrame();
      return 0;
    default:
      return ::DefSubclassProc(window, message, wparam, lparam);
  }
}

void TEdit::PaintFrame() const {
  struct WindowDc {
    HWND window;
    HDC dc;
    ~WindowDc() { ::ReleaseDC(window, dc); }
    HDC get() const { return dc; }
  } dc{handle_, ::GetWindowDC(handle_)};
  if (dc.dc == nullptr) return;
  RECT window{};
  ::GetWindowRect(handle_, &window);
  const RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
  const RECT inset = Insets();
  // The client area paints itself: only the frame around it here.
  ::ExcludeClipRect(dc.get(), inset.left, inset.top, whole.right - inset.right, whole.bottom - inset.bottom);
  ::FillRect(dc.get(), &whole, static_cast<HBRUSH>(ground_brush_.get()));
  const int rim = std::max(1, ScaleLength(1, dpi_));
  const win::UniqueGdiObject rim_brush(::CreateSolidBrush(ColorToRGB(skin_.rim)));
  const HBRUSH brush = static_cast<HBRUSH>(rim_brush.get());
  const RECT edges[] = {{0, 0, whole.right, rim},
                        {0, whole.bottom - rim, whole.right, whole.bottom},
                        {0, 0, rim, whole.bottom},
                        {whole.right - rim, 0, whole.right, whole.bottom}};
  for (const RECT& edge : edges) ::FillRect(dc.get(), &edge, brush);
}

void TEdit::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_ || handle_ == nullptr) return;
  dpi_ = dpi;
  const PixelRect r = ScaleRect(design_, dpi_);
  ::SetWindowPos(handle_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyFont();
}

}  // namespace zandor::ui
