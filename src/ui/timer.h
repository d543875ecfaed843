// A timer of the UI thread: while enabled, OnTimer runs every Interval
// milliseconds from the message loop. Like the forms' own timers, a new one
// is enabled with an interval of 1000 ms.
#pragma once

#include <windows.h>

#include "ui/events.h"

namespace zandor::ui {

class TTimer : public TObject {
 public:
  TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  unsigned Interval() const { return interval_; }
  // 0 stops the timer.
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

 private:
  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  void Restart();
  void Stop();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  UINT_PTR id_ = 0;
};

}  // namespace zandor::ui
