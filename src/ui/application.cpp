#include "ui/application.h"

#include <objbase.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/log_line.h"
#include "ui/form.h"
#include "ui/frame_clock.h"
#include "ui/ui_lock.h"
#include "ui/win_control.h"
#include "win/message_box.h"
#include "win/text.h"

namespace zandor::ui {

TApplication& Application() {
  static TApplication application;
  return application;
}

void HandleCallbackException() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& error) {
      Application().HandleException(error);
    } catch (...) {
      Application().HandleException(std::runtime_error("unknown error"));
    }
  } catch (...) {
    // The report itself failed (no memory for a message box): nothing is left
    // to tell, and the system's frames must not see it.
  }
}

TApplication::~TApplication() {
  // Forms go first: their windows are destroyed while COM is still there.
  DestroyForms();
  if (handle_ != nullptr) ::DestroyWindow(handle_);
  if (com_initialized_) ::CoUninitialize();
  if (holds_ui_ && UiLock::Held()) UiLock::Release();
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  main_form_ = nullptr;
}

void TApplication::Initialize() {
  if (!holds_ui_) {
    // The thread that initialises the application is the UI thread: it
    // holds the UI from now on, letting go only while it waits.
    UiLock::Acquire();
    holds_ui_ = true;
  }
  if (com_initialized_) return;
  // S_FALSE (already initialised on this thread) still needs its uninitialise.
  com_initialized_ = SUCCEEDED(::CoInitialize(nullptr));
}

HWND TApplication::Handle() {
  if (handle_ != nullptr) return handle_;
  const wchar_t* class_name = L"TApplication";
  WNDCLASSEXW wc{};
  if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), class_name, &wc)) {
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    wc.lpszClassName = class_name;
    ::RegisterClassExW(&wc);  // a failure shows as no window below
  }
  handle_ = ::CreateWindowExW(0, class_name, win::Wide936(Title).c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  return handle_;  // null when it cannot be made: the boxes are then unowned
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, UINT flags) {
  return win::ShowMessageBox(Handle(), win::Utf8From936(text), win::Utf8From936(caption), flags);
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  if (main_form_ == nullptr) main_form_ = form.get();
  forms_.push_back(std::move(form));
}

void TApplication::HandleException(const std::exception& error) {
  // One report at a time: an error raised while a report's box is open (its
  // modal loop runs handlers and paints) is written down, not stacked on it.
  if (reporting_) {
    LogLine(std::string("while an error was reported: ") + error.what());
    return;
  }
  reporting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{reporting_};
  if (OnException) {
    OnException(error);
    return;
  }
  HWND owner = main_form_ != nullptr ? main_form_->Handle() : nullptr;
  win::ShowMessageBox(owner, error.what(), win::Utf8From936(Title), MB_OK | MB_ICONSTOP);
}

int TApplication::Run() {
  if (main_form_ != nullptr && ShowMainForm) main_form_->Show();
  MSG msg;
  for (;;) {
    BOOL got;
    {
      // The UI is free for other threads (an animation's clock) only while
      // this one waits.
      UiLock::LetGo wait;
      got = ::GetMessageW(&msg, nullptr, 0, 0);
    }
    if (got == 0 || got == -1) break;
    Dispatch(msg);
  }
  // The main form was closed: it goes out of sight now, while the process
  // still finishes what it must.
  if (main_form_ != nullptr && main_form_->Handle() != nullptr) main_form_->Hide();
  return exit_code_;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
}

void TApplication::RunModal(TForm& form, const bool& done) {
  TForm* const outer = modal_;
  modal_ = &form;
  MSG msg;
  while (!done) {
    BOOL got;
    {
      UiLock::LetGo wait;
      got = ::GetMessageW(&msg, nullptr, 0, 0);
    }
    if (got == -1) break;
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
  modal_ = outer;
}

void TApplication::Dispatch(const MSG& msg) const {
  if (msg.hwnd == nullptr && msg.message == TFrameClock::FailureMessage()) {
    TFrameClock::ReportFailures();
    return;
  }
  if (IsDialogKey(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

bool TApplication::IsDialogKey(const MSG& msg) const {
  // Without a focused window the keys go to the active window as system keys;
  // with Alt held they are the system's own.
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  constexpr LPARAM kRepeat = LPARAM{1} << 30;
  if (msg.message != WM_KEYDOWN && !(msg.message == WM_SYSKEYDOWN && (msg.lParam & kAltDown) == 0)) return false;
  const WPARAM key = msg.wParam;
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB && key != VK_SPACE) return false;
  if (msg.hwnd == nullptr) return false;
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  std::vector<TForm*> forms;
  if (modal_ != nullptr) forms.push_back(modal_);
  for (const auto& form : forms_) forms.push_back(form.get());
  for (TForm* form : forms) {
    if (form->Handle() != root) continue;
    // A key held down presses a button once, not again with every repeat;
    // Tab held down goes on moving.
    if ((msg.lParam & kRepeat) != 0 && key != VK_TAB) {
      const TControl* focused = TWinControl::FocusedControl();
      return key != VK_SPACE || (focused != nullptr && focused->Focused());
    }
    return form->HandleDialogKey(static_cast<UINT>(key));
  }
  return false;
}

}  // namespace zandor::ui
