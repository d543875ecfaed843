/* A proxy of a system DLL, planted where a program must never load it from:
 * on load it leaves a marker file (in the folder ZANDOR_PROXY_MARKERS names)
 * saying which program loaded it from where, and each of its exports jumps to
 * the same export of the system's own copy, so a program that loads it goes on
 * working and only the marker tells. PROXY_LIST names the list of exports
 * (proxy_version.h, proxy_oleacc.h): X(name) for a function, D(name) for data.
 * The marker's line: the program, the proxy's path, and how it was loaded. */
#include <windows.h>

#include PROXY_LIST

#if defined(__x86_64__)
#define PROXY_SYMBOL(name) "proxy_" #name
#define PROXY_JUMP(name) "jmp *real_" #name "(%rip)"
#else
#define PROXY_SYMBOL(name) "_proxy_" #name
#define PROXY_JUMP(name) "jmp *_real_" #name
#endif

#define X(name)      \
  void* real_##name; \
  __asm__(".text\n.globl " PROXY_SYMBOL(name) "\n" PROXY_SYMBOL(name) ":\n" PROXY_JUMP(name) "\n");
#define D(name) GUID proxy_##name;
PROXY_EXPORTS
#undef X
#undef D

static void Resolve(HMODULE real) {
#define X(name) real_##name = (void*)GetProcAddress(real, #name);
#define D(name)                                                   \
  {                                                               \
    const GUID* value = (const GUID*)GetProcAddress(real, #name); \
    if (value) proxy_##name = *value;                             \
  }
  PROXY_EXPORTS
#undef X
#undef D
}

/* static: loaded by the loader with the program or a DLL that imports it;
 * dynamic: loaded at run time (LoadLibrary, a delay-loaded import). */
static void LeaveMarker(HMODULE self, const char* how) {
  wchar_t folder[MAX_PATH], marker[MAX_PATH + 64], program[MAX_PATH], dll[MAX_PATH];
  if (!GetEnvironmentVariableW(L"ZANDOR_PROXY_MARKERS", folder, MAX_PATH)) return;
  GetModuleFileNameW(NULL, program, MAX_PATH);
  GetModuleFileNameW(self, dll, MAX_PATH);
  wsprintfW(marker, L"%s\\%s-%lu.txt", folder, PROXY_NAME, GetCurrentProcessId());
  HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[4 * MAX_PATH];
  const int length = wsprintfA(text, "%ls\t%ls\t%s\r\n", program, dll, how);
  DWORD written;
  WriteFile(file, text, length, &written, NULL);
  CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  wsprintfW(path + length, L"\\%s.dll", PROXY_NAME);
  HMODULE real = LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (real) Resolve(real);
  /* The loader passes a context to the DLLs it loads with the program, none
   * to those loaded at run time. */
  LeaveMarker(self, reserved != NULL ? "static" : "dynamic");
  return TRUE;
}
