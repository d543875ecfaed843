#include "ui/form.h"

#include "ui/application.h"
#include "win/text.h"

namespace zandor::ui {

namespace {

POINT CentredOrigin(int width, int height) {
  return POINT{(::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

DWORD BorderIconStyles(TBorderIcons icons) {
  DWORD style = 0;
  if (icons & biSystemMenu) style |= WS_SYSMENU;
  if (icons & biMinimize) style |= WS_MINIMIZEBOX;
  if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
  return style;
}

}  // namespace

TForm::TForm() = default;

void TForm::CreateHandle() {
  const POINT origin = CentredOrigin(width_, height_);
  CreateWindowHandle(0, WindowClassName(), win::Wide936(caption_),
                     WS_POPUP | WS_CLIPCHILDREN | BorderIconStyles(BorderIcons), origin.x, origin.y, width_, height_,
                     nullptr);
  FormCreate();
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    Close();
    return 0;
  }
  return TWinControl::HandleMessage(message, wparam, lparam);
}

void TForm::Show() {
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  ::UpdateWindow(Handle());
}

void TForm::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

bool TForm::Visible() const { return Handle() != nullptr && ::IsWindowVisible(Handle()); }

void TForm::Close() {
  if (Application().MainForm() != this) {
    Hide();
    return;
  }
  // The loop hides the window when it ends.
  ::PostQuitMessage(Application().ExitCode());
}

void TForm::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  if (Handle() == nullptr) return;
  const POINT origin = CentredOrigin(width, height);
  ::SetWindowPos(Handle(), nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Handle() != nullptr) ::SetWindowTextW(Handle(), win::Wide936(caption).c_str());
}

}  // namespace zandor::ui
