#include "setup/process_control.h"

#include <windows.h>

#include "core/process_name.h"
#include "win/process_list.h"
#include "win/unique.h"

namespace zandor {

namespace {

// A process that cannot be opened (higher rights, or already gone) counts as
// a failed request: an empty handle. The handle kept can be waited on.
win::UniqueHandle RequestEnd(DWORD pid) {
  win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process || !::TerminateProcess(process.get(), 0)) return {};
  return process;
}

}  // namespace

int StopProcessesByName(std::initializer_list<std::string_view> wanted_names) {
  return static_cast<int>(EndProcessesByName(wanted_names).size());
}

std::vector<win::UniqueHandle> EndProcessesByName(std::initializer_list<std::string_view> wanted_names) {
  const DWORD own_pid = ::GetCurrentProcessId();
  std::vector<win::UniqueHandle> accepted;
  win::ForEachProcess([&](const win::ProcessEntry& entry) {
    if (entry.pid == own_pid) return true;
    for (std::string_view name : wanted_names) {
      if (!ProcessNameMatches(entry.exe, name)) continue;
      if (win::UniqueHandle process = RequestEnd(entry.pid)) accepted.push_back(std::move(process));
      break;
    }
    return true;
  });
  return accepted;
}

bool WaitForEnded(const std::vector<win::UniqueHandle>& ended, std::chrono::milliseconds limit,
                  const std::function<bool()>& stop_asked) {
  // The stop is no waitable object: the wait goes in slices short enough
  // that a stop ends it at once as far as a person can tell.
  constexpr DWORD kSliceMs = 10;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (const win::UniqueHandle& process : ended) {
    for (;;) {
      if (stop_asked && stop_asked()) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      const DWORD slice = left < kSliceMs ? static_cast<DWORD>(left) : kSliceMs;
      if (::WaitForSingleObject(process.get(), slice) != WAIT_TIMEOUT) break;
    }
  }
  return stop_asked && stop_asked();
}

std::vector<win::UniqueHandle> EndClientProcesses() {
  return EndProcessesByName({"Qzupd.exe", "zandor.exe", "ZdHelper.exe", "zdtip.exe"});
}

}  // namespace zandor
