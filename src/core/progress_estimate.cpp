#include "core/progress_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/progress_pacer.h"
#include "core/texts.h"

namespace zandor {

namespace {

// A new estimate counts this much of its own against the old one counted
// down, per second since the old one: a change of pace shows within a few
// seconds, the jitter of single samples not at all.
constexpr double kBlendPerSecond = 1.0 / 3.0;

double SecondsOf(ProgressEstimate::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void ProgressEstimate::Restart() {
  samples_.clear();
  done_ = 0;
  total_ = 0;
  told_seconds_.reset();
}

void ProgressEstimate::Add(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  if (total != total_ || samples_.empty()) {
    Restart();
    total_ = total;
    began_ = now;
  }
  done_ = std::min(done, total);
  samples_.push_back({now, done_});
  // The oldest sample kept is the last one at least a window old, so the
  // rate spans the whole window once the step has run that long.
  while (samples_.size() > 2 && now - samples_[1].at >= kRateWindow) samples_.pop_front();

  const Sample& first = samples_.front();
  const double span = SecondsOf(now - first.at);
  const bool early = now - began_ < kFirstEstimateAfter || Percent() < kFirstEstimatePercent;
  if (early || done_ >= total_ || span <= 0 || done_ <= first.done) {
    told_seconds_.reset();
    return;
  }
  const double rate = static_cast<double>(done_ - first.done) / span;
  const double fresh = static_cast<double>(total_ - done_) / rate;
  if (!told_seconds_) {
    told_seconds_ = fresh;
  } else {
    const double since = SecondsOf(now - told_at_);
    const double counted = std::max(0.0, *told_seconds_ - since);
    const double weight = std::min(1.0, since * kBlendPerSecond);
    told_seconds_ = counted + (fresh - counted) * weight;
  }
  told_at_ = now;
}

int ProgressEstimate::Percent() const { return PercentOf(done_, total_); }

std::optional<std::int64_t> ProgressEstimate::SecondsLeft() const {
  if (!told_seconds_) return std::nullopt;
  return static_cast<std::int64_t>(std::ceil(*told_seconds_ - 1e-9));
}

std::string SizeDoneText(std::uint64_t done, std::uint64_t total) {
  constexpr std::uint64_t kKiB = 1024, kMiB = kKiB << 10, kGiB = kMiB << 10;
  done = std::min(done, total);
  char text[64];
  const auto ull = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  if (total < kMiB) {
    const std::uint64_t total_kb = (total + kKiB - 1) / kKiB;
    std::snprintf(text, sizeof text, "%llu KB / %llu KB", ull(done == total ? total_kb : done / kKiB), ull(total_kb));
  } else if (total < kGiB) {
    // Tenths of a megabyte: done down, the total to the nearest.
    const std::uint64_t total_tenths = (total * 10 + kMiB / 2) / kMiB;
    const std::uint64_t done_tenths = done == total ? total_tenths : done * 10 / kMiB;
    std::snprintf(text, sizeof text, "%llu.%llu MB / %llu.%llu MB", ull(done_tenths / 10), ull(done_tenths % 10),
                  ull(total_tenths / 10), ull(total_tenths % 10));
  } else {
    const std::uint64_t total_hundredths = (total * 100 + kGiB / 2) / kGiB;
    const std::uint64_t done_hundredths = done == total ? total_hundredths : done * 100 / kGiB;
    std::snprintf(text, sizeof text, "%llu.%02llu GB / %llu.%02llu GB", ull(done_hundredths / 100),
                  ull(done_hundredths % 100), ull(total_hundredths / 100), ull(total_hundredths % 100));
  }
  return text;
}

std::string TimeLeftText(std::int64_t seconds) {
  std::string text = texts::kTimeLeftBefore;
  if (seconds <= 55) {
    const std::int64_t steps = std::max<std::int64_t>(1, (seconds + 4) / 5);
    return text.append(std::to_string(steps * 5)).append(texts::kSecondsAfter);
  }
  return text.append(std::to_string((seconds + 30) / 60)).append(texts::kMinutesAfter);
}

}  // namespace zandor
