#include "ui/ui_lock.h"

#include <windows.h>

#include <atomic>
#include <cassert>
#include <cstdlib>

namespace zandor::ui {

namespace {

SRWLOCK lock = SRWLOCK_INIT;
// The thread that holds the lock (0: none). Read by any thread, written only
// by the holder, so a thread reading its own id knows it holds the lock.
std::atomic<DWORD> owner{0};
int depth = 0;  // touched only by the holder
// A tick of the frame clock holds the lock. Written only by the holder.
std::atomic<bool> ticking{false};
// The threads blocked in Acquire.
std::atomic<int> waiting{0};

}  // namespace

void UiLock::Acquire() {
  const DWORD self = ::GetCurrentThreadId();
  if (owner.load(std::memory_order_relaxed) == self) {
    ++depth;
    return;
  }
  if (!::TryAcquireSRWLockExclusive(&lock)) {
    waiting.fetch_add(1, std::memory_order_relaxed);
    ::AcquireSRWLockExclusive(&lock);
    waiting.fetch_sub(1, std::memory_order_relaxed);
  }
  owner.store(self, std::memory_order_relaxed);
  depth = 1;
}

int UiLock::Waiting() { return waiting.load(std::memory_order_relaxed); }

void UiLock::Release() {
  // A release by a thread that does not hold the lock would hand the UI to
  // two threads at once.
  if (!Held()) std::abort();
  if (--depth > 0) return;
  owner.store(0, std::memory_order_relaxed);
  ::ReleaseSRWLockExclusive(&lock);
}

void UiLock::AcquireForMessage() {
#ifndef NDEBUG
  const DWORD self = ::GetCurrentThreadId();
  if (owner.load(std::memory_order_relaxed) != self && ::InSendMessage()) {
    const ULONGLONG began = ::GetTickCount64();
    while (!::TryAcquireSRWLockExclusive(&lock)) {
      // The sender may be the tick itself, waiting for this thread's reply.
      assert(!(ticking.load(std::memory_order_relaxed) && ::GetTickCount64() - began > kTickSendLimitMs) &&
             "a frame clock's tick sent a message to a window of the UI thread (ui_lock.h)");
      ::Sleep(1);
    }
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
    return;
  }
#endif
  Acquire();
}

UiLock::TickScope::TickScope() {
  if (!Held()) std::abort();  // a tick runs under the lock
  ticking.store(true, std::memory_order_relaxed);
}

UiLock::TickScope::~TickScope() { ticking.store(false, std::memory_order_relaxed); }

bool UiLock::Held() { return owner.load(std::memory_order_relaxed) == ::GetCurrentThreadId(); }

UiLock::LetGo::LetGo() : depth_(Held() ? depth : 0) {
  if (depth_ == 0) return;
  depth = 1;
  Release();
}

UiLock::LetGo::~LetGo() {
  if (depth_ == 0) return;
  Acquire();
  depth = depth_;
}

}  // namespace zandor::ui
