#include "ui/edit_box.h"

#include <vector>

#include "win/error.h"
#include "win/text.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kInstanceProperty[] = L"zandor.TEdit";

}  // namespace

TEdit::~TEdit() {
  if (handle_ != nullptr) {
    ::RemovePropW(handle_, kInstanceProperty);
    ::DestroyWindow(handle_);
  }
}

TEdit* TEdit::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TEdit*>(::GetPropW(window, kInstanceProperty));
}

void TEdit::CreateHandle(HWND parent, int left, int top, int width, int height) {
  handle_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, left, top,
                              width, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr) win::ThrowLastError("CreateWindowEx (edit box)");
  ::SetPropW(handle_, kInstanceProperty, this);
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
  font_ = CreateFontHandle(font);
  ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

}  // namespace zandor::ui
