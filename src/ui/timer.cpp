#include "ui/timer.h"

#include <exception>

#include "ui/application.h"
#include "ui/ui_lock.h"
#include "win/error.h"

namespace zandor::ui {

TTimer::TTimer() { Restart(); }

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::Stop() {
  if (id_ == 0) return;
  ::KillTimer(nullptr, id_);  // fails only for a timer already gone
  Application().RemoveTimer(id_);
  id_ = 0;
}

void TTimer::Restart() {
  Stop();
  if (!enabled_ || interval_ == 0) return;
  const UINT_PTR id = ::SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
  if (id == 0) win::ThrowLastError("SetTimer");
  id_ = id;
  Application().AddTimer(id_, this);
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  UiLock::Hold hold;  // as in the window procedures
  TTimer* timer = Application().FindTimer(id);
  if (timer == nullptr || !timer->OnTimer) return;
  try {
    timer->OnTimer(timer);
  } catch (...) {
    // A timer that failed once would fail again on every tick: it stops
    // (if the handler left it there), and the error is reported once.
    if (TTimer* failed = Application().FindTimer(id)) failed->SetEnabled(false);
    HandleCallbackException();
  }
}

}  // namespace zandor::ui
