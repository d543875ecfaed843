#include "ui/taskbar_progress.h"

#include <algorithm>

namespace zandor::ui {

TTaskbarProgress::System TTaskbarProgress::Shell() {
  System system;
  system.allow_message = [](HWND window, UINT message) {
    // Looked up, so a system without it (before Windows 7) only loses the
    // button's progress when elevated.
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    const auto filter = reinterpret_cast<Filter>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    return filter != nullptr && filter(window, message, MSGFLT_ALLOW, nullptr) != FALSE;
  };
  system.make_list = [] {
    win::ComPtr<ITaskbarList3> list;
    if (FAILED(
            ::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, list.put_void())) ||
        FAILED(list->HrInit()))
      list.reset();
    return list;
  };
  return system;
}

UINT TTaskbarProgress::ButtonCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TTaskbarProgress::Attach(HWND window) {
  window_ = window;
  // Refused, the button shows no progress when the window runs elevated;
  // nothing else depends on it.
  system_.allow_message(window, ButtonCreatedMessage());
}

bool TTaskbarProgress::HandleMessage(UINT message) {
  if (message != ButtonCreatedMessage() || window_ == nullptr) return false;
  // A new button (the shell may have started again): a new list, told all.
  list_ = system_.make_list();
  if (list_) {
    list_->SetProgressState(window_, state_);
    if (state_ != TBPF_NOPROGRESS && state_ != TBPF_INDETERMINATE)
      list_->SetProgressValue(window_, static_cast<ULONGLONG>(percent_), 100);
  }
  return true;
}

void TTaskbarProgress::ShowPercent(int percent) { Put(TBPF_NORMAL, percent); }
void TTaskbarProgress::ShowBusy() { Put(TBPF_INDETERMINATE, percent_); }
void TTaskbarProgress::ShowPaused() { Put(TBPF_PAUSED, percent_); }
void TTaskbarProgress::ShowFailed() { Put(TBPF_ERROR, percent_); }
void TTaskbarProgress::Clear() { Put(TBPF_NOPROGRESS, 0); }

void TTaskbarProgress::Put(TBPFLAG state, int percent) {
  percent = std::clamp(percent, 0, 100);
  const bool state_changed = state != state_;
  const bool value_changed = percent != percent_;
  state_ = state;
  percent_ = percent;
  // Each call goes to the shell: only what changed. What the shell does
  // not take changes nothing of the install.
  if (!list_) return;
  if (state_changed) list_->SetProgressState(window_, state_);
  if ((value_changed || state_changed) && state_ != TBPF_NOPROGRESS && state_ != TBPF_INDETERMINATE)
    list_->SetProgressValue(window_, static_cast<ULONGLONG>(percent_), 100);
}

}  // namespace zandor::ui
