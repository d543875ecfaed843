#include "win/wow64_redirection.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "core/log_line.h"

namespace zandor::win {

namespace {

using DisableRedirection = BOOL(WINAPI*)(PVOID*);
using RevertRedirection = BOOL(WINAPI*)(PVOID);

struct Switches {
  DisableRedirection disable = nullptr;
  RevertRedirection revert = nullptr;
};

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  const FARPROC found = module != nullptr ? ::GetProcAddress(module, name) : nullptr;
  // Through the generic function type, the one cast the compiler takes as
  // deliberate.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Looked up once. Only a process under WOW64 has redirection to turn off: a
// native process keeps the record of its scopes and switches nothing.
const Switches& SwitchesOfProcess() {
  static const Switches switches = [] {
    Switches found;
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    using IsWow64 = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto is_wow64 = Lookup<IsWow64>(kernel32, "IsWow64Process");
    BOOL under_wow64 = FALSE;
    if (is_wow64 == nullptr || !is_wow64(::GetCurrentProcess(), &under_wow64) || !under_wow64) return found;
    found.disable = Lookup<DisableRedirection>(kernel32, "Wow64DisableWow64FsRedirection");
    found.revert = Lookup<RevertRedirection>(kernel32, "Wow64RevertWow64FsRedirection");
    if (found.disable == nullptr || found.revert == nullptr) return Switches{};
    return found;
  }();
  return switches;
}

thread_local int scope_depth = 0;

std::atomic<std::uint64_t> code_loads{0};
std::atomic<std::uint64_t> file_operations{0};
std::atomic<std::uint64_t> misplaced{0};

void Misplaced(const char* what, const char* side) {
  misplaced.fetch_add(1, std::memory_order_relaxed);
  LogLine(std::string(what) + " called with file-system redirection " + side);
}

}  // namespace

FileRedirectionOff::FileRedirectionOff() {
  ++scope_depth;
  const Switches& switches = SwitchesOfProcess();
  // Refused, the file operations see the redirected folders, as a process
  // without WOW64 would see its own.
  if (switches.disable != nullptr) switched_ = switches.disable(&previous_) != FALSE;
}

FileRedirectionOff::~FileRedirectionOff() {
  if (switched_) SwitchesOfProcess().revert(previous_);
  --scope_depth;
}

bool FileRedirectionIsOff() { return scope_depth > 0; }

void ExpectRedirectionOn(const char* call) {
  code_loads.fetch_add(1, std::memory_order_relaxed);
  if (FileRedirectionIsOff()) Misplaced(call, "off");
}

void ExpectRedirectionOff(const char* operation) {
  file_operations.fetch_add(1, std::memory_order_relaxed);
  if (!FileRedirectionIsOff()) Misplaced(operation, "on");
}

RedirectionChecks CountedRedirectionChecks() { return {code_loads.load(), file_operations.load(), misplaced.load()}; }

}  // namespace zandor::win
