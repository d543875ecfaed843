#include "engine/wow64.h"

#include <windows.h>

namespace zandor::engine {

// Registry reflection is left alone. Turning it off is a lasting setting of
// one particular key, and the installer has no key whose reflection it wants
// off: its registry writes go to the 32-bit view that the probe of a later
// run reads back.
bool DisableWow64Redirection() {
  using DisableRedirection = BOOL(WINAPI*)(PVOID*);
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return true;
  const FARPROC found = ::GetProcAddress(kernel32, "Wow64DisableWow64FsRedirection");
  if (found == nullptr) return true;
  // Through the generic function type, the one cast the compiler takes as
  // deliberate.
  const auto disable = reinterpret_cast<DisableRedirection>(reinterpret_cast<void (*)()>(found));
  // The previous state is never restored, so it is not kept; a process that
  // is not under WOW64 refuses the call, and that is as good as done.
  PVOID previous = nullptr;
  disable(&previous);
  return true;
}

}  // namespace zandor::engine
