#include "setup/dll_search.h"

#include <windows.h>

namespace zandor {

namespace {

// Kept here, not taken from the headers: the build targets Windows 7, whose
// headers may leave these out.
constexpr DWORD kSearchSystem32 = 0x00000800;       // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kSafeSearchMode = 0x00000001;       // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE
constexpr DWORD kSearchModePermanent = 0x00008000;  // BASE_SEARCH_PATH_PERMANENT
constexpr int kRedirectionTrustPolicy = 16;         // ProcessRedirectionTrustPolicy

// The delay-imported DLLs (cmake/delay/*.def): loaded from the system folder
// at the start, so their first call never loads code, and never while a
// 32-bit process has file redirection off.
constexpr const wchar_t* kDelayImported[] = {L"version.dll", L"oleacc.dll"};

// Where the system knows no search flags (Windows 7 without its loader
// update), what the programs and the system DLLs behind their calls (the
// common controls, the shell, COM, the picture decoders, the accessibility
// and theme code) load by name, and which is not a known DLL: loaded here by
// full path, so a later load by name finds the loaded one.
constexpr const wchar_t* kLoadedByName[] = {
    L"uxtheme.dll",  L"dwmapi.dll",    L"userenv.dll",  L"profapi.dll", L"setupapi.dll", L"apphelp.dll",
    L"propsys.dll",  L"cryptbase.dll", L"comres.dll",   L"clbcatq.dll", L"ntmarta.dll",  L"windowscodecs.dll",
    L"msimg32.dll",  L"winhttp.dll",   L"sspicli.dll",  L"secur32.dll", L"wtsapi32.dll", L"shfolder.dll",
    L"iertutil.dll", L"mpr.dll",       L"netutils.dll", L"srvcli.dll",  L"wkscli.dll",   L"linkinfo.dll",
    L"ntshrui.dll",  L"cscapi.dll",    L"slc.dll",      L"msctfui.dll", L"oleaccrc.dll"};

template <typename Function>
Function KernelFunction(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

// path = the system folder, a backslash and name. No runtime here: nothing of
// it has started yet.
bool SystemPath(const wchar_t* name, wchar_t (&path)[MAX_PATH]) {
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  const int name_length = ::lstrlenW(name);
  if (length == 0 || length + 1 + name_length >= MAX_PATH) return false;
  path[length] = L'\\';
  ::lstrcpyW(path + length + 1, name);
  return true;
}

void LoadFromSystemFolder(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  // Its own imports are looked for beside it, in the system folder, first.
  if (SystemPath(name, path)) ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void MakeDllSearchSafe() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetSearchPathModeFunction = BOOL(WINAPI*)(DWORD);
  using SetProcessMitigationPolicyFunction = BOOL(WINAPI*)(int, PVOID, SIZE_T);
  const auto set_default_directories = KernelFunction<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
  const bool limited = set_default_directories != nullptr && set_default_directories(kSearchSystem32);
  if (!limited) {
    // The current folder leaves the search; the program's own folder cannot,
    // so what would be looked for there is loaded from the system folder now.
    ::SetDllDirectoryW(L"");
    for (const wchar_t* name : kLoadedByName) LoadFromSystemFolder(name);
  }
  if (const auto set_search_mode = KernelFunction<SetSearchPathModeFunction>("SetSearchPathMode"))
    set_search_mode(kSafeSearchMode | kSearchModePermanent);
  // Windows 11 and Windows 10 22H2: a link (junction, mount point) a
  // standard user made is not followed by this process.
  if (const auto set_policy = KernelFunction<SetProcessMitigationPolicyFunction>("SetProcessMitigationPolicy")) {
    DWORD enforce = 1;  // PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY: EnforceRedirectionTrust
    set_policy(kRedirectionTrustPolicy, &enforce, sizeof enforce);
  }
  for (const wchar_t* name : kDelayImported) LoadFromSystemFolder(name);
}

}  // namespace zandor

// The runtime's start of a GUI program (mingw-w64's crtexe).
extern "C" int WinMainCRTStartup();

extern "C" int ZandorEntry() {
  zandor::MakeDllSearchSafe();
  return WinMainCRTStartup();
}
