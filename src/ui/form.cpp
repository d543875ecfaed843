#include "ui/form.h"

#include "ui/application.h"
#include "win/error.h"
#include "win/text936.h"

namespace zandor::ui {

namespace {

void RegisterFormClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.lpszClassName = name;
  if (!::RegisterClassExW(&wc)) win::ThrowLastError("RegisterClassEx");
}

POINT CentredOrigin(int width, int height) {
  return POINT{(::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

}  // namespace

TForm::TForm() = default;

TForm::~TForm() {
  if (handle_ != nullptr) {
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    ::DestroyWindow(handle_);
  }
}

void TForm::CreateHandle() {
  const wchar_t* class_name = WindowClassName();
  RegisterFormClass(class_name, &TForm::StaticWindowProc);
  const POINT origin = CentredOrigin(width_, height_);
  // The instance travels in the creation parameter and is stored at
  // WM_NCCREATE, so every later message reaches HandleMessage.
  HWND window = ::CreateWindowExW(0, class_name, win::Wide936(caption_).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                                  origin.x, origin.y, width_, height_, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                  this);
  if (window == nullptr) win::ThrowLastError("CreateWindowEx");
  FormCreate();
}

LRESULT CALLBACK TForm::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  return form->HandleMessage(message, wparam, lparam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_NCDESTROY: {
      HWND window = handle_;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      return ::DefWindowProcW(handle_, message, wparam, lparam);
  }
}

void TForm::Show() {
  ::ShowWindow(handle_, SW_SHOWNORMAL);
  ::UpdateWindow(handle_);
}

void TForm::Hide() { ::ShowWindow(handle_, SW_HIDE); }

bool TForm::Visible() const { return handle_ != nullptr && ::IsWindowVisible(handle_); }

void TForm::Close() {
  Hide();
  // The main form's close ends the loop once control is back in it.
  if (Application().MainForm() == this) ::PostQuitMessage(Application().ExitCode());
}

void TForm::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  if (handle_ == nullptr) return;
  const POINT origin = CentredOrigin(width, height);
  ::SetWindowPos(handle_, nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (handle_ != nullptr) ::SetWindowTextW(handle_, win::Wide936(caption).c_str());
}

}  // namespace zandor::ui
