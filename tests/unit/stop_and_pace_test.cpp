// The stop signal between two threads, and the pace at which progress is
// passed on to a window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/progress_pacer.h"
#include "core/stop_signal.h"

namespace zandor {
namespace {

using std::chrono::milliseconds;

TEST(StopSignal, EndsAWaitOnAnotherThreadAndStaysSet) {
  StopSignal stop;
  EXPECT_FALSE(stop.IsSet());
  EXPECT_FALSE(stop.WaitFor(milliseconds(1)));  // not set: the wait runs out
  bool woken = false;
  // A wait far longer than any test may take: only the stop can end it.
  std::thread waiter([&] { woken = stop.WaitFor(std::chrono::hours(1)); });
  stop.Set();
  waiter.join();
  EXPECT_TRUE(woken);
  EXPECT_TRUE(stop.IsSet());
  EXPECT_TRUE(stop.WaitFor(std::chrono::hours(1)));  // already set: no wait
}

TEST(StopSignal, HoldsTheWorkAtItsNextLookUntilResumedOrStopped) {
  for (const bool stop_it : {false, true}) {
    StopSignal stop;
    EXPECT_FALSE(stop.Stopped());
    EXPECT_FALSE(stop.WaitForHeldLook(milliseconds(0))) << "a look with no hold waits for nothing";
    stop.Hold();
    std::atomic<bool> looked{false};
    std::atomic<bool> saw_stop{false};
    std::thread worker([&] {
      saw_stop = stop.Stopped();
      looked = true;
    });
    // The worker waits in its look, and stays there while the hold lasts.
    const bool held = stop.WaitForHeldLook(std::chrono::seconds(60));
    const bool looked_while_held = looked;
    if (stop_it) stop.Set();
    stop.Resume();
    worker.join();
    EXPECT_TRUE(held) << "the worker's look was not held";
    EXPECT_FALSE(looked_while_held);
    EXPECT_TRUE(looked);
    EXPECT_EQ(saw_stop, stop_it);
    EXPECT_FALSE(stop.WaitForHeldLook(milliseconds(0))) << "no look is held once the hold ended";
  }
}

// The stop hands over what was written before it: a worker that sees it
// also sees the reason (plain data, as the run's state is). The thread
// sanitizer's build fails this test if the signal orders nothing; a signal
// never seen fails it at the bound instead of hanging.
TEST(StopSignal, AWorkerThatSeesTheStopSeesWhatWasWrittenBeforeIt) {
  StopSignal stop;
  int reason = 0;
  std::atomic<bool> looking{false};
  bool seen_stop = false;
  int seen_reason = -1;
  std::thread worker([&] {
    looking.store(true);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(seen_stop = stop.IsSet()) && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    if (seen_stop) seen_reason = reason;
  });
  while (!looking.load()) std::this_thread::yield();
  reason = 7;
  stop.Set();
  worker.join();
  EXPECT_TRUE(seen_stop);
  EXPECT_EQ(seen_reason, 7);
}

TEST(ProgressPacer, PassesOnAChangedPercentOnlyOnceTheIntervalHasGoneBy) {
  ProgressPacer pacer(milliseconds(30));
  const ProgressPacer::Clock::time_point t0{};
  struct Step {
    std::uint64_t done;
    int at_ms;
    std::optional<int> shown;
  };
  const std::vector<Step> steps = {
      {0, 0, 0},        // the first percent at once
      {10, 5, {}},      // 10 %, but only 5 ms later
      {20, 29, {}},     // still inside the interval
      {25, 30, 25},     // the interval has gone by
      {25, 100, {}},    // nothing new to show
      {99, 101, 99},    // new, and the interval has gone by
      {100, 102, 100},  // the end goes out at once
      {100, 500, {}},
  };
  for (const Step& step : steps)
    EXPECT_EQ(pacer.Next(step.done, 100, t0 + milliseconds(step.at_ms)), step.shown) << step.at_ms << " ms";
}

TEST(ProgressPacer, PercentOfBytesRoundsDownAndHoldsLargeSizes) {
  EXPECT_EQ(PercentOf(0, 0), 0);
  EXPECT_EQ(PercentOf(1, 3), 33);
  EXPECT_EQ(PercentOf(4294967294ull, 4294967295ull), 99);
  EXPECT_EQ(PercentOf(5, 5), 100);
  EXPECT_EQ(PercentOf(7, 5), 100);
}

}  // namespace
}  // namespace zandor
