// How often a window is told of progress: at a pace a person can follow,
// not once per file. A percent is passed on when it differs from the last one
// passed on and the interval has gone by since then; with a refresh, the
// same percent again once that long has gone by with more bytes done, so a
// slow step's sizes and time left keep moving.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace zandor {

class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressPacer(Clock::duration interval, Clock::duration refresh = Clock::duration::zero())
      : interval_(interval), refresh_(refresh) {}

  // The percent of done bytes out of total to show now, or nothing when the
  // window has nothing new to show yet.
  std::optional<int> Next(std::uint64_t done, std::uint64_t total, Clock::time_point now);

 private:
  Clock::duration interval_;
  Clock::duration refresh_;
  int shown_ = -1;
  std::uint64_t shown_done_ = 0;
  Clock::time_point shown_at_{};
};

// done / total as a whole percent, rounded down, 0 for an empty total and at
// most 100.
int PercentOf(std::uint64_t done, std::uint64_t total);

}  // namespace zandor
