#include "report/winhttp_library.h"

#include "win/wow64_redirection.h"

namespace zandor::report {

namespace {

// The mapping shared by the reports in flight. Plain Win32 primitives with
// constant initialisers, like the reports' own count: nothing here is torn
// down at exit while a report thread may still use it.
SRWLOCK library_lock = SRWLOCK_INIT;
HMODULE library_module = nullptr;
long library_users = 0;
WinHttpLibrary::Functions library_functions{};

// The system folder only: a winhttp.dll beside the installer (a downloads
// folder) is never loaded. Windows 7 without its loader update knows no
// search flags: there the library is named by its full path in the system
// folder, and its own imports are looked for beside it first. A report's
// thread is its own, so file redirection is on there under WOW64: the 32-bit
// library is the one found.
HMODULE LoadFromSystemFolder() {
  win::ExpectRedirectionOn("LoadLibraryEx winhttp.dll");
  HMODULE module = ::LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  constexpr wchar_t kName[] = L"\\winhttp.dll";
  if (length == 0 || length + sizeof kName / sizeof kName[0] > MAX_PATH) return nullptr;
  ::lstrcpyW(path + length, kName);
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  return function != nullptr;
}

bool FindAll(HMODULE module, WinHttpLibrary::Functions& f) {
  return Find(module, "WinHttpCrackUrl", f.CrackUrl) && Find(module, "WinHttpOpen", f.Open) &&
         Find(module, "WinHttpConnect", f.Connect) && Find(module, "WinHttpOpenRequest", f.OpenRequest) &&
         Find(module, "WinHttpSetOption", f.SetOption) && Find(module, "WinHttpSendRequest", f.SendRequest) &&
         Find(module, "WinHttpReceiveResponse", f.ReceiveResponse) && Find(module, "WinHttpReadData", f.ReadData) &&
         Find(module, "WinHttpCloseHandle", f.CloseHandle);
}

}  // namespace

WinHttpLibrary::WinHttpLibrary() : functions_(nullptr) {
  ::AcquireSRWLockExclusive(&library_lock);
  if (library_users == 0) {
    library_module = LoadFromSystemFolder();
    if (library_module != nullptr && !FindAll(library_module, library_functions)) {
      ::FreeLibrary(library_module);
      library_module = nullptr;
    }
  }
  if (library_module != nullptr) {
    ++library_users;
    functions_ = &library_functions;
  }
  ::ReleaseSRWLockExclusive(&library_lock);
}

WinHttpLibrary::~WinHttpLibrary() {
  if (functions_ == nullptr) return;
  ::AcquireSRWLockExclusive(&library_lock);
  // Every handle of this report is closed by now (they are destroyed first);
  // with no other report in flight, nothing of the library is in use.
  if (--library_users == 0) {
    ::FreeLibrary(library_module);
    library_module = nullptr;
  }
  ::ReleaseSRWLockExclusive(&library_lock);
}

}  // namespace zandor::report
