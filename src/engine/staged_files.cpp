#include "engine/staged_files.h"

#include <cwchar>

#include "core/temporary_name.h"
#include "core/utf8_text.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::engine {

namespace {

// Names of one folder compared as the file system does, near enough: letter
// case does not count.
std::wstring Folded(std::wstring_view name) {
  std::wstring folded(name);
  if (!folded.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, folded.data(), static_cast<int>(folded.size()),
                    folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
  return folded;
}

std::uint64_t NameHash(const std::wstring& folded) { return std::hash<std::wstring>{}(folded); }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// This run's prefix: the process id with the process's start time, so no
// later process of the same id takes these names for its own.
std::wstring RunPrefix() {
  FILETIME created{}, exited{}, kernel{}, user{};
  std::uint64_t run = 0;
  if (::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
    run = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
  // A start time the system does not give: the clock and a counter of this
  // process's objects stand for it.
  static std::uint32_t objects = 0;
  if (run == 0) run = ::GetTickCount64() * 1000 + ++objects;
  return TemporaryPrefixOf(::GetCurrentProcessId(), run);
}

// Makes path and its missing parents; true when it is a folder afterwards.
// The folders made are added to made, parents first.
bool MakeWithParents(const std::wstring& path, std::vector<std::wstring>& made) {
  std::vector<std::wstring> missing;
  std::string at = win::Narrow(path);
  while (!at.empty() && !IsFolder(win::Wide(at))) {
    missing.push_back(win::Wide(at));
    const std::string parent(utf8::WithoutTrailingSeparators(utf8::FolderPart(at)));
    if (parent.size() >= at.size() || parent.empty() || parent.back() == ':') break;
    at = parent;
  }
  if (missing.empty()) return true;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::CreateDirectoryW(it->c_str(), nullptr)) made.push_back(*it);
  return IsFolder(path);
}

}  // namespace

StagedFiles::StagedFiles() : prefix_(RunPrefix()) {}

StagedFiles::~StagedFiles() { Discard(); }

void StagedFiles::Discard(const std::wstring& also) {
  // Best effort: a temporary that cannot be removed is left, never put in
  // place; the next run removes it.
  bool all = true;
  for (const Staged& s : staged_) all = ::DeleteFileW(WrittenPath(s).c_str()) && all;
  if (all && !also.empty()) ::DeleteFileW(also.c_str());
  DropFailed();
  for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
  staged_.clear();
  kept_.clear();
  names_.clear();
  made_folders_.clear();
}

StagedFiles::Folder StagedFiles::PrepareFolder(const std::string& base, std::string_view relative) {
  win::ExpectRedirectionOff("making a folder of the package");
  Folder folder = Base(base);
  while (folder != kNoFolder && !relative.empty()) {
    const std::size_t end = relative.find_first_of("\\/");
    const std::string_view part = relative.substr(0, end);
    relative = end == std::string_view::npos ? std::string_view() : relative.substr(end + 1);
    if (!part.empty() && part != ".") folder = Child(folder, win::Wide(part));
  }
  return folder;
}

StagedFiles::Folder StagedFiles::Base(const std::string& base) {
  const std::wstring path = win::Wide(utf8::WithoutTrailingSeparators(base));
  const std::wstring key = Folded(path);
  if (const auto found = folder_by_key_.find(key); found != folder_by_key_.end()) return Usable(found->second);
  FolderState state;
  state.path = path;
  const std::size_t made_before = made_folders_.size();
  state.usable = !path.empty() && MakeWithParents(path, made_folders_);
  state.made = state.usable && made_folders_.size() > made_before && made_folders_.back() == path;
  if (state.usable && !state.made) LookOver(state);
  return Add(key, std::move(state));
}

StagedFiles::Folder StagedFiles::Child(Folder parent, std::wstring_view part) {
  const std::wstring key = std::to_wstring(parent) + L"|" + Folded(part);
  if (const auto found = folder_by_key_.find(key); found != folder_by_key_.end()) return Usable(found->second);
  FolderState state;
  state.path = folders_[parent].path + L"\\" + std::wstring(part);
  const auto found = folders_[parent].special.find(Folded(part));
  if (found != folders_[parent].special.end()) {
    // There already: usable only as a real folder. A link (symbolic link,
    // junction, mount point) would carry the files out of the base folder.
    state.usable =
        (found->second & FILE_ATTRIBUTE_DIRECTORY) != 0 && (found->second & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (state.usable) LookOver(state);
  } else if (::CreateDirectoryW(state.path.c_str(), nullptr)) {
    // Not in the folder's listing (or the folder was new): made here. An
    // ordinary file of that name makes the call fail.
    state.usable = true;
    state.made = true;
    made_folders_.push_back(state.path);
  }
  return Add(key, std::move(state));
}

StagedFiles::Folder StagedFiles::Add(const std::wstring& key, FolderState state) {
  const Folder index = static_cast<Folder>(folders_.size());
  folders_.push_back(std::move(state));
  folder_by_key_.emplace(key, index);
  return Usable(index);
}

StagedFiles::Folder StagedFiles::Usable(Folder folder) const { return folders_[folder].usable ? folder : kNoFolder; }

void StagedFiles::LookOver(FolderState& folder) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder.path + L"\\*";
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsTemporaryName(name) &&
        name.substr(0, prefix_.size()) != prefix_) {
      // Left by an earlier run that ended before it could remove it, whatever
      // its process id: the run that lists a folder holds the installer's
      // single-instance object, so no other run writes here now.
      const std::wstring path = folder.path + L"\\" + std::wstring(name);
      if (::DeleteFileW(path.c_str())) continue;
    }
    const std::wstring folded = Folded(name);
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
      folder.files[NameHash(folded)] = {
          (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
          (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime};
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0)
      folder.special.emplace(folded, attributes);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

std::wstring StagedFiles::TemporaryPath(const Staged& s) const {
  return folders_[s.folder].path + L"\\" + TemporaryNameOf(prefix_, s.number);
}

std::wstring StagedFiles::TargetPath(const Staged& s) const {
  return folders_[s.folder].path + L"\\" + std::wstring(NameOf(s));
}

win::UniqueHandle StagedFiles::Create(Folder folder, const std::wstring& name, bool in_place) {
  if (in_place)
    if (win::UniqueHandle file = CreateNew(folder, name)) return file;
  return CreateTemporary(folder, name);
}

win::UniqueHandle StagedFiles::CreateNew(Folder folder, const std::wstring& name) {
  win::ExpectRedirectionOff("writing a file of the package");
  const Staged staged{folder, kInPlace, static_cast<std::uint32_t>(names_.size()),
                      static_cast<std::uint32_t>(name.size()), next_tag_};
  // CREATE_NEW: a name that is taken (a file, a folder, a link) is never
  // opened here; it goes the temporary's way, and the commit decides.
  win::UniqueHandle file(::CreateFileW((folders_[folder].path + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    staged_.push_back(staged);
    names_ += name;
  }
  return file;
}

win::UniqueHandle StagedFiles::CreateTemporary(Folder folder, const std::wstring& name) {
  win::ExpectRedirectionOff("writing a file of the package");
  for (;;) {
    const Staged staged{folder, next_number_++, static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), next_tag_};
    const std::wstring temporary = TemporaryPath(staged);
    win::UniqueHandle file(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A name of this run's pattern that is taken (a folder the listing did
    // not remove): another name.
    if (!file && ::GetLastError() == ERROR_FILE_EXISTS) continue;
    if (file) {
      staged_.push_back(staged);
      names_ += name;
    }
    return file;
  }
}

win::UniqueHandle StagedFiles::OpenExisting(Folder folder, const std::wstring& name) const {
  win::ExpectRedirectionOff("reading a file of an earlier install");
  const FolderState& state = folders_[folder];
  if (!state.made) {
    // A folder or a link of that name is never opened: the commit decides
    // what becomes of it, as before.
    const auto special = state.special.find(Folded(name));
    if (special != state.special.end() &&
        (special->second & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      return {};
  } else {
    return {};  // made by this run: nothing in it to keep
  }
  return win::UniqueHandle(::CreateFileW((state.path + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool StagedFiles::ListedAsFile(Folder folder, const std::wstring& name, std::uint64_t& size,
                               std::uint64_t& write_time) const {
  const FolderState& state = folders_[folder];
  if (state.made) return false;
  const std::wstring folded = Folded(name);
  const auto found = state.files.find(NameHash(folded));
  if (found == state.files.end()) {
    // Not an ordinary file: free, unless it is a folder or a link of that
    // name (which the commit deals with).
    if (state.special.count(folded) == 0) return false;
    size = ~std::uint64_t{0};
    write_time = 0;
    return true;
  }
  size = found->second.size;
  write_time = found->second.write_time;
  return true;
}

std::vector<std::uint32_t> StagedFiles::FailedTags() const {
  std::vector<std::uint32_t> tags;
  tags.reserve(failed_.size());
  for (const Staged& s : failed_) tags.push_back(s.tag);
  return tags;
}

void StagedFiles::KeepInPlace(Folder folder, const std::wstring& name, const FILETIME& write_time) {
  kept_.push_back(
      Kept{folder, static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()), write_time});
  names_ += name;
}

DWORD StagedFiles::SpecialOf(const Staged& s) const {
  const FolderState& folder = folders_[s.folder];
  if (folder.made) return 0;
  const auto special = folder.special.find(Folded(NameOf(s)));
  return special == folder.special.end() ? 0 : special->second;
}

bool StagedFiles::PutInPlace(const Staged& s) const {
  const std::wstring target = TargetPath(s);
  // Windows refuses to replace a read-only file; the folder's listing keeps
  // that rule wherever the rename itself would allow it.
  if ((SpecialOf(s) & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return ::MoveFileExW(TemporaryPath(s).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void StagedFiles::Commit(const std::function<void(const std::wstring& target)>& failed,
                         const std::function<void(std::size_t renamed)>& before_each) {
  win::ExpectRedirectionOff("putting the package's files in place");
  std::size_t renamed = 0;
  for (const Staged& s : staged_) {
    if (s.number == kInPlace) continue;
    if (before_each) before_each(renamed++);
    if (!PutInPlace(s)) {
      failed_.push_back(s);  // the temporary stays for a retry
      failed(TargetPath(s));
    }
  }
  // The files kept get the package's times only now: a run ended before
  // leaves them exactly as they were.
  for (const Kept& k : kept_) {
    const std::wstring path = folders_[k.folder].path + L"\\" + std::wstring(NameOf(k));
    const win::UniqueHandle file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    if (file) ::SetFileTime(file.get(), nullptr, nullptr, &k.write_time);  // its bytes are right either way
  }
  staged_.clear();
  kept_.clear();
  made_folders_.clear();
}

void StagedFiles::RetryFailed(const std::function<void(const std::wstring& target)>& failed) {
  win::ExpectRedirectionOff("putting the package's files in place");
  std::vector<Staged> again;
  for (const Staged& s : failed_) {
    // The player may have cleared the read-only mark since: asked afresh.
    const std::wstring target = TargetPath(s);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) ::SetLastError(ERROR_ACCESS_DENIED);
    if (read_only || !::MoveFileExW(TemporaryPath(s).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      again.push_back(s);
      failed(target);
    }
  }
  failed_ = std::move(again);
}

void StagedFiles::DropFailed() {
  for (const Staged& s : failed_) ::DeleteFileW(TemporaryPath(s).c_str());  // best effort
  failed_.clear();
}

}  // namespace zandor::engine
