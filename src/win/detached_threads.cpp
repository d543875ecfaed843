#include "win/detached_threads.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zandor::win {

namespace {

// Plain Win32 primitives with constant initialisers, and a list that is never
// destroyed: nothing here goes away at exit while a thread may still start.
SRWLOCK threads_lock = SRWLOCK_INIT;

std::vector<HANDLE>& Threads() {
  static std::vector<HANDLE>* const threads = new std::vector<HANDLE>();
  return *threads;
}

bool Ended(HANDLE thread) { return ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// Closes the handles of the threads that have ended; the others stay.
void ForgetEnded(std::vector<HANDLE>& threads) {
  std::erase_if(threads, [](HANDLE thread) {
    if (!Ended(thread)) return false;
    ::CloseHandle(thread);
    return true;
  });
}

}  // namespace

bool StartDetachedThread(LPTHREAD_START_ROUTINE proc, void* param) {
  ::AcquireSRWLockExclusive(&threads_lock);
  bool started = false;
  try {
    std::vector<HANDLE>& threads = Threads();
    ForgetEnded(threads);
    // Room first, so that a thread that runs is always kept.
    threads.reserve(threads.size() + 1);
    if (HANDLE thread = ::CreateThread(nullptr, 0, proc, param, 0, nullptr)) {
      threads.push_back(thread);
      started = true;
    }
  } catch (const std::bad_alloc&) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  const DWORD error = ::GetLastError();
  ::ReleaseSRWLockExclusive(&threads_lock);
  ::SetLastError(error);
  return started;
}

bool WaitForDetachedThreads(DWORD total_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + total_ms;
  // The handles are taken out of the list while this thread waits on them,
  // so that a start meanwhile cannot close one under the wait.
  std::vector<HANDLE> waiting;
  ::AcquireSRWLockExclusive(&threads_lock);
  waiting.swap(Threads());
  ::ReleaseSRWLockExclusive(&threads_lock);
  for (HANDLE thread : waiting) {
    const ULONGLONG now = ::GetTickCount64();
    ::WaitForSingleObject(thread, now >= deadline ? 0 : static_cast<DWORD>(deadline - now));
  }
  ForgetEnded(waiting);
  ::AcquireSRWLockExclusive(&threads_lock);
  bool none_left = waiting.empty() && Threads().empty();
  try {
    Threads().insert(Threads().end(), waiting.begin(), waiting.end());
  } catch (const std::bad_alloc&) {
    // Handles of threads still running are dropped unclosed: the process is
    // about to end, which closes them.
    none_left = false;
  }
  ::ReleaseSRWLockExclusive(&threads_lock);
  return none_left;
}

}  // namespace zandor::win
