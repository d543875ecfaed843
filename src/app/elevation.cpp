#include "app/elevation.h"

#include <windows.h>
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/log_line.h"
#include "setup/exit_codes.h"
#include "setup/player_profile.h"
#include "setup/player_start.h"
#include "win/module.h"
#include "win/shell_folders.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::app {

namespace {

constexpr std::wstring_view kHandOverSwitch = L"/PLAYER=";
constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\zandor-setup-player-";
constexpr std::size_t kKeyLength = 32;
constexpr DWORD kMessageLimit = 64 * 1024;

struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : h(other.h) { other.h = nullptr; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h != nullptr) ::CloseHandle(h);
  }
};

// The command line after the program's own name, as the system splits it:
// a quoted name runs to the next quote, an unquoted one to the first blank.
std::wstring_view ArgumentsOf(std::wstring_view line) {
  std::size_t end = 0;
  if (!line.empty() && line.front() == L'"') {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = line.size();
  }
  line.remove_prefix(end);
  while (!line.empty() && (line.front() == L' ' || line.front() == L'\t')) line.remove_prefix(1);
  return line;
}

std::wstring_view ProgramNameOf(std::wstring_view line) {
  return line.substr(0, line.size() - ArgumentsOf(line).size());
}

bool IsKey(std::wstring_view key) {
  if (key.size() != kKeyLength) return false;
  for (const wchar_t c : key)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  return true;
}

// The hand-over argument's key when the command line starts with one: the
// elevated instance's first argument, put there by the player's instance.
// Anything else after the switch is no key, and the run is refused.
std::optional<std::wstring> HandOverKey(std::wstring_view arguments) {
  if (arguments.substr(0, kHandOverSwitch.size()) != kHandOverSwitch) return std::nullopt;
  arguments.remove_prefix(kHandOverSwitch.size());
  return std::wstring(arguments.substr(0, arguments.find_first_of(L" \t")));
}

std::wstring NewKey() {
  GUID guid{};
  if (FAILED(::CoCreateGuid(&guid))) return {};
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  const auto* bytes = reinterpret_cast<const unsigned char*>(&guid);
  std::wstring key;
  for (std::size_t i = 0; i < sizeof guid; ++i) {
    key += kDigits[bytes[i] >> 4];
    key += kDigits[bytes[i] & 15];
  }
  return key;
}

std::string Variable(const wchar_t* name) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return win::Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

// The folders of the player's own profile, as this process (the player's)
// finds them: the application data folder as the per-user files find it
// (the variable, else the known folder), the desktop and the programs menu.
PlayerProfile OwnFolders() {
  PlayerProfile folders;
  folders.appdata = Variable(L"APPDATA");
  if (folders.appdata.empty()) folders.appdata = win::KnownFolder(FOLDERID_RoamingAppData);
  folders.desktop = win::KnownFolder(FOLDERID_Desktop);
  folders.programs = win::KnownFolder(FOLDERID_Programs);
  return folders;
}

#ifdef ZANDOR_TEST_HOOKS
// Test builds only: under Wine every program starts elevated, so the tests
// make a player's instance of this variable's value (a profile folder) to
// take the path of an installer started without elevation, with that
// folder's application data, desktop and programs menu as the player's.
std::optional<PlayerProfile> TestPlayer() {
  const std::string root = Variable(L"ZANDOR_TEST_AS_PLAYER");
  if (root.empty()) return std::nullopt;
  return PlayerProfile{.sid = {},
                       .appdata = root + "\\AppData\\Roaming",
                       .desktop = root + "\\Desktop",
                       .programs = root + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"};
}
#else
std::optional<PlayerProfile> TestPlayer() { return std::nullopt; }
#endif

std::string Message(const PlayerProfile& folders) {
  return "appdata=" + folders.appdata + "\ndesktop=" + folders.desktop + "\nprograms=" + folders.programs + "\n";
}

// The pipe's security: SYSTEM, the administrators and the player; nobody
// else may connect or make another instance.
Handle MakePipe(const std::wstring& name) {
  HANDLE token = nullptr;
  std::string sid;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    sid = TokenUserSid(token);
    ::CloseHandle(token);
  }
  if (sid.empty()) return Handle();
  const std::wstring sddl = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;" + win::Wide(sid) + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return Handle();
  SECURITY_ATTRIBUTES attributes{
      .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = descriptor, .bInheritHandle = FALSE};
  Handle pipe(
      ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kMessageLimit, 0, 0, &attributes));
  ::LocalFree(descriptor);
  return pipe;
}

// Waits for the elevated instance to connect and writes it the folders; a
// client that is not that process is turned away. Returns when the message
// is read or the elevated instance has ended.
void Serve(HANDLE pipe, HANDLE child, const std::string& message) {
  const DWORD child_id = ::GetProcessId(child);
  Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (event.h == nullptr) return;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.h;
    ::ResetEvent(event.h);
    bool connected = ::ConnectNamedPipe(pipe, &overlapped) != FALSE;
    const DWORD error = ::GetLastError();
    if (!connected && error == ERROR_PIPE_CONNECTED) connected = true;
    if (!connected && error != ERROR_IO_PENDING) return;
    if (!connected) {
      const HANDLE waits[] = {event.h, child};
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(pipe, &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
        return;
      }
      DWORD ignored = 0;
      if (!::GetOverlappedResult(pipe, &overlapped, &ignored, FALSE)) return;
    }
    ULONG client = 0;
    if (!::GetNamedPipeClientProcessId(pipe, &client) || client != child_id) {
      LogLine("player's pipe: a process other than the elevated installer connected, turned away");
      ::DisconnectNamedPipe(pipe);
      continue;
    }
    OVERLAPPED write{};
    write.hEvent = event.h;
    ::ResetEvent(event.h);
    DWORD written = 0;
    if (!::WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), nullptr, &write) &&
        ::GetLastError() != ERROR_IO_PENDING)
      return;
    ::GetOverlappedResult(pipe, &write, &written, TRUE);
    // Every byte read before the pipe goes: its end is the message's end.
    ::FlushFileBuffers(pipe);
    return;
  }
}

// The player's instance: the elevated one started, served and waited for.
int RunElevated(const PlayerProfile& folders) {
  const std::wstring key = NewKey();
  if (key.size() != kKeyLength) return kExitCannotStart;
  Handle pipe = MakePipe(kPipePrefix + key);
  if (pipe.h == nullptr) return kExitCannotStart;

  const std::wstring file = win::Wide(win::ModulePath());
  const std::wstring parameters =
      std::wstring(kHandOverSwitch) + key + L" " + std::wstring(ArgumentsOf(::GetCommandLineW()));
  std::vector<wchar_t> folder(MAX_PATH * 4);
  const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  start.lpVerb = L"runas";
  start.lpFile = file.c_str();
  start.lpParameters = parameters.c_str();
  start.lpDirectory = n > 0 && n < folder.size() ? folder.data() : nullptr;
  // Shown as this instance was asked to be shown.
  STARTUPINFOW own{};
  own.cb = sizeof own;
  ::GetStartupInfoW(&own);
  start.nShow = (own.dwFlags & STARTF_USESHOWWINDOW) != 0 ? own.wShowWindow : SW_SHOWNORMAL;
  win::ExpectRedirectionOn("ShellExecuteEx");
  if (!::ShellExecuteExW(&start)) return ::GetLastError() == ERROR_CANCELLED ? kExitCancelled : kExitCannotStart;
  if (start.hProcess == nullptr) return kExitCannotStart;
  const Handle child(start.hProcess);

  Serve(pipe.h, child.h, Message(folders));
  // Closed before the wait: its end tells the elevated instance the message
  // is whole.
  ::CloseHandle(pipe.h);
  pipe.h = nullptr;
  ::WaitForSingleObject(child.h, INFINITE);
  DWORD code = kExitCannotStart;
  if (!::GetExitCodeProcess(child.h, &code)) code = kExitCannotStart;
  return static_cast<int>(code);
}

DWORD ParentProcessId() {
  struct BasicInformation {
    LONG_PTR exit_status;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR priority;
    ULONG_PTR process_id;
    ULONG_PTR parent_process_id;
  };
  using Query = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query =
      ntdll == nullptr
          ? nullptr
          : reinterpret_cast<Query>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationProcess")));
  BasicInformation information{};
  if (query == nullptr || query(::GetCurrentProcess(), 0, &information, sizeof information, nullptr) < 0) return 0;
  return static_cast<DWORD>(information.parent_process_id);
}

// A folder the player's instance named: empty (the step then makes nothing,
// as for a profile without it), or a full local or network path of a folder
// that exists. Device paths and relative names are refused.
bool FolderAccepted(const std::string& folder) {
  if (folder.empty()) return true;
  const bool drive = folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\' &&
                     ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
  const bool share = folder.size() > 2 && folder.compare(0, 2, "\\\\") == 0 && folder[2] != '?' && folder[2] != '.';
  if (!drive && !share) return false;
  if (folder.find('\n') != std::string::npos || folder.find('\0') != std::string::npos) return false;
  const DWORD attributes = ::GetFileAttributesW(win::Wide(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<PlayerProfile> ParseMessage(std::string_view text) {
  PlayerProfile folders;
  bool appdata = false, desktop = false, programs = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, equals);
    const std::string value(line.substr(equals + 1));
    if (name == "appdata" && !appdata) {
      folders.appdata = value;
      appdata = true;
    } else if (name == "desktop" && !desktop) {
      folders.desktop = value;
      desktop = true;
    } else if (name == "programs" && !programs) {
      folders.programs = value;
      programs = true;
    } else {
      return std::nullopt;
    }
  }
  if (!appdata || !desktop || !programs) return std::nullopt;
  return folders;
}

// The elevated instance: the player's folders read from the pipe its parent
// serves, and the player's account from that parent's token.
bool TakePlayerProfile(const std::wstring& key) {
  if (!IsKey(key)) {
    LogLine("player's hand-over: not a key of ours, run refused");
    return false;
  }
  const std::wstring name = kPipePrefix + key;
  Handle pipe;
  for (int attempt = 0; attempt < 5 && pipe.h == nullptr; ++attempt) {
    // Identification only: the pipe's server cannot act as this account.
    const HANDLE opened = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      pipe.h = opened;
      break;
    }
    if (::GetLastError() != ERROR_PIPE_BUSY || !::WaitNamedPipeW(name.c_str(), 5000)) break;
  }
  if (pipe.h == nullptr) {
    LogLine("player's hand-over: the player's pipe cannot be opened, run refused");
    return false;
  }
  ULONG server = 0;
  const DWORD parent = ParentProcessId();
  if (!::GetNamedPipeServerProcessId(pipe.h, &server) || parent == 0 || server != parent) {
    LogLine("player's hand-over: the pipe is not served by the process that started this one, run refused");
    return false;
  }
  std::string message;
  char buffer[4096];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(pipe.h, buffer, sizeof buffer, &read, nullptr) || read == 0) break;
    message.append(buffer, read);
    if (message.size() > kMessageLimit) break;
  }
  std::optional<PlayerProfile> folders = message.size() <= kMessageLimit ? ParseMessage(message) : std::nullopt;
  if (!folders) {
    LogLine("player's hand-over: the player's folders did not arrive whole, run refused");
    return false;
  }
  for (const std::string* folder : {&folders->appdata, &folders->desktop, &folders->programs}) {
    if (!FolderAccepted(*folder)) {
      LogLine("player's hand-over: not a folder of the player's: " + *folder + ", run refused");
      return false;
    }
  }
  const Handle player(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server));
  HANDLE token = nullptr;
  if (player.h != nullptr && ::OpenProcessToken(player.h, TOKEN_QUERY, &token)) {
    folders->sid = TokenUserSid(token);
    ::CloseHandle(token);
  }
  if (folders->sid.empty()) {
    LogLine("player's hand-over: the player's account cannot be read, run refused");
    return false;
  }
  LogLine("player's profile: account " + folders->sid + ", application data " + folders->appdata + ", desktop " +
          folders->desktop + ", programs menu " + folders->programs);
  SetPlayerProfile(*std::move(folders));
  return true;
}

}  // namespace

std::optional<int> ElevateForPlayer() {
  if (HandOverKey(ArgumentsOf(::GetCommandLineW()))) return std::nullopt;
  if (const std::optional<PlayerProfile> test_player = TestPlayer()) return RunElevated(*test_player);
  if (TokenIsElevated(::GetCurrentProcess())) return std::nullopt;
  return RunElevated(OwnFolders());
}

bool TakeHandedOverProfile() {
  const std::optional<std::wstring> key = HandOverKey(ArgumentsOf(::GetCommandLineW()));
  return !key || TakePlayerProfile(*key);
}

std::wstring PlayerCommandLine() {
  const std::wstring_view line = ::GetCommandLineW();
  std::wstring_view arguments = ArgumentsOf(line);
  if (!HandOverKey(arguments)) return std::wstring(line);
  arguments.remove_prefix(std::min(arguments.size(), arguments.find_first_of(L" \t")));
  while (!arguments.empty() && (arguments.front() == L' ' || arguments.front() == L'\t')) arguments.remove_prefix(1);
  std::wstring result(ProgramNameOf(line));
  while (!result.empty() && (result.back() == L' ' || result.back() == L'\t')) result.pop_back();
  if (!arguments.empty()) result.append(L" ").append(arguments);
  return result;
}

}  // namespace zandor::app
