// The clock of an animation: a thread of its own that sleeps until a frame
// is due, then takes the UI lock and calls Tick, which draws the frame and
// returns how long it stays. The sleep needs no round trip through the
// window system: under Wine a window timer costs the Wine server three
// requests a tick, the animation's 15 ticks a second as much CPU as all its
// drawing. Ticks run only while the UI thread waits (see ui_lock.h), so Tick
// may use the UI's objects as a timer's handler would, with one exception: a
// tick never sends a message to a window, or both threads block (the rule
// is stated and checked in ui_lock.h). A clock that is
// stopped waits on an event and costs nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

namespace zandor::ui {

class TFrameClock {
 public:
  // Tick returns the milliseconds to the next tick.
  explicit TFrameClock(std::function<unsigned()> tick);
  TFrameClock(const TFrameClock&) = delete;
  TFrameClock& operator=(const TFrameClock&) = delete;
  // No tick runs after it. Every call here takes the UI lock (the UI thread
  // holds it anyway).
  ~TFrameClock();

  // Ticks from now on, the first one delay_ms from now. A running clock
  // keeps its pace.
  void Start(unsigned delay_ms);
  void Stop();
  bool Running() const;

  // A tick that throws stops its clock; the error is reported on the UI
  // thread (the application's HandleException) when its loop next
  // dispatches: a message box of the clock's thread would lock out the UI
  // thread, which owns the window it would disable. TApplication passes the
  // notice on.
  static UINT FailureMessage();
  static void ReportFailures();

 private:
  struct State;
  // The clocks alive on the UI thread, for the report of a failed tick.
  static std::vector<State*>& LiveClocks();
  static DWORD WINAPI ThreadProc(void* state);
  static void Failed(State& state, const char* what) noexcept;
  // Shared with the thread, which may still be on its way out after this
  // object is gone.
  std::shared_ptr<State> state_;
};

}  // namespace zandor::ui
