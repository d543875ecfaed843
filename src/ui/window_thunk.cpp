#include "ui/window_thunk.h"

#include <utility>

#include "ui/application.h"
#include "ui/ui_lock.h"
#include "win/error.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kInstanceProperty[] = L"zandor.TWinControl";

}  // namespace

TWindowThunk* TWindowThunk::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TWindowThunk*>(::GetPropW(window, kInstanceProperty));
}

void TWindowThunk::RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  // A device context of its own per window: the screen copies (an
  // animation's, 15 a second) find it as they left it, with no state to set
  // up again each time. Only the back buffer's copies are drawn to it.
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.lpszClassName = name;
  if (!::RegisterClassExW(&wc)) win::ThrowLastError("RegisterClassEx");
}

void TWindowThunk::CreateWindowHandle(DWORD ex_style, const wchar_t* class_name, const std::wstring& caption,
                                      DWORD style, int x, int y, int width, int height, HWND parent) {
  RegisterWindowClass(class_name, &TWindowThunk::StaticWindowProc);
  HWND window = ::CreateWindowExW(ex_style, class_name, caption.c_str(), style, x, y, width, height, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), this);
  if (window == nullptr) win::ThrowLastError("CreateWindowEx");
}

void TWindowThunk::Forget() {
  ::RemovePropW(handle_, kInstanceProperty);
  ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
}

void TWindowThunk::DestroyWindowHandle() {
  if (handle_ == nullptr) return;
  Forget();
  ::DestroyWindow(std::exchange(handle_, nullptr));
}

LRESULT CALLBACK TWindowThunk::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A message sent from another thread comes while the loop waits, without
  // the UI lock.
  const UiLock::Hold hold(UiLock::kForMessage);
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TWindowThunk*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    ::SetPropW(window, kInstanceProperty, created);
  }
  auto* target = reinterpret_cast<TWindowThunk*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (target == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  LRESULT result = 0;
  // No exception may cross the system's frames: the application reports it.
  try {
    result = target->HandleMessage(message, wparam, lparam);
  } catch (...) {
    HandleCallbackException();
  }
  if (message == WM_NCDESTROY) {
    target->Forget();
    target->handle_ = nullptr;
  }
  return result;
}

}  // namespace zandor::ui
