#include "core/progress_pacer.h"

namespace zandor {

int PercentOf(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  // A package states its size in 32 bits: done * 100 cannot overflow.
  return static_cast<int>(done * 100 / total);
}

std::optional<int> ProgressPacer::Next(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  const int percent = PercentOf(done, total);
  if (percent == shown_) {
    if (refresh_ <= Clock::duration::zero() || done == shown_done_ || now - shown_at_ < refresh_) return std::nullopt;
    shown_done_ = done;
    shown_at_ = now;
    return percent;
  }
  // The first percent and the end go out at once; the ones between wait
  // their turn.
  if (shown_ >= 0 && percent != 100 && now - shown_at_ < interval_) return std::nullopt;
  shown_ = percent;
  shown_done_ = done;
  shown_at_ = now;
  return percent;
}

}  // namespace zandor
