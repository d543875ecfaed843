// A long task's progress on its window's taskbar button, so a minimised
// window still shows how far it has got. The shell takes the calls only once
// it has made the button and said so with the registered message
// "TaskbarButtonCreated" (again after the shell restarts); an elevated
// window must let that message in from the shell, which runs with less
// rights. Until then the state is kept and put on the button when it comes.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <functional>

#include "win/unique.h"

namespace zandor::ui {

class TTaskbarProgress {
 public:
  // What the class asks of the system; a test gives its own.
  struct System {
    // Lets `message` reach `window` from processes of lower rights
    // (ChangeWindowMessageFilterEx with MSGFLT_ALLOW); false when refused.
    std::function<bool(HWND window, UINT message)> allow_message;
    // The shell's taskbar list, initialised; null when there is none.
    std::function<win::ComPtr<ITaskbarList3>()> make_list;
  };
  // The real ones. COM must be initialised on the calling thread.
  static System Shell();

  explicit TTaskbarProgress(System system = Shell()) : system_(std::move(system)) {}

  // The registered message the shell sends once a window's button exists.
  static UINT ButtonCreatedMessage();

  // The window whose button shows the progress; lets the shell's message in.
  void Attach(HWND window);
  // The window's messages pass here first: true for the shell's message,
  // after which the button shows the state kept.
  bool HandleMessage(UINT message);

  void ShowPercent(int percent);  // a bar, so far filled
  void ShowBusy();                // moving, with no figure to show
  void ShowPaused();              // held, the bar as it was (yellow)
  void ShowFailed();              // stopped by a fault, the bar as it was (red)
  void Clear();                   // no progress on the button

 private:
  void Put(TBPFLAG state, int percent);

  System system_;
  HWND window_ = nullptr;
  win::ComPtr<ITaskbarList3> list_;
  TBPFLAG state_ = TBPF_NOPROGRESS;
  int percent_ = 0;
};

}  // namespace zandor::ui
