// A demo client program. The demo package carries one build of this file under
// each name the installer starts or stops (zandor.exe, zdtip.exe, ...). Every
// start is recorded, so a test can read how the installer started it; see
// demo/README.md for the record format and the environment it reads.
#include <windows.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t buffer[2048];
  const DWORD n = ::GetEnvironmentVariableW(name, buffer, 2048);
  return (n > 0 && n < 2048) ? std::wstring(buffer, n) : std::wstring();
}

// The command line after the program's own token, exactly as received apart
// from the blanks that separate it from the program token.
std::wstring ArgumentText() {
  const wchar_t* p = ::GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::wstring ProgramName() {
  wchar_t path[MAX_PATH * 2] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring full(path, n);
  const std::size_t slash = full.find_last_of(L"\\/");
  return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

std::wstring WorkingFolder() {
  wchar_t folder[MAX_PATH * 2] = {};
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, folder);
  return std::wstring(folder, n);
}

int ShowCommand() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  ::GetStartupInfoW(&si);
  return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// One line per start and per end of the program: event ("start" or "exit"),
// program, argument text, working folder, show command, process id, and for
// an end its exit code; separated by tabs, in UTF-8. Each line is written in
// one call so concurrent programs do not interleave.
void Record(const char* event, const std::string& extra = {}) {
  const std::wstring log = Env(L"ZANDOR_DEMO_LOG");
  if (log.empty()) return;
  std::string line = std::string(event) + "\t" + Utf8(ProgramName()) + "\t" + Utf8(ArgumentText()) + "\t" +
                     Utf8(WorkingFolder()) + "\t" + std::to_string(ShowCommand()) + "\t" +
                     std::to_string(::GetCurrentProcessId());
  if (!extra.empty()) line += "\t" + extra;
  line += "\n";
  HANDLE file = ::CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}

// The elevation of this program's token, as the line "token ... ELEVATION"
// records it: "full" (an administrator's elevated token), "limited" (the
// limited one of that pair) or "default" (no pair).
std::string TokenElevationText() {
  HANDLE token = nullptr;
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  const bool known = ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) &&
                     ::GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
  if (token != nullptr) ::CloseHandle(token);
  if (!known) return "unknown";
  return type == TokenElevationTypeFull ? "full" : type == TokenElevationTypeLimited ? "limited" : "default";
}

LRESULT CALLBACK ClientWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(window, &ps);
      RECT rc;
      ::GetClientRect(window, &rc);
      const std::wstring text = L"Zandor demo client\n" DEMO_VERSION_TEXT L"\n\nThe client was installed.";
      ::DrawTextW(dc, text.c_str(), -1, &rc, DT_CENTER | DT_NOPREFIX);
      ::EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

int RunClientWindow(int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ClientWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"ZandorDemoClient";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowW(L"ZandorDemoClient", L"Zandor demo client", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 360, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, show);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

int Run() {
  const int show = ShowCommand();
  if (DEMO_HAS_WINDOW && show != SW_HIDE && Env(L"ZANDOR_DEMO_QUIET").empty()) return RunClientWindow(show);
  if (!Env(L"ZANDOR_DEMO_STAY").empty()) {
    // Kept alive until something ends the process (which then records no exit).
    for (;;) ::Sleep(INFINITE);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Record("start");
  Record("token", TokenElevationText());
  const int code = Run();
  Record("exit", std::to_string(code));
  return code;
}
