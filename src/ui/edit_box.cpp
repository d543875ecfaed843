#include "ui/edit_box.h"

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
    ::RemovePropW(handle_, kInstanceProperty);
    UnregisterDpiChild(handle_);
    ::DestroyWindow(handle_);
  }
}

TEdit* TEdit::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TEdit*>(::GetPropW(window, kInstanceProperty));
}

void TEdit::CreateHandle(HWND parent, int left, int top, int width, int height) {
  design_ = PixelRect{left, top, left + width, top + height};
  const TWinControl* host = TWinControl::FromHandle(parent);
  dpi_ = host != nullptr ? host->Dpi() : kDesignDpi;
  const PixelRect r = ScaleRect(design_, dpi_);
  handle_ =
      ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr) win::ThrowLastError("CreateWindowEx (edit box)");
  ::SetPropW(handle_, kInstanceProperty, this);
  RegisterDpiChild(handle_);
  // As long a folder as the system can name, not the old 260 characters.
  ::SendMessageW(handle_, EM_SETLIMITTEXT, 32767, 0);
}

std::string TEdit::Text() const {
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
  ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);  // the box no longer uses the old one
}

void TEdit::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_ || handle_ == nullptr) return;
  dpi_ = dpi;
  const PixelRect r = ScaleRect(design_, dpi_);
  ::SetWindowPos(handle_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyFont();
}

}  // namespace zandor::ui
