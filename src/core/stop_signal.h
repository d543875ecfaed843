// A stop asked for by one thread and seen by another: the work looks at it
// between its pieces, and a wait that it interrupts ends at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zandor {

class StopSignal {
 public:
  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Asks for the stop; every wait under way ends. Stays set.
  void Set();
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // Waits up to duration or until the stop is asked for; true when it was.
  bool WaitFor(std::chrono::milliseconds duration) const;

  // Holds the work at its next look (Stopped) until Resume or Set: while the
  // player is asked whether to stop, nothing more is done.
  void Hold();
  void Resume();
  // The work's look between its pieces: waits while held; true when the
  // stop is asked for.
  bool Stopped() const;
  // Waits up to duration until a look is held (a thread waits in Stopped);
  // true when one is. Tells a thread that is held from one that is only
  // late.
  bool WaitForHeldLook(std::chrono::milliseconds duration) const;

 private:
  std::atomic<bool> set_{false};
  bool held_ = false;           // under lock_
  mutable int held_looks_ = 0;  // under lock_: the threads waiting in Stopped
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
};

}  // namespace zandor
