#include "setup/player_start.h"

#include <vector>

#include "core/log_line.h"
#include "win/wow64_redirection.h"

namespace zandor {

namespace {

struct Closer {
  HANDLE handle = nullptr;
  ~Closer() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

std::wstring CommandLine(const std::wstring& file, const std::wstring& parameters) {
  std::wstring command = L"\"" + file + L"\"";
  if (!parameters.empty()) command += L" " + parameters;
  return command;
}

STARTUPINFOW ShownAs(int show) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  return startup;
}

const wchar_t* FolderOrNull(const std::wstring& folder) { return folder.empty() ? nullptr : folder.c_str(); }

HANDLE Started(BOOL created, PROCESS_INFORMATION& info) {
  if (!created) return nullptr;
  ::CloseHandle(info.hThread);
  return info.hProcess;
}

// The session's shell, when its token is not elevated or is this process's
// own user's: the process that owns the desktop's shell window.
HANDLE OpenShell() {
  const HWND shell = ::GetShellWindow();
  DWORD id = 0;
  if (shell == nullptr || ::GetWindowThreadProcessId(shell, &id) == 0 || id == 0) return nullptr;
  return ::OpenProcess(PROCESS_CREATE_PROCESS | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
}

HANDLE StartAsChildOf(HANDLE parent, const std::wstring& file, const std::wstring& parameters,
                      const std::wstring& folder, int show) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return nullptr;
  HANDLE started = nullptr;
  if (::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent, sizeof parent, nullptr,
                                  nullptr)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo = ShownAs(show);
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    std::wstring command = CommandLine(file, parameters);
    PROCESS_INFORMATION info{};
    started =
        Started(::CreateProcessW(file.c_str(), command.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                                 nullptr, FolderOrNull(folder), &startup.StartupInfo, &info),
                info);
  }
  ::DeleteProcThreadAttributeList(attributes);
  return started;
}

// The limited token linked to this process's elevated one, as a primary
// token; null where the system does not hand it out as one.
HANDLE LinkedPrimaryToken() {
  Closer own;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &own.handle)) return nullptr;
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  if (!::GetTokenInformation(own.handle, TokenElevationType, &type, sizeof type, &size) ||
      type != TokenElevationTypeFull)
    return nullptr;
  TOKEN_LINKED_TOKEN linked{};
  if (!::GetTokenInformation(own.handle, TokenLinkedToken, &linked, sizeof linked, &size)) return nullptr;
  Closer limited{linked.LinkedToken};
  HANDLE primary = nullptr;
  if (!::DuplicateTokenEx(limited.handle, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, nullptr,
                          SecurityImpersonation, TokenPrimary, &primary))
    return nullptr;
  // Only a token that is in fact not elevated will do.
  TOKEN_ELEVATION elevation{};
  if (!::GetTokenInformation(primary, TokenElevation, &elevation, sizeof elevation, &size) ||
      elevation.TokenIsElevated) {
    ::CloseHandle(primary);
    return nullptr;
  }
  return primary;
}

}  // namespace

bool TokenIsElevated(HANDLE process) {
  Closer token;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token.handle)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token.handle, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

PlayerStart StartAsPlayer(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
                          int show) {
  win::ExpectRedirectionOn("CreateProcess");
  PlayerStart start;
  if (!TokenIsElevated(::GetCurrentProcess())) {
    start.path = PlayerStartPath::kOwnToken;
    STARTUPINFOW startup = ShownAs(show);
    std::wstring command = CommandLine(file, parameters);
    PROCESS_INFORMATION info{};
    start.process = Started(::CreateProcessW(file.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                             FolderOrNull(folder), &startup, &info),
                            info);
    return start;
  }
  if (Closer shell{OpenShell()}; shell.handle != nullptr) {
    start.path = PlayerStartPath::kShellParent;
    start.process = StartAsChildOf(shell.handle, file, parameters, folder, show);
    return start;
  }
  if (Closer token{LinkedPrimaryToken()}; token.handle != nullptr) {
    start.path = PlayerStartPath::kLinkedToken;
    STARTUPINFOW startup = ShownAs(show);
    std::wstring command = CommandLine(file, parameters);
    PROCESS_INFORMATION info{};
    start.process = Started(::CreateProcessAsUserW(token.handle, file.c_str(), command.data(), nullptr, nullptr, FALSE,
                                                   0, nullptr, FolderOrNull(folder), &startup, &info),
                            info);
    return start;
  }
  // Elevated with no token of the player's: rather nothing than a game with
  // the machine's rights.
  LogLine("start as the player: no token of the player's, not started");
  return start;
}

void StartAsPlayerAndForget(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
                            int show) {
  const PlayerStart start = StartAsPlayer(file, parameters, folder, show);
  if (start.process != nullptr) ::CloseHandle(start.process);
}

}  // namespace zandor
