#include "ui/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/ui_lock.h"
#include "win/detached_threads.h"
#include "win/error.h"
#include "win/unique.h"

namespace zandor::ui {

namespace {

// Waits up to this long are slept; longer ones (and a stopped clock's) wait
// on the event, which Start, Stop and the destructor signal.
constexpr unsigned kSleepAtMost = 250;

// Milliseconds of the performance counter: a tick count's steps are 10 to 16
// ms on Windows, as long as a quarter of a frame.
double NowMs() {
  static const double per_ms = [] {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / per_ms;
}

}  // namespace

// Everything but the event is read and written under the UI lock.
struct TFrameClock::State {
  std::function<unsigned()> tick;
  bool running = false;
  bool ended = false;
  double due_ms = 0;
  win::UniqueHandle wake;
  DWORD ui_thread = 0;
  std::optional<std::string> failure;  // a tick's error, not reported yet
};

std::vector<TFrameClock::State*>& TFrameClock::LiveClocks() {
  static std::vector<State*> live;
  return live;
}

TFrameClock::TFrameClock(std::function<unsigned()> tick) : state_(std::make_shared<State>()) {
  state_->tick = std::move(tick);
  state_->ui_thread = ::GetCurrentThreadId();
  state_->wake.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!state_->wake) win::ThrowLastError("CreateEvent");
  UiLock::Hold hold;
  LiveClocks().push_back(state_.get());
  // The thread holds its own share of the state.
  auto* share = new std::shared_ptr<State>(state_);
  // Detached: it may be waiting for the lock its clock's owner holds when the
  // clock goes; the program's end waits for it (win/detached_threads.h).
  if (!win::StartDetachedThread(&TFrameClock::ThreadProc, share)) {
    delete share;
    LiveClocks().pop_back();
    win::ThrowLastError("CreateThread");
  }
}

TFrameClock::~TFrameClock() {
  UiLock::Hold hold;
  // The thread sees this at its next look, under the lock, and ends without
  // another tick. Nothing waits for it: it may be waiting for the lock this
  // thread holds.
  std::erase(LiveClocks(), state_.get());
  state_->ended = true;
  state_->running = false;
  state_->tick = nullptr;
  ::SetEvent(state_->wake.get());
}

void TFrameClock::Start(unsigned delay_ms) {
  UiLock::Hold hold;
  if (state_->running) return;
  state_->running = true;
  state_->due_ms = NowMs() + delay_ms;
  ::SetEvent(state_->wake.get());
}

void TFrameClock::Stop() {
  UiLock::Hold hold;
  state_->running = false;
}

bool TFrameClock::Running() const {
  UiLock::Hold hold;
  return state_->running;
}

UINT TFrameClock::FailureMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"zandor.frame-clock-failed");
  return message;
}

void TFrameClock::ReportFailures() {
  UiLock::Hold hold;
  // Taken first: a report's message box runs a loop, in which clocks may
  // come and go.
  std::vector<std::string> failures;
  for (State* state : LiveClocks()) {
    if (!state->failure) continue;
    failures.push_back(std::move(*state->failure));
    state->failure.reset();
  }
  for (const std::string& failure : failures) Application().HandleException(std::runtime_error(failure));
}

void TFrameClock::Failed(State& state, const char* what) noexcept {
  // A tick that failed once would fail again every time: the clock stops,
  // and the error is reported once.
  state.running = false;
  try {
    state.failure = what;
  } catch (...) {
    return;  // no memory even for the text: nothing is left to tell
  }
  ::PostThreadMessageW(state.ui_thread, FailureMessage(), 0, 0);
}

DWORD WINAPI TFrameClock::ThreadProc(void* share) {
  const std::shared_ptr<State> state = std::move(*static_cast<std::shared_ptr<State>*>(share));
  delete static_cast<std::shared_ptr<State>*>(share);
  for (;;) {
    DWORD wait = INFINITE;
    bool ticked = false;
    {
      UiLock::Hold hold;
      if (state->ended) break;
      if (state->running) {
        const double now = NowMs();
        // Within a millisecond of its time a frame is due: a sleep's steps
        // are whole milliseconds.
        if (now + 1 >= state->due_ms) {
          unsigned next = 0;
          try {
            // A tick never sends to a window (ui_lock.h).
            const UiLock::TickScope in_tick;
            next = state->tick();
          } catch (const std::exception& error) {
            Failed(*state, error.what());
          } catch (...) {
            Failed(*state, "unknown error");
          }
          // Frames are due at their own pace. A clock held up past the next
          // frame's time (the UI thread was busy, or the frame took longer
          // to draw than it stays, as on a slow machine at a large scale)
          // starts its pace again from the end of this tick: the UI thread
          // always has a frame's time between two ticks.
          state->due_ms += next;
          const double after = NowMs();
          if (state->due_ms < after) state->due_ms = after + next;
          ticked = true;
        }
        if (state->running && !state->ended)
          wait = static_cast<DWORD>(std::max(1.0, std::ceil(state->due_ms - NowMs())));
      }
    }
    if (ticked) {
      // On Windows the thread's batched drawing calls go out now. Wine does
      // nothing here; there the copy to the window sends the frame itself
      // (TPresenter::PresentNow).
      ::GdiFlush();
      continue;
    }
    if (wait <= kSleepAtMost) {
      ::Sleep(wait);
    } else {
      ::WaitForSingleObject(state->wake.get(), wait);
    }
  }
  return 0;
}

}  // namespace zandor::ui
