// Walks the system's process list through a tool-help snapshot.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zandor::win {

struct ProcessEntry {
  DWORD pid = 0;
  std::string exe;  // the executable text of the entry (UTF-8)
};

// Calls visit for each process until it returns false. A snapshot that cannot
// be taken gives no entries.
void ForEachProcess(const std::function<bool(const ProcessEntry&)>& visit);

}  // namespace zandor::win
