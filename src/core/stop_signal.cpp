#include "core/stop_signal.h"

namespace zandor {

void StopSignal::Set() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    set_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

void StopSignal::Hold() {
  const std::lock_guard<std::mutex> hold(lock_);
  held_ = true;
}

void StopSignal::Resume() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    held_ = false;
  }
  changed_.notify_all();
}

bool StopSignal::Stopped() const {
  std::unique_lock<std::mutex> hold(lock_);
  const auto free = [this] { return !held_ || set_.load(std::memory_order_acquire); };
  if (!free()) {
    ++held_looks_;
    changed_.notify_all();  // a WaitForHeldLook under way
    changed_.wait(hold, free);
    --held_looks_;
  }
  return set_.load(std::memory_order_acquire);
}

bool StopSignal::WaitForHeldLook(std::chrono::milliseconds duration) const {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, duration, [this] { return held_looks_ > 0; });
}

bool StopSignal::WaitFor(std::chrono::milliseconds duration) const {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, duration, [this] { return set_.load(std::memory_order_acquire); });
}

}  // namespace zandor
