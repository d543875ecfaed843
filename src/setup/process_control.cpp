#include "setup/process_control.h"

#include <windows.h>

#include "core/process_name.h"
#include "win/process_list.h"
#include "win/unique.h"

namespace zandor {

namespace {

// A process that cannot be opened (higher rights, or already gone) counts as
// a failed request.
int RequestEnd(DWORD pid) {
  const win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return process ? ::TerminateProcess(process.get(), 0) : 0;
}

}  // namespace

int StopProcessesByName(std::initializer_list<std::string_view> wanted_names) {
  const DWORD own_pid = ::GetCurrentProcessId();
  int accepted = 0;
  win::ForEachProcess([&](const win::ProcessEntry& entry) {
    if (entry.pid == own_pid) return true;
    for (std::string_view name : wanted_names) {
      if (!ProcessNameMatches(entry.exe, name)) continue;
      if (RequestEnd(entry.pid) != 0) ++accepted;
      break;
    }
    return true;
  });
  return accepted;
}

int StopClientProcesses() { return StopProcessesByName({"Qzupd.exe", "zandor.exe", "ZdHelper.exe", "zdtip.exe"}); }

}  // namespace zandor
