#include "uninstall/self_removal.h"

#include <ntsecapi.h>
#include <sddl.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "core/install_record.h"
#include "core/utf8_text.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor::uninstall {

namespace {

void AtRestart(const std::wstring& path) { ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); }

// The name of the copy in its folder.
constexpr wchar_t kCopyName[] = L"~zdun.exe";

// 16 hex digits from the system's random source; empty without one.
std::wstring RandomName() {
  unsigned char bytes[8];
  if (!::RtlGenRandom(bytes, sizeof bytes)) return {};
  std::wstring name;
  for (unsigned char byte : bytes) {
    wchar_t digits[3];
    std::swprintf(digits, 3, L"%02x", byte);
    name += digits;
  }
  return name;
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

namespace {

// A folder MakeCopyFolder made: "~zdun…" right in the elevated temporary
// folder. Only such a folder is the copy's to remove.
bool IsCopyFolder(const std::wstring& folder) {
  const std::string temp = win::Narrow(ElevatedTempFolder());
  const std::string path = win::Narrow(folder);
  if (temp.empty() || !utf8::IsBelowFolder(path, temp)) return false;
  const std::string name = path.substr(std::string(utf8::WithoutTrailingSeparators(temp)).size() + 1);
  return name.size() == 5 + 16 && name.compare(0, 5, "~zdun") == 0 && name.find('\\') == std::string::npos;
}

}  // namespace

std::wstring ElevatedTempFolder() {
  using GetTempPath2Function = DWORD(WINAPI*)(DWORD, LPWSTR);
  const auto get_temp_path2 = reinterpret_cast<GetTempPath2Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = get_temp_path2 != nullptr ? get_temp_path2(static_cast<DWORD>(buffer.size()), buffer.data())
                                            : ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  return buffer;
}

std::wstring MakeCopyFolder(const std::wstring& temp) {
  if (temp.empty()) return {};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
    return {};
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  std::wstring made;
  // A name that exists is never taken over: another one is drawn.
  for (int attempt = 0; attempt < 8 && made.empty(); ++attempt) {
    const std::wstring random = RandomName();
    if (random.empty()) break;
    const std::wstring folder = temp + L"~zdun" + random;
    if (::CreateDirectoryW(folder.c_str(), &attributes))
      made = folder;
    else if (::GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  ::LocalFree(descriptor);
  return made;
}

std::wstring PlaceCopy(const std::wstring& own, const std::wstring& folder) {
  const std::wstring copy = folder + L"\\" + kCopyName;
  return ::CopyFileW(own.c_str(), copy.c_str(), TRUE) ? copy : std::wstring();
}

void RemoveEmptyCopyFolders() {
  const std::wstring temp = ElevatedTempFolder();
  if (temp.empty()) return;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW((temp + L"~zdun*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchLimitToDirectories, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring folder = temp + found.cFileName;
    // Only an empty one goes: RemoveDirectory removes nothing else.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsCopyFolder(folder))
      ::RemoveDirectoryW(folder.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

bool StartSelfRemoval(std::string_view own_path, std::string_view folder) {
  const std::wstring own = win::Wide(own_path);
  RemoveEmptyCopyFolders();
  const std::wstring copy_folder = MakeCopyFolder(ElevatedTempFolder());
  const std::wstring copy = copy_folder.empty() ? std::wstring() : PlaceCopy(own, copy_folder);
  bool started = false;
  if (!copy.empty()) {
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
    // Inherited too: the single-instance claim, which the copy holds until it
    // ends (the caller made it inheritable).
    started = self != nullptr && ::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                                  copy_folder.c_str(), &startup, &info) != 0;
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
  if (!started && !copy_folder.empty()) ::RemoveDirectoryW(copy_folder.c_str());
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
  std::wstring self(32768, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  if (!deletes_itself) AtRestart(self);
  // The copy's folder: its file is still in it while the copy runs, and
  // nothing runs after the copy to remove the folder then; so it is removed
  // now where the system already let the file go, else at the restart (empty
  // by then). The next uninstaller removes it too, if it is still there.
  // Out of it first: a process's working folder cannot be removed.
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length > 0 && length < MAX_PATH) ::SetCurrentDirectoryW(system);
  const std::wstring own_folder = win::Wide(utf8::WithoutTrailingSeparators(utf8::FolderPart(win::Narrow(self))));
  if (IsCopyFolder(own_folder) && !::RemoveDirectoryW(own_folder.c_str())) AtRestart(own_folder);
  return code;
}

}  // namespace zandor::uninstall
