#include "uninstall/self_removal.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/install_record.h"
#include "core/utf8_text.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor::uninstall {

namespace {

void AtRestart(const std::wstring& path) { ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); }

std::wstring TempFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  return buffer;
}

// The file of a process the finishing copy waits for.
std::string ImageOf(HANDLE process) {
  std::wstring buffer(32768, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!::QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) return {};
  buffer.resize(size);
  return win::Narrow(buffer);
}

// The loader lets go of a program's file a moment after the process ended.
bool DeleteWhenReleased(const std::wstring& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::DeleteFileW(file.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    ::Sleep(50);
  }
  return false;
}

}  // namespace

bool StartSelfRemoval(std::string_view own_path, std::string_view folder) {
  const std::wstring own = win::Wide(own_path);
  const std::wstring temp = TempFolder();
  const std::wstring copy = temp + L"~zdun" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
  bool started = false;
  if (!temp.empty() && ::CopyFileW(own.c_str(), copy.c_str(), FALSE)) {
    // Held until this process ends: the copy's file is deleted once that
    // handle is closed and the copy no longer runs from it.
    const HANDLE on_close = ::CreateFileW(copy.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const bool deletes_itself = on_close != INVALID_HANDLE_VALUE;
    // The copy gets a handle of this process by inheritance, not its id:
    // this process may have ended before the copy could open it by id.
    HANDLE self = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self,
                      SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0);
    std::wstring command = L"\"" + copy + L"\" " + kFinishSwitch + L" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" " +
                           (deletes_itself ? L"1" : L"0") + L" \"" + win::Wide(folder) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    started = self != nullptr && ::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                                  temp.c_str(), &startup, &info) != 0;
    if (self != nullptr) ::CloseHandle(self);
    if (started) {
      ::CloseHandle(info.hThread);
      ::CloseHandle(info.hProcess);
    } else {
      if (deletes_itself) ::CloseHandle(on_close);  // deletes the copy
      ::DeleteFileW(copy.c_str());
    }
    // On success the handle stays open on purpose until the process ends.
  }
  if (!started) {
    AtRestart(own);
    AtRestart(win::Wide(folder));
  }
  return started;
}

int FinishSelfRemoval(HANDLE uninstaller, std::string_view folder, bool deletes_itself) {
  int code = 0;
  const win::UniqueHandle process(uninstaller);
  const std::string image = process ? ImageOf(process.get()) : std::string();
  if (!image.empty() && utf8::IsBelowFolder(image, folder) &&
      ::WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0) {
    const std::wstring file = win::Wide(image);
    const bool deleted = DeleteWhenReleased(file);
    if (!deleted) AtRestart(file);
    // The folders from the program's own up to the install folder, each
    // removed only when empty.
    std::string at(utf8::WithoutTrailingSeparators(utf8::FolderPart(image)));
    const std::string top(utf8::WithoutTrailingSeparators(folder));
    for (;;) {
      const std::wstring wide = win::Wide(at);
      if (!::RemoveDirectoryW(wide.c_str()) && !deleted) AtRestart(wide);
      if (at.size() <= top.size() || !utf8::IsBelowFolder(at, top)) break;
      at = std::string(utf8::WithoutTrailingSeparators(utf8::FolderPart(at)));
    }
    code = deleted ? 0 : 1;
  } else {
    code = 1;
  }
  if (!deletes_itself) {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    AtRestart(self);
  }
  return code;
}

}  // namespace zandor::uninstall
