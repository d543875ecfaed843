#include "uninstall/uninstall.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <unordered_map>

#include "core/client_keys.h"
#include "core/install_record.h"
#include "core/log_line.h"
#include "core/shortcut_paths.h"
#include "core/temporary_name.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "setup/install_folder_trust.h"
#include "setup/process_control.h"
#include "setup/user_data_path.h"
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

std::optional<FileId> IdOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileId> IdOf(const std::string& path) {
  const win::UniqueHandle file(::CreateFileW(win::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::nullopt;
  return IdOfHandle(file.get());
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The system's own open call, which takes a name relative to an open folder:
// what is deleted is looked up in the folder that was checked, not along a
// path that could have changed since.
using NtOpenFileCall = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG);

NtOpenFileCall NtOpenFileOfSystem() {
  static const NtOpenFileCall call = reinterpret_cast<NtOpenFileCall>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtOpenFile")));
  return call;
}

constexpr LONG kStatusNameNotFound = static_cast<LONG>(0xC0000034);
constexpr LONG kStatusPathNotFound = static_cast<LONG>(0xC000003A);
constexpr LONG kStatusIsADirectory = static_cast<LONG>(0xC00000BA);
constexpr LONG kStatusNotADirectory = static_cast<LONG>(0xC0000103);
constexpr LONG kStatusSharingViolation = static_cast<LONG>(0xC0000043);

bool IsGone(LONG status) { return status == kStatusNameNotFound || status == kStatusPathNotFound; }

// Opens name (one part, no separator) in the open folder; status is the
// call's result.
win::UniqueHandle OpenIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG options, LONG& status,
                         ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
  const NtOpenFileCall open = NtOpenFileOfSystem();
  if (open == nullptr || name.empty() || name.size() > 32767) {
    status = kStatusNameNotFound;
    return {};
  }
  UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                      static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<PWSTR>(name.data())};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  status = open(&handle, access | SYNCHRONIZE, &attributes, &io, share,
                options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT);
  return win::UniqueHandle(status >= 0 ? handle : nullptr);
}

bool MarkForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A whole small file read through its open handle.
std::optional<std::string> ReadAll(HANDLE file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD done = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!::ReadFile(file, text.data() + at, static_cast<DWORD>(text.size() - at), &done, nullptr)) return std::nullopt;
    if (done == 0) break;
    at += done;
  }
  text.resize(at);
  return text;
}

class Removal {
 public:
  Removal(const UninstallJob& job, UninstallResult& result, CheckedFolder& root)
      : job_(job),
        result_(result),
        root_(root),
        own_(job.own_path.empty() ? std::nullopt : IdOf(job.own_path)),
        own_name_(win::Wide(utf8::FileNamePart(job.own_path))) {}

  void Files();
  void Links();
  void Registry();

 private:
  // A folder of the install as the records name it, with the files they
  // list in it. Folders are added outermost first, so each comes after its
  // parent, and the reverse order is bottom-up.
  struct Folder {
    std::size_t parent = 0;
    std::wstring name;  // its own name in the parent; empty for the install folder
    std::string path;   // full path, for messages and what only goes by name
    std::vector<std::wstring> files;
    win::UniqueHandle handle;
    std::string final_path;
    bool deletable = false;  // handle carries the right to delete the folder
  };

  std::size_t FolderOf(std::string_view relative_folder);
  void AddLine(const RecordLine& line);
  bool ReadRecord(const wchar_t* name);
  bool Open(Folder& folder);
  void DeleteIn(Folder& folder, std::wstring_view name);
  void SweepTemporaries(Folder& folder);
  void CollectKept();
  void RemoveLinkIfOurs(const std::string& link);
  void DeleteKey(HKEY root, const char* path, const char* shown);
  void Fail(const std::string& what, DWORD code) { result_.failed.push_back(what + ": " + win::SystemErrorText(code)); }

  const UninstallJob& job_;
  UninstallResult& result_;
  CheckedFolder& root_;
  std::optional<FileId> own_;
  std::wstring own_name_;
  std::vector<Folder> folders_;
  std::unordered_map<std::string, std::size_t> folder_by_relative_;
  bool marked_ = false;
};

// The folder's index, added with the folders on its way when new.
std::size_t Removal::FolderOf(std::string_view relative_folder) {
  if (relative_folder.empty()) return 0;
  if (const auto found = folder_by_relative_.find(std::string(relative_folder)); found != folder_by_relative_.end())
    return found->second;
  std::vector<std::string> way = FoldersOnTheWay(relative_folder);
  way.emplace_back(relative_folder);
  std::size_t parent = 0;
  for (std::size_t k = 0; k < way.size(); ++k) {
    if (const auto found = folder_by_relative_.find(way[k]); found != folder_by_relative_.end()) {
      parent = found->second;
      continue;
    }
    Folder added;
    added.parent = parent;
    added.name = win::Wide(win::Utf8From936(std::string_view(way[k]).substr(k == 0 ? 0 : way[k - 1].size() + 1)));
    added.path = job_.folder + "\\" + win::Utf8From936(way[k]);
    folders_.push_back(std::move(added));
    parent = folders_.size() - 1;
    folder_by_relative_.emplace(way[k], parent);
  }
  return parent;
}

void Removal::AddLine(const RecordLine& line) {
  if (line.kind == RecordLineKind::kFailureRecord) return;  // its file has a line of its own
  if (line.kind == RecordLineKind::kOutside) {
    result_.refused.push_back(win::Utf8From936(line.path));
    return;
  }
  const std::vector<std::string> way = FoldersOnTheWay(line.path);
  const std::string_view folder = way.empty() ? std::string_view() : std::string_view(way.back());
  const std::string_view name = std::string_view(line.path).substr(folder.empty() ? 0 : folder.size() + 1);
  if (name.empty()) return;
  const std::size_t index = FolderOf(folder);
  folders_[index].files.push_back(win::Wide(win::Utf8From936(name)));
}

// Reads one of the install's records in the install folder; false when it
// is not there.
bool Removal::ReadRecord(const wchar_t* name) {
  LONG status = 0;
  const win::UniqueHandle file =
      OpenIn(folders_[0].handle.get(), name, FILE_READ_DATA | FILE_READ_ATTRIBUTES, FILE_NON_DIRECTORY_FILE, status);
  if (!file) {
    if (!IsGone(status)) result_.failed.push_back("cannot read " + job_.folder + "\\" + win::Narrow(name));
    return false;
  }
  const std::optional<std::string> text = ReadAll(file.get());
  if (!text) {
    Fail("cannot read " + job_.folder + "\\" + win::Narrow(name), ::GetLastError());
    return false;
  }
  for (const RecordLine& line :
       name == std::wstring_view(L"Install.log") ? ReadInstallRecord(*text) : ReadIncompleteMark(*text))
    AddLine(line);
  return true;
}

// Opens a folder below the install folder in its parent, once: it must be a
// real folder (no link, junction or mount point) whose final path is its
// parent's and its name, so nothing behind it lies elsewhere. Held without
// sharing deletion, so it stays that folder until it is let go.
bool Removal::Open(Folder& folder) {
  const Folder& parent = folders_[folder.parent];
  if (!parent.handle) return false;
  constexpr ACCESS_MASK kAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
  constexpr ULONG kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  LONG status = 0;
  folder.handle = OpenIn(parent.handle.get(), folder.name, kAccess | DELETE, FILE_DIRECTORY_FILE, status, kShare);
  folder.deletable = static_cast<bool>(folder.handle);
  // Someone has it open without sharing deletion (a program's working
  // folder): still emptied, removed by name at the end.
  if (!folder.handle && status == kStatusSharingViolation)
    folder.handle = OpenIn(parent.handle.get(), folder.name, kAccess, FILE_DIRECTORY_FILE, status, kShare);
  if (!folder.handle) return false;  // gone, a file, or not to be had
  FILE_ATTRIBUTE_TAG_INFO tag{};
  folder.final_path = FinalPathOf(folder.handle.get());
  const std::string expected = parent.final_path + "\\" + win::Narrow(folder.name);
  if (!::GetFileInformationByHandleEx(folder.handle.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      !IsPlainFolder(tag.FileAttributes) || folder.final_path.empty() ||
      !SameName(win::Wide(folder.final_path), win::Wide(expected))) {
    folder.handle.reset();
    return false;
  }
  return true;
}

void Removal::DeleteIn(Folder& folder, std::wstring_view name) {
  LONG status = 0;
  const win::UniqueHandle file =
      OpenIn(folder.handle.get(), name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_NON_DIRECTORY_FILE,
             status);
  // Already gone; or a folder where the install put a file, not the
  // install's to empty.
  if (!file && (IsGone(status) || status == kStatusIsADirectory || status == kStatusNotADirectory)) return;
  const std::string path = folder.path + "\\" + win::Narrow(name);
  if (file) {
    if (own_ && SameName(name, own_name_) && IdOfHandle(file.get()) == own_) {
      result_.own_file_left = true;
      return;
    }
    if (MarkForDeletion(file.get())) return;
    // Read-only: the system refuses to delete it until the attribute is off.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      if (::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic) && MarkForDeletion(file.get()))
        return;
    }
  }
  // Held open by a program that is still running: it goes at the next
  // restart where the system allows that (administrator rights).
  result_.in_use.push_back(path);
  if (::MoveFileExW(win::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) result_.at_restart.push_back(path);
}

// What a run that never came to its end left: temporaries of the install's
// pattern, found by listing the open folder once.
void Removal::SweepTemporaries(Folder& folder) {
  std::vector<std::wstring> leftovers;
  alignas(8) unsigned char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (::GetFileInformationByHandleEx(folder.handle.get(), kind, buffer, sizeof buffer)) {
    kind = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if ((entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
          IsTemporaryName(name))
        leftovers.emplace_back(name);
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  for (const std::wstring& name : leftovers) DeleteIn(folder, name);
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

// One pass over the records, each folder opened and checked once, each
// file deleted in its open folder, each folder removed once, bottom-up.
void Removal::Files() {
  if (!root_.handle) return;  // no folder: nothing of the install is left in it
  Folder root;
  root.path = job_.folder;
  root.final_path = root_.final_path;
  root.handle.reset(root_.handle.release());
  folders_.push_back(std::move(root));
  const bool logged = ReadRecord(win::Wide(kInstallRecordName).c_str());
  marked_ = ReadRecord(win::Wide(keys::kIncompleteMark).c_str());
  // Without either, the files stay: nothing says which are the install's.
  if (!logged && !marked_) return;
  result_.had_record = true;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    Folder& folder = folders_[i];
    if (i != 0 && !Open(folder)) continue;
    for (const std::wstring& name : folder.files) DeleteIn(folder, name);
    // A run that never came to its end may have left its temporaries in any
    // folder of its package.
    if (marked_) SweepTemporaries(folder);
  }
  DeleteIn(folders_[0], win::Wide(kInstallRecordName));
  DeleteIn(folders_[0], win::Wide(kInstallSumsName));
  if (marked_) DeleteIn(folders_[0], win::Wide(keys::kIncompleteMark));
  // Deepest first; a folder that still holds something (the player's files
  // and their folders) stays.
  for (std::size_t i = folders_.size(); i-- > 1;) {
    Folder& folder = folders_[i];
    if (!folder.handle) continue;
    const bool removed = folder.deletable && MarkForDeletion(folder.handle.get());
    folder.handle.reset();
    if (removed || (!folder.deletable && ::RemoveDirectoryW(win::Wide(folder.path).c_str()))) continue;
    if (!result_.at_restart.empty())
      ::MoveFileExW(win::Wide(folder.path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  folders_[0].handle.reset();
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

// The per-user data folder without its trailing backslash, when it exists.
std::string UserDataFolder() {
  const std::string path = UserDataFolderPath();
  if (path.empty()) return {};
  const std::string folder(utf8::WithoutTrailingSeparators(path));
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
  const std::string own(utf8::WithoutTrailingSeparators(own_folder));
  if (win::FileExists(own + "\\" + kInstallRecordName) || win::FileExists(own + "\\" + keys::kIncompleteMark))
    return UsableFolder(own_folder);
  return std::nullopt;
}

UninstallResult RemoveInstall(const UninstallJob& job) {
  UninstallResult result;
  // Nothing is deleted through a link put in the install folder's place:
  // the folder must still lead where the install went.
  CheckedFolder root = OpenInstallFolder(job.folder);
  if (!root.refusal.empty()) {
    result.folder_refused = root.refusal;
    LogLine(job.folder + ": " + root.refusal + "; nothing is removed");
    return result;
  }
  // The install's rule: every program of the client asked to end, then time
  // for them to let go of their files.
  const std::vector<win::UniqueHandle> stopped = EndClientProcesses();
  if (!stopped.empty()) WaitForEnded(stopped, std::chrono::milliseconds(job.settle_ms), nullptr);
  Removal removal(job, result, root);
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
  if (!result.folder_refused.empty()) return kExitStepFailed;
  if (!result.failed.empty()) return kExitStepFailed;
  if (!result.in_use.empty() || !result.had_record) return kExitFilesLeft;
  return kExitRemoved;
}

bool NeedsLog(const UninstallResult& result) {
  // Nothing is written where the folder leads: it is not the install's.
  if (!result.folder_refused.empty()) return false;
  return !result.had_record || !result.in_use.empty() || !result.refused.empty() || !result.failed.empty();
}

std::string SummaryText(const UninstallResult& result, std::string_view folder, std::size_t max_items) {
  std::string text;
  if (!result.folder_refused.empty())
    return Utf8(texts::kUninstallFolderRefusedText) + "\r\n" + std::string(folder) + "\r\n" + result.folder_refused;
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
