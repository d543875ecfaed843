#include "setup/process_control.h"

#include <windows.h>

#include "core/process_name.h"
#include "win/process_list.h"
#include "win/unique.h"

namespace zandor {

int StopProcessByName(std::string_view wanted_name) {
  const DWORD own_pid = ::GetCurrentProcessId();
  int result = 0;
  win::ForEachProcess([&](const win::ProcessEntry& entry) {
    if (entry.pid == own_pid || !ProcessNameMatches(entry.exe, wanted_name)) return true;
    // A process that cannot be opened (higher rights, or already gone) counts
    // as a failed request; the walk goes on.
    const win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.pid));
    result = process ? ::TerminateProcess(process.get(), 0) : 0;
    return true;
  });
  return result;
}

}  // namespace zandor
