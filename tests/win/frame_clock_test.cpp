// The animations' clock: its ticks come on a thread of its own, holding the
// UI lock, only while the UI thread waits (never beside the UI thread's own
// work), no faster than they ask; Stop and the destructor end them at once,
// and a tick that throws stops its clock and is reported on the UI thread.
#include "ui/frame_clock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/application.h"
#include "ui/ui_lock.h"

namespace zandor {
namespace {

double NowMs() {
  LARGE_INTEGER frequency{}, now{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Lets go of the UI in short waits until done() holds (looked at with the
// lock held), for at most two minutes (only a clock that hangs waits it out,
// on a machine shared by many test runs); false when it never did.
bool WaitWithoutTheUi(const std::function<bool()>& done) {
  const double until = NowMs() + 120000;
  while (!done()) {
    if (NowMs() > until) return false;
    ui::UiLock::LetGo wait;
    ::Sleep(10);
  }
  return true;
}

// The UI thread's loop, waiting: lets go of the UI for the given time.
void WaitInTheLoop(DWORD ms) {
  ui::UiLock::LetGo wait;
  ::Sleep(ms);
}

TEST(FrameClock, TicksOnlyWhileTheUiThreadWaitsAndNoFasterThanAsked) {
  ui::Application().Initialize();
  ASSERT_TRUE(ui::UiLock::Held()) << "the UI thread holds the UI";
  int ticks = 0;
  bool held_in_tick = false;
  DWORD tick_thread = 0;
  ui::TFrameClock clock([&] {
    ++ticks;
    held_in_tick = ui::UiLock::Held();
    tick_thread = ::GetCurrentThreadId();
    return 20u;
  });
  const double due = NowMs() + 20;
  clock.Start(20);
  // Working, holding the UI, past the frame's time: the clock's thread waits
  // for the UI.
  while ((NowMs() < due + 20 || ui::UiLock::Waiting() == 0) && NowMs() < due + 120000) ::Sleep(1);
  EXPECT_EQ(ui::UiLock::Waiting(), 1) << "the clock's thread waits for the UI";
  EXPECT_EQ(ticks, 0) << "no tick beside the UI thread's own work";

  const double from = NowMs();
  ASSERT_TRUE(WaitWithoutTheUi([&] { return ticks >= 5; }));
  const double elapsed = NowMs() - from;
  EXPECT_LE(ticks, static_cast<int>(elapsed / 20) + 1) << "ticks 20 ms apart at least, over " << elapsed << " ms";
  EXPECT_TRUE(held_in_tick);
  EXPECT_NE(tick_thread, ::GetCurrentThreadId());

  clock.Stop();
  EXPECT_FALSE(clock.Running());
  const int stopped_at = ticks;
  WaitInTheLoop(200);
  EXPECT_EQ(ticks, stopped_at) << "stopped";
  clock.Start(20);
  EXPECT_TRUE(WaitWithoutTheUi([&] { return ticks > stopped_at; })) << "started again";
}

// A tick that takes longer than its frame stays (a slow machine, a large
// scale) must not follow the next at once: the UI thread waits for the lock
// meanwhile, and would never get it.
TEST(FrameClock, ATickSlowerThanItsFrameStillLeavesTheUiThreadAFramesTime) {
  ui::Application().Initialize();
  std::vector<std::pair<double, double>> ticks;  // start and end
  ui::TFrameClock clock([&] {
    const double start = NowMs();
    ::Sleep(60);
    ticks.emplace_back(start, NowMs());
    return 20u;
  });
  clock.Start(0);
  ASSERT_TRUE(WaitWithoutTheUi([&] { return ticks.size() >= 4; }));
  clock.Stop();
  for (std::size_t i = 1; i < ticks.size(); ++i)
    EXPECT_GE(ticks[i].first - ticks[i - 1].second, 18.5) << "between ticks " << i - 1 << " and " << i;
}

TEST(FrameClock, ADestroyedClockTicksNoMoreEvenWhenItWasWaitingForTheUi) {
  ui::Application().Initialize();
  auto ticks = std::make_shared<std::atomic<int>>(0);
  auto clock = std::make_unique<ui::TFrameClock>([ticks] {
    ++*ticks;
    return 1u;
  });
  clock->Start(0);
  ASSERT_TRUE(WaitWithoutTheUi([&] { return *ticks > 0; }));
  // This thread holds the UI again, after a tick: the clock's thread is
  // outside the lock with a frame due within a millisecond, and the first
  // thing it does under the lock is to look whether its clock still lives.
  // Wherever it stands (sleeping to its frame, waiting for the lock, or a
  // few instructions before the wait), it meets the clock destroyed below.
  clock.reset();
  const int at_end = *ticks;
  WaitInTheLoop(200);
  EXPECT_EQ(*ticks, at_end);
}

TEST(FrameClock, AFailingTickStopsItsClockAndIsReportedOnTheUiThread) {
  ui::Application().Initialize();
  std::string reported;
  DWORD reporter = 0;
  ui::Application().OnException = [&](const std::exception& e) {
    reported = e.what();
    reporter = ::GetCurrentThreadId();
  };
  int ticks = 0;
  ui::TFrameClock clock([&]() -> unsigned {
    ++ticks;
    throw std::runtime_error("the frame broke");
  });
  clock.Start(0);
  // The report is a message to this thread, dispatched by its loop.
  const bool seen = WaitWithoutTheUi([&] {
    ui::Application().ProcessMessages();
    return !reported.empty();
  });
  ui::Application().OnException = nullptr;
  ASSERT_TRUE(seen);
  EXPECT_EQ(reported, "the frame broke");
  EXPECT_EQ(reporter, ::GetCurrentThreadId());
  EXPECT_FALSE(clock.Running());
  WaitInTheLoop(100);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace zandor
