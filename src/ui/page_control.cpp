#include "ui/page_control.h"

#include <commctrl.h>

#include <exception>

#include "ui/application.h"
#include "ui/scale.h"
#include "ui/ui_lock.h"
#include "ui/win_control.h"
#include "win/error.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kInstanceProperty[] = L"zandor.TPageControl";

}  // namespace

TPageControl::~TPageControl() {
  pages_.clear();
  if (handle_ != nullptr) {
    ::RemovePropW(handle_, kInstanceProperty);
    UnregisterDpiChild(handle_);
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tab_procedure_));
    ::DestroyWindow(handle_);
  }
}

TPageControl* TPageControl::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TPageControl*>(::GetPropW(window, kInstanceProperty));
}

void TPageControl::CreateHandle(HWND parent, int left, int top, int width, int height) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&classes);
  design_ = PixelRect{left, top, left + width, top + height};
  const TWinControl* host = TWinControl::FromHandle(parent);
  dpi_ = host != nullptr ? host->Dpi() : kDesignDpi;
  const PixelRect r = ScaleRect(design_, dpi_);
  handle_ = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                              nullptr);
  if (handle_ == nullptr) win::ThrowLastError("CreateWindowEx (tab control)");
  ::SetPropW(handle_, kInstanceProperty, this);
  RegisterDpiChild(handle_);
  tab_procedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPageControl::StaticWindowProc)));
  WindowProc = [this](TMessage& message) { DefaultWindowProc(message); };
  Realign();
}

LRESULT CALLBACK TPageControl::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A message sent from another thread comes while the loop waits, without
  // the UI lock.
  UiLock::Hold hold;
  auto* control = static_cast<TPageControl*>(::GetPropW(window, kInstanceProperty));
  if (control == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  TMessage m{message, wparam, lparam, 0};
  // No exception may cross the system's frames: the application reports it.
  try {
    control->WindowProc(m);
  } catch (...) {
    HandleCallbackException();
  }
  return m.Result;
}

void TPageControl::DefaultWindowProc(TMessage& message) {
  message.Result = ::CallWindowProcW(tab_procedure_, handle_, message.Msg, message.WParam, message.LParam);
}

TSurface* TPageControl::AddPage() {
  auto page = std::make_unique<TSurface>();
  page->CreateHandle(handle_, display_.left, display_.top, display_.right - display_.left,
                     display_.bottom - display_.top);
  // TSurface makes its window visible, so the page is hidden here until SetActivePageIndex shows
  // it.
  page->Hide();
  page->SetDpi(dpi_);
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

void TPageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= PageCount()) return;
  active_ = index;
  // Show the new page before hiding the old, so nothing of the tab control
  // shows between them.
  pages_[index]->Show();
  for (int i = 0; i < PageCount(); ++i)
    if (i != index) pages_[i]->Hide();
}

void TPageControl::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_ || handle_ == nullptr) return;
  dpi_ = dpi;
  // Scaling from design_ each time keeps rounding from adding up over several changes.
  const PixelRect r = ScaleRect(design_, dpi_);
  ::SetWindowPos(handle_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (const auto& page : pages_) page->SetDpi(dpi_);
  Realign();
}

void TPageControl::Realign() {
  // TCM_ADJUSTRECT with FALSE turns a window rectangle into the display area inside it.
  RECT area{0, 0, design_.right - design_.left, design_.bottom - design_.top};
  ::SendMessageW(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // At 144 dpi an edge measured at 4 lands at 4 * 144 / 96 = 6.
  display_ = ScaleRect(PixelRect{area.left, area.top, area.right, area.bottom}, dpi_);
  for (const auto& page : pages_)
    page->SetBounds(display_.left, display_.top, display_.right - display_.left, display_.bottom - display_.top);
}

}  // namespace zandor::ui
