// What the installing view says of a step that moves bytes: the percent, the
// bytes done of the total, and the time left once it can be told steadily.
// The wizard feeds it the counts as they arrive; it does the arithmetic, so
// the view only shows texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace zandor {

class ProgressEstimate {
 public:
  using Clock = std::chrono::steady_clock;

  // The rate is that of the bytes done over this last stretch of time: a
  // pause or a burst moves the estimate, but only by its share of it.
  static constexpr Clock::duration kRateWindow = std::chrono::seconds(5);
  // No time is told before the step has run this long and got this far:
  // the first seconds (a cold cache, the first files' folders) say little.
  static constexpr Clock::duration kFirstEstimateAfter = std::chrono::seconds(3);
  static constexpr int kFirstEstimatePercent = 2;

  // Forgets the step: a new one begins with nothing known.
  void Restart();
  // The step's counts at `now`. A total other than the step's so far begins
  // a step anew.
  void Add(std::uint64_t done, std::uint64_t total, Clock::time_point now);

  bool Known() const { return total_ > 0; }
  std::uint64_t Done() const { return done_; }
  std::uint64_t Total() const { return total_; }
  int Percent() const;
  // The seconds left, rounded up; nothing while they cannot be told: too
  // early, nothing done over the last stretch, or the step at its end.
  std::optional<std::int64_t> SecondsLeft() const;

 private:
  struct Sample {
    Clock::time_point at;
    std::uint64_t done;
  };
  std::deque<Sample> samples_;  // within kRateWindow of the last one
  Clock::time_point began_{};
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  // The estimate as last told, and when: the next one is blended into it
  // counted down, so the text moves steadily rather than with every sample.
  std::optional<double> told_seconds_;
  Clock::time_point told_at_{};
};

// "12.3 MB / 300.0 MB": both in the unit the total reads best in (KB below
// a megabyte, GB from a gigabyte on); done rounded down, so the total shows
// only once it is reached.
std::string SizeDoneText(std::uint64_t done, std::uint64_t total);

// "剩余时间：约 N 秒" in steps of 5 seconds up to 55, then "剩余时间：约 N 分钟"
// to the nearest minute (code page 936).
std::string TimeLeftText(std::int64_t seconds);

}  // namespace zandor
