/*
 * Takes one snapshot and hands its entries to the visitor one by one, so processes started later
 * do not appear.
 */
#include "win/process_list.h"

#include <tlhelp32.h>

#include "win/text.h"
#include "win/unique.h"

namespace zandor::win {

void ForEachProcess(const std::function<bool(const ProcessEntry&)>& visit) {
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    // Guarantees an end for Narrow, which gets the array without a length.
    entry.szExeFile[MAX_PATH - 1] = L'\0';
    if (!visit(ProcessEntry{entry.th32ProcessID, Narrow(entry.szExeFile)})) return;
  }
}

}  // namespace zandor::win
