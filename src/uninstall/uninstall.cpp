#include "uninstall/uninstall.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include "core/client_keys.h"
#include "core/install_record.h"
#include "core/shortcut_paths.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "setup/process_control.h"
#include "win/error.h"
#include "win/files.h"
#include "win/os_version.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/shell_link.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor::uninstall {

namespace {

constexpr char kShellFoldersKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kRecordName[] = "\\Install.log";

// An absolute folder below a drive root ("C:\Games\zandor"), without
// trailing separators.
std::optional<std::string> UsableFolder(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  text = utf8::WithoutTrailingSeparators(text);
  if (text.size() < 4 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != ':' || text[2] != '\\')
    return std::nullopt;
  return std::string(text);
}

std::string Utf8(const char* cp936) { return win::Utf8From936(cp936); }

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(win::Wide(path).c_str()); }

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The volume and file index of a file, so a path spelt another way (letter
// case, a short name) is still known as the same file.
struct FileId {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
  const win::UniqueHandle file(::CreateFileW(win::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The folder as the file system resolves it, links and junctions followed;
// empty when it cannot be opened.
std::string ResolvedFolder(const std::string& folder) {
  const win::UniqueHandle handle(::CreateFileW(win::Wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return {};
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(handle.get(), path.data(), static_cast<DWORD>(path.size()), 0);
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\" + path.substr(7);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path = path.substr(4);
  return win::Narrow(path);
}

class Removal {
 public:
  Removal(const UninstallJob& job, UninstallResult& result)
      : job_(job),
        result_(result),
        own_(job.own_path.empty() ? std::nullopt : IdOf(job.own_path)),
        resolved_root_(ResolvedFolder(job.folder)) {}

  void Files();
  void Links();
  void Registry();

 private:
  void DeleteListed(const std::string& target);
  bool WayIsPlain(const std::string& relative) const;
  void RemoveEmptyFolders(const std::set<std::string>& folders);
  void CollectKept();
  void RemoveLinkIfOurs(const std::string& link);
  void DeleteKey(HKEY root, const char* path, const char* shown);
  void Fail(const std::string& what, DWORD code) { result_.failed.push_back(what + ": " + win::SystemErrorText(code)); }

  const UninstallJob& job_;
  UninstallResult& result_;
  std::optional<FileId> own_;
  std::string resolved_root_;
};

// Every folder on the way from the install folder to the file must be a real
// folder: behind a link or junction lies somewhere else, which is never
// entered; a missing folder means nothing of the install is left there.
bool Removal::WayIsPlain(const std::string& relative) const {
  for (const std::string& folder : FoldersOnTheWay(relative))
    if (!IsPlainFolder(AttributesOf(job_.folder + "\\" + win::Utf8From936(folder)))) return false;
  return true;
}

void Removal::DeleteListed(const std::string& target) {
  const std::wstring wide = win::Wide(target);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;  // already gone
  // A folder where the install put a file is not the install's to empty.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
  // A second guard beside the attribute check of the way there: the file's
  // folder, as the file system resolves it, lies in the install folder.
  if (!resolved_root_.empty()) {
    const std::string resolved = ResolvedFolder(std::string(utf8::WithoutTrailingSeparators(utf8::FolderPart(target))));
    if (resolved.empty() ||
        !(utf8::EqualsIgnoringAsciiCase(resolved, resolved_root_) || utf8::IsBelowFolder(resolved, resolved_root_)))
      return;
  }
  if (own_ && IdOf(target) == own_) {
    result_.own_file_left = true;
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ::SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (::DeleteFileW(wide.c_str())) return;
  // Held open by a program that is still running: it goes at the next
  // restart where the system allows that (administrator rights).
  result_.in_use.push_back(target);
  if (::MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) result_.at_restart.push_back(target);
}

void Removal::RemoveEmptyFolders(const std::set<std::string>& folders) {
  std::vector<std::string> deepest_first(folders.begin(), folders.end());
  std::stable_sort(deepest_first.begin(), deepest_first.end(), [](const std::string& a, const std::string& b) {
    return FoldersOnTheWay(a).size() > FoldersOnTheWay(b).size();
  });
  for (const std::string& relative : deepest_first) {
    const std::string folder = job_.folder + "\\" + win::Utf8From936(relative);
    if (!IsPlainFolder(AttributesOf(folder))) continue;
    // Fails for a folder that still holds something: the player's files and
    // their folders stay.
    if (::RemoveDirectoryW(win::Wide(folder).c_str())) continue;
    if (!result_.at_restart.empty()) ::MoveFileExW(win::Wide(folder).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

void Removal::CollectKept() {
  win::ForEachBelow(job_.folder, [&](const std::string& path, DWORD attributes) {
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) return;  // its files are listed themselves
    if (std::find(result_.in_use.begin(), result_.in_use.end(), path) != result_.in_use.end()) return;
    if (own_ && IdOf(path) == own_) return;
    result_.kept.push_back(path);
  });
}

void Removal::Files() {
  const std::string record = job_.folder + kRecordName;
  if (!win::FileExists(record)) return;  // the files stay: nothing says which are the install's
  std::string text;
  try {
    text = win::ReadFileBytes(record);
  } catch (const win::Win32Error& error) {
    result_.failed.push_back(error.what());
    return;
  }
  result_.had_record = true;
  std::set<std::string> folders;
  for (const RecordLine& line : ReadInstallRecord(text)) {
    if (line.kind == RecordLineKind::kFailureRecord) continue;  // its file has a line of its own
    if (line.kind == RecordLineKind::kOutside) {
      result_.refused.push_back(win::Utf8From936(line.path));
      continue;
    }
    for (std::string& folder : FoldersOnTheWay(line.path)) folders.insert(std::move(folder));
    if (WayIsPlain(line.path)) DeleteListed(job_.folder + "\\" + win::Utf8From936(line.path));
  }
  DeleteListed(record);
  RemoveEmptyFolders(folders);
  CollectKept();
  if (!result_.own_file_left && ::RemoveDirectoryW(win::Wide(job_.folder).c_str())) return;
  if (!result_.at_restart.empty()) ::MoveFileExW(win::Wide(job_.folder).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Only a link that still points into the install folder is the install's:
// one of that name made since for another program stays.
void Removal::RemoveLinkIfOurs(const std::string& link) {
  if (!win::FileExists(link)) return;
  const std::optional<std::string> target = win::ReadLinkTarget(link);
  if (!target || !utf8::IsBelowFolder(*target, job_.folder)) return;
  const std::wstring wide = win::Wide(link);
  if (!::DeleteFileW(wide.c_str())) return Fail("cannot delete " + link, ::GetLastError());
  ::SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, wide.c_str(), nullptr);
}

void Removal::Links() {
  if (const std::string desktop = win::KnownFolder(FOLDERID_Desktop); !desktop.empty())
    RemoveLinkIfOurs(desktop + kClientLinkName);
  // What an install as the system account made for all users.
  if (const std::string desktop = win::KnownFolder(FOLDERID_PublicDesktop); !desktop.empty())
    RemoveLinkIfOurs(desktop + kClientLinkName);
  if (const std::string programs = win::KnownFolder(FOLDERID_CommonPrograms); !programs.empty()) {
    const std::string menu = programs + kProductMenuFolderName;
    RemoveLinkIfOurs(menu + "\\" + Utf8(texts::kStartLinkName));
    RemoveLinkIfOurs(menu + "\\" + Utf8(texts::kUninstallLinkName));
    if (IsPlainFolder(AttributesOf(menu)) && ::RemoveDirectoryW(win::Wide(menu).c_str()))
      ::SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHW, win::Wide(menu).c_str(), nullptr);
  }

  // The menu folder is read, never made: the install's own lookup creates it.
  if (const win::RegKey key = win::RegKey::Open(HKEY_CURRENT_USER, kShellFoldersKey, KEY_QUERY_VALUE)) {
    const std::optional<std::string> programs = key.ReadString("Programs");
    if (programs && !programs->empty()) {
      const std::string menu = *programs + kProductMenuFolderName;
      RemoveLinkIfOurs(menu + "\\" + Utf8(texts::kStartLinkName));
      RemoveLinkIfOurs(menu + "\\" + Utf8(texts::kUninstallLinkName));
      if (IsPlainFolder(AttributesOf(menu)) && ::RemoveDirectoryW(win::Wide(menu).c_str()))
        ::SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHW, win::Wide(menu).c_str(), nullptr);
    }
  }

  const std::string appdata = win::KnownFolder(FOLDERID_RoamingAppData);
  if (appdata.empty()) return;
  RemoveLinkIfOurs(QuickLaunchFolder(appdata) + kClientLinkName);
  const std::string pinned = PinnedTaskbarLink(appdata);
  if (win::ReportedMajorVersion() == 6 && win::FileExists(pinned)) {
    // The shell's unpin verb takes the pin off the taskbar; the result is
    // not looked at, since the file is checked next.
    ::ShellExecuteW(nullptr, L"TaskbarunPin", win::Wide(pinned).c_str(), nullptr, nullptr, SW_SHOW);
  }
  RemoveLinkIfOurs(pinned);
}

void Removal::DeleteKey(HKEY root, const char* path, const char* shown) {
  if (!win::DeleteKeyTree(root, path)) result_.failed.push_back(std::string("cannot remove the registry key ") + shown);
}

void Removal::Registry() {
  DeleteKey(HKEY_LOCAL_MACHINE, keys::kUninstallEntry, "HKEY_LOCAL_MACHINE\\...\\Uninstall\\zandor");
  DeleteKey(HKEY_LOCAL_MACHINE, keys::kProduct, "HKEY_LOCAL_MACHINE\\SOFTWARE\\zandor");
  DeleteKey(HKEY_CLASSES_ROOT, keys::kProtocol, "HKEY_CLASSES_ROOT\\zdtd");
  // The compatibility values of this folder's programs; those of other
  // programs (the installer's own file among them) stay.
  if (const win::RegKey key = win::RegKey::Open(HKEY_CURRENT_USER, keys::kCompatibilityPersisted)) {
    for (const std::string& name : key.ValueNames())
      if (utf8::IsBelowFolder(name, job_.folder)) key.DeleteValue(name);
  }
  if (const win::RegKey key = win::RegKey::Open(HKEY_CURRENT_USER, keys::kRun)) {
    const std::optional<std::string> value = key.ReadString(keys::kRunValueName);
    std::string_view program = value ? std::string_view(*value) : std::string_view();
    if (program.size() >= 2 && program.front() == '"') program = program.substr(1, program.find('"', 1) - 1);
    if (value && utf8::IsBelowFolder(program, job_.folder)) key.DeleteValue(keys::kRunValueName);
  }
}

std::string UserDataFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(L"appdata", buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(n);
  }
  const std::string folder = win::Narrow(buffer) + "\\zandor";
  return win::DirectoryExists(folder) ? folder : std::string();
}

void AppendList(std::string& text, const char* heading, const std::vector<std::string>& items, std::size_t max_items) {
  if (items.empty()) return;
  text += "\r\n\r\n" + Utf8(heading);
  for (std::size_t i = 0; i < items.size() && i < max_items; ++i) text += "\r\n" + items[i];
  if (items.size() > max_items) text += "\r\n" + Utf8(texts::kUninstallMoreText);
}

}  // namespace

std::optional<std::string> FindInstall(std::string_view own_folder) {
  if (const win::RegKey key = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct, KEY_QUERY_VALUE)) {
    if (const std::optional<std::string> path = key.ReadString(keys::kProductPathValue); path && !path->empty())
      return UsableFolder(*path);
  }
  if (const win::RegKey key = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kUninstallEntry, KEY_QUERY_VALUE)) {
    if (std::optional<std::string> command = key.ReadString("UninstallString"); command && !command->empty()) {
      if (command->front() == '"') *command = command->substr(1, command->find('"', 1) - 1);
      return UsableFolder(utf8::FolderPart(*command));
    }
  }
  if (win::FileExists(std::string(utf8::WithoutTrailingSeparators(own_folder)) + kRecordName))
    return UsableFolder(own_folder);
  return std::nullopt;
}

UninstallResult RemoveInstall(const UninstallJob& job) {
  UninstallResult result;
  // The install's rule: every program of the client asked to end, then time
  // for them to let go of their files.
  if (StopProcessesByName({"Qzupd.exe", "zandor.exe", "ZdHelper.exe", "zdtip.exe"}) > 0) ::Sleep(job.settle_ms);
  Removal removal(job, result);
  removal.Files();
  try {
    removal.Links();
  } catch (const std::exception& error) {
    result.failed.push_back(error.what());
  }
  removal.Registry();
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  result.user_data = UserDataFolder();
  return result;
}

int ExitCodeOf(const UninstallResult& result) {
  if (!result.failed.empty()) return kExitStepFailed;
  if (!result.in_use.empty() || !result.had_record) return kExitFilesLeft;
  return kExitRemoved;
}

bool NeedsLog(const UninstallResult& result) {
  return !result.had_record || !result.in_use.empty() || !result.refused.empty() || !result.failed.empty();
}

std::string SummaryText(const UninstallResult& result, std::string_view folder, std::size_t max_items) {
  std::string text;
  if (!result.failed.empty()) {
    text = Utf8(texts::kUninstallFailedText);
    for (const std::string& failure : result.failed) text += "\r\n" + failure;
  } else if (!result.had_record) {
    text = Utf8(texts::kUninstallNoLogText) + "\r\n" + std::string(folder);
  } else {
    text = Utf8(texts::kUninstallDoneText);
  }
  AppendList(text, texts::kUninstallInUseText, result.in_use, max_items);
  AppendList(text, texts::kUninstallAtRestartText, result.at_restart, max_items);
  AppendList(text, texts::kUninstallRefusedText, result.refused, max_items);
  AppendList(text, texts::kUninstallKeptFilesText, result.kept, max_items);
  if (!result.user_data.empty()) AppendList(text, texts::kUninstallKeptUserDataText, {result.user_data}, 1);
  return text;
}

}  // namespace zandor::uninstall
