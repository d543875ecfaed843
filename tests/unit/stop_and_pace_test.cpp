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
    stop.Hold();
    std::atomic<bool> looked{false};
    std::atomic<bool> saw_stop{false};
    std::thread worker([&] {
      saw_stop = stop.Stopped();
      looked = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(looked) << "held";
    if (stop_it) stop.Set();
    stop.Resume();
    worker.join();
    EXPECT_TRUE(looked);
    EXPECT_EQ(saw_stop, stop_it);
  }
}

TEST(StopSignal, IsSeenByAWorkerLookingBetweenItsPieces) {
  StopSignal stop;
  std::atomic<int> pieces{0};
  std::thread worker([&] {
    while (!stop.IsSet()) pieces.fetch_add(1);
  });
  while (pieces.load() == 0) std::this_thread::yield();
  stop.Set();
  worker.join();
  EXPECT_GT(pieces.load(), 0);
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
