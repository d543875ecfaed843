#include "ui/page_control.h"

#include <commctrl.h>

#include <exception>

#include "ui/application.h"
#include "win/error.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kInstanceProperty[] = L"zandor.TPageControl";

}  // namespace

TPageControl::~TPageControl() {
  pages_.clear();
  if (handle_ != nullptr) {
    ::RemovePropW(handle_, kInstanceProperty);
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tab_procedure_));
    ::DestroyWindow(handle_);
  }
}

void TPageControl::CreateHandle(HWND parent, int left, int top, int width, int height) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&classes);
  handle_ = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, left,
                              top, width, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (handle_ == nullptr) win::ThrowLastError("CreateWindowEx (tab control)");
  ::SetPropW(handle_, kInstanceProperty, this);
  tab_procedure_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TPageControl::StaticWindowProc)));
  WindowProc = [this](TMessage& message) { DefaultWindowProc(message); };
  Realign();
}

LRESULT CALLBACK TPageControl::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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
  page->Hide();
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

void TPageControl::Realign() {
  RECT area{};
  ::GetClientRect(handle_, &area);
  ::SendMessageW(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  display_ = PixelRect{area.left, area.top, area.right, area.bottom};
  for (const auto& page : pages_)
    page->SetBounds(display_.left, display_.top, display_.right - display_.left, display_.bottom - display_.top);
}

}  // namespace zandor::ui
