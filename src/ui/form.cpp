#include "ui/form.h"

#include "ui/animated_image.h"
#include "ui/application.h"
#include "ui/focus_navigation.h"
#include "ui/scale.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor::ui {

namespace {

// Centred on the screen, or over the owner when there is one.
POINT CentredOrigin(int width, int height, HWND owner = nullptr) {
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr) ::GetWindowRect(owner, &area);
  return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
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

int TForm::WindowDpi(HWND window) {
  // Windows 10 1607 and later know each monitor's; before, the system's
  // pixels per inch hold for every window of an aware process.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = get_dpi_for_window(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  const win::UniqueWindowDc screen(nullptr);
  if (!screen) return kDesignDpi;
  const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
  return dpi > 0 ? dpi : kDesignDpi;
}

void TForm::CreateHandle() {
  const POINT origin = CentredOrigin(width_, height_, Owner);
  CreateWindowHandle(0, WindowClassName(), win::Wide936(caption_),
                     WS_POPUP | WS_CLIPCHILDREN | BorderIconStyles(BorderIcons), origin.x, origin.y, width_, height_,
                     Owner);
  // The window is made at the layout's size; on a screen of more pixels per
  // inch it grows before anything is placed in it.
  const int dpi = WindowDpi(Handle());
  if (dpi != kDesignDpi) {
    SetDpi(dpi);
    SetSize(width_, height_);
  }
  FormCreate();
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    Close();
    return 0;
  }
  // As a dialog does: the focus a window of the form had when the form was
  // left comes back with it, instead of falling to the form itself.
  if (message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(Handle(), focus)) last_focus_ = focus;
  }
  if (message == WM_SETFOCUS && last_focus_ != nullptr && ::IsWindow(last_focus_) && ::IsChild(Handle(), last_focus_) &&
      ::IsWindowVisible(last_focus_)) {
    ::SetFocus(last_focus_);
    return 0;
  }
  if (message == WM_DPICHANGED) {
    // The system's rectangle keeps the window where the player dropped it;
    // then everything inside is laid out again at the new scale.
    const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
    SetDpi(LOWORD(wparam));
    ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    DpiChanged();
    return 0;
  }
  const LRESULT result = TWinControl::HandleMessage(message, wparam, lparam);
  // Animations stop while the window is minimised or hidden and go on when
  // it is back; WM_SHOWWINDOW comes before the change, so the state is looked
  // at again once the window is shown.
  if (message == WM_SIZE || message == WM_WINDOWPOSCHANGED) TAnimatedImage::WindowStateChanged(Handle());
  return result;
}

bool TForm::HandleDialogKey(UINT key) {
  if (key == VK_TAB) {
    SelectNext((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
    return true;
  }
  TControl* focused = FocusedControl();
  if ((key == VK_SPACE || key == VK_RETURN) && focused != nullptr && focused->Focused() && focused->CanFocus() &&
      ::GetAncestor(focused->Parent()->Handle(), GA_ROOT) == Handle()) {
    focused->Click();
    return true;
  }
  if (key == VK_SPACE) return false;  // typed into the box that has the focus
  return DialogKey(key);
}

void TForm::SelectNext(bool forward) { TFocus::SelectNext(*this, forward); }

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
  const int w = ScaleLength(width, Dpi());
  const int h = ScaleLength(height, Dpi());
  const POINT origin = CentredOrigin(w, h, Owner);
  ::SetWindowPos(Handle(), nullptr, origin.x, origin.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Handle() != nullptr) ::SetWindowTextW(Handle(), win::Wide936(caption).c_str());
}

}  // namespace zandor::ui
