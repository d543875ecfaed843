#include "ui/timer.h"

#include <exception>
#include <unordered_map>

#include "ui/application.h"
#include "win/error.h"

namespace zandor::ui {

namespace {

// The running timers of the UI thread by their system id.
std::unordered_map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::unordered_map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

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
  RunningTimers().erase(id_);
  id_ = 0;
}

void TTimer::Restart() {
  Stop();
  if (!enabled_ || interval_ == 0) return;
  const UINT_PTR id = ::SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
  if (id == 0) win::ThrowLastError("SetTimer");
  id_ = id;
  RunningTimers()[id_] = this;
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = RunningTimers().find(id);
  if (found == RunningTimers().end() || !found->second->OnTimer) return;
  try {
    found->second->OnTimer(found->second);
  } catch (const std::exception& error) {
    Application().HandleException(error);
  }
}

}  // namespace zandor::ui
