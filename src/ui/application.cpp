#include "ui/application.h"

#include <objbase.h>

#include <stdexcept>

#include "ui/form.h"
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
  // Forms go first: their windows are destroyed while COM and the timer
  // table are still there.
  DestroyForms();
  if (com_initialized_) ::CoUninitialize();
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  main_form_ = nullptr;
}

TTimer* TApplication::FindTimer(UINT_PTR id) const {
  const auto found = timers_.find(id);
  return found == timers_.end() ? nullptr : found->second;
}

void TApplication::Initialize() {
  if (com_initialized_) return;
  // S_FALSE (already initialised on this thread) still needs its uninitialise.
  com_initialized_ = SUCCEEDED(::CoInitialize(nullptr));
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  if (main_form_ == nullptr) main_form_ = form.get();
  forms_.push_back(std::move(form));
}

void TApplication::HandleException(const std::exception& error) {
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
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return exit_code_;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the request for the loop, which ends when control is back there.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace zandor::ui
