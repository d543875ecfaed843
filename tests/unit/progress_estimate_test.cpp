// The installing view's figures: the time left from the recent rate, told
// only once it means something and moving steadily; the sizes and times as
// the player reads them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/progress_estimate.h"
#include "core/progress_pacer.h"

namespace zandor {
namespace {

using std::chrono::milliseconds;
constexpr std::uint64_t kMiB = 1 << 20;

struct Step {
  int at_ms;
  std::uint64_t done;
};

// The estimate after each count of a step of `total` bytes.
std::vector<std::optional<std::int64_t>> SecondsLeftAlong(std::uint64_t total, const std::vector<Step>& steps) {
  ProgressEstimate estimate;
  const ProgressEstimate::Clock::time_point t0{};
  std::vector<std::optional<std::int64_t>> told;
  for (const Step& step : steps) {
    estimate.Add(step.done, total, t0 + milliseconds(step.at_ms));
    told.push_back(estimate.SecondsLeft());
  }
  return told;
}

// 10 MiB a second for `seconds`, a count every 250 ms from `from_ms` on.
std::vector<Step> Steady(int from_ms, int seconds, std::uint64_t done_at_from = 0) {
  std::vector<Step> steps;
  for (int ms = from_ms; ms <= from_ms + seconds * 1000; ms += 250)
    steps.push_back({ms, done_at_from + static_cast<std::uint64_t>(ms - from_ms) * 10 * kMiB / 1000});
  return steps;
}

TEST(ProgressEstimate, TellsTheTimeLeftOnlyOnceTheStepHasRunAndMovedAWhile) {
  // 100 MiB at 10 MiB/s: nothing in the first 3 s, then exactly what is left.
  const auto told = SecondsLeftAlong(100 * kMiB, Steady(0, 6));
  for (std::size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i * 250);
    if (i * 250 < 3000)
      EXPECT_EQ(told[i], std::nullopt);
    else
      EXPECT_EQ(told[i], 10 - static_cast<std::int64_t>(i * 250 / 1000)) << "at " << i * 250 << " ms";
  }
  // Long enough, but not 2 % of a large step yet.
  EXPECT_EQ(SecondsLeftAlong(10000 * kMiB, Steady(0, 5)).back(), std::nullopt);
}

TEST(ProgressEstimate, MovesSteadilyWhenThePaceChangesAndSaysNothingWhileNothingMoves) {
  // 10 s at 10 MiB/s of 1000 MiB (90 s left), then the pace halves.
  std::vector<Step> steps = Steady(0, 10);
  for (int ms = 10250; ms <= 20000; ms += 250) steps.push_back({ms, 100 * kMiB + (ms - 10000) * 5 * kMiB / 1000});
  const auto told = SecondsLeftAlong(1000 * kMiB, steps);
  ASSERT_EQ(told[40], 90);  // at 10 s
  // The halved pace (170 s left at 11 s) shows by degrees, never a jump of
  // more than a few seconds a count...
  for (std::size_t i = 41; i < told.size(); ++i) EXPECT_LE(*told[i] - *told[i - 1], 6) << "at " << i * 250 << " ms";
  // ... and is close to the new pace's 170 s once the window holds only it.
  EXPECT_NEAR(static_cast<double>(*told.back()), 170.0, 10.0);

  // A stall of a whole window: no time can be told.
  std::vector<Step> stalled = Steady(0, 4);
  stalled.push_back({9500, stalled.back().done});
  EXPECT_EQ(SecondsLeftAlong(100 * kMiB, stalled).back(), std::nullopt);
  // The end of the step: nothing left to tell.
  std::vector<Step> ended = Steady(0, 4);
  ended.push_back({4250, 100 * kMiB});
  EXPECT_EQ(SecondsLeftAlong(100 * kMiB, ended).back(), std::nullopt);
}

TEST(ProgressEstimate, ANewTotalBeginsAStepAnew) {
  ProgressEstimate estimate;
  const ProgressEstimate::Clock::time_point t0{};
  for (const Step& step : Steady(0, 5)) estimate.Add(step.done, 100 * kMiB, t0 + milliseconds(step.at_ms));
  ASSERT_TRUE(estimate.SecondsLeft());
  EXPECT_EQ(estimate.Percent(), 50);
  // The package checked, the files next: a total of their own.
  estimate.Add(kMiB, 400 * kMiB, t0 + milliseconds(5250));
  EXPECT_EQ(estimate.Percent(), 0);
  EXPECT_EQ(estimate.Done(), kMiB);
  EXPECT_EQ(estimate.Total(), 400 * kMiB);
  EXPECT_EQ(estimate.SecondsLeft(), std::nullopt);
  estimate.Restart();
  EXPECT_FALSE(estimate.Known());
}

TEST(ProgressTexts, SizesReadInTheTotalsUnitAndTimesInPlainSteps) {
  const struct {
    std::uint64_t done, total;
    const char* text;
  } sizes[] = {
      {0, 0, "0 KB / 0 KB"},
      {1000, 3000, "0 KB / 3 KB"},
      {3000, 3000, "3 KB / 3 KB"},
      {0, 300 * kMiB, "0.0 MB / 300.0 MB"},
      {kMiB * 123 / 10 + 1, 300 * kMiB, "12.3 MB / 300.0 MB"},
      {300 * kMiB - 1, 300 * kMiB, "299.9 MB / 300.0 MB"},
      {300 * kMiB, 300 * kMiB, "300.0 MB / 300.0 MB"},
      {kMiB, 1536 * kMiB, "0.00 GB / 1.50 GB"},
      {4096 * kMiB - 1, 4096 * kMiB - 1, "4.00 GB / 4.00 GB"},
      {5 * kMiB, 2 * kMiB, "2.0 MB / 2.0 MB"},
  };
  for (const auto& c : sizes) EXPECT_EQ(SizeDoneText(c.done, c.total), c.text) << c.done << " of " << c.total;

  const std::string before = "\xCA\xA3\xD3\xE0\xCA\xB1\xBC\xE4\xA3\xBA\xD4\xBC ";  // "剩余时间：约 "
  const std::string seconds = " \xC3\xEB", minutes = " \xB7\xD6\xD6\xD3";
  const struct {
    std::int64_t seconds;
    std::string text;
  } times[] = {
      {0, before + "5" + seconds},   {1, before + "5" + seconds},     {6, before + "10" + seconds},
      {55, before + "55" + seconds}, {56, before + "1" + minutes},    {89, before + "1" + minutes},
      {90, before + "2" + minutes},  {3600, before + "60" + minutes},
  };
  for (const auto& c : times) EXPECT_EQ(TimeLeftText(c.seconds), c.text) << c.seconds;
}

// A slow install moves less than a percent a second: its bytes are still
// passed on once a second, so the sizes and the time left keep moving.
TEST(ProgressPacer, PassesOnMovedBytesOfTheSamePercentOncePerRefresh) {
  ProgressPacer pacer(milliseconds(30), milliseconds(1000));
  const ProgressPacer::Clock::time_point t0{};
  const std::uint64_t total = 10000 * kMiB;
  EXPECT_EQ(pacer.Next(0, total, t0), 0);
  EXPECT_EQ(pacer.Next(kMiB, total, t0 + milliseconds(500)), std::nullopt);
  EXPECT_EQ(pacer.Next(2 * kMiB, total, t0 + milliseconds(1000)), 0);
  // Nothing moved since: nothing new to show.
  EXPECT_EQ(pacer.Next(2 * kMiB, total, t0 + milliseconds(2500)), std::nullopt);
  // A new percent still goes at the pace of the interval.
  EXPECT_EQ(pacer.Next(total / 50, total, t0 + milliseconds(2520)), 2);
}

}  // namespace
}  // namespace zandor
