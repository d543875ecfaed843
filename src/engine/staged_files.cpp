#include "engine/staged_files.h"

#include <string_view>

#include "core/utf8_text.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::engine {

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return std::string(path);
}

std::wstring TemporaryName(const std::string& target, unsigned number) {
  wchar_t name[40];
  ::swprintf(name, 40, L"~zd%lx-%x.tmp", ::GetCurrentProcessId(), number);
  return win::Wide(utf8::FolderPart(target)) + name;
}

}  // namespace

StagedFiles::~StagedFiles() {
  // Best effort: a temporary that cannot be removed is left, never put in place.
  for (const Staged& s : staged_) ::DeleteFileW(s.temporary.c_str());
  for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
}

bool StagedFiles::MakeFolders(const std::string& folder) {
  win::ExpectRedirectionOff("making a folder of the package");
  std::string path = WithoutTrailingSeparators(folder);
  std::vector<std::wstring> missing;
  while (!path.empty() && !IsFolder(win::Wide(path))) {
    missing.push_back(win::Wide(path));
    const std::string parent = WithoutTrailingSeparators(utf8::FolderPart(path));
    if (parent.size() >= path.size() || parent.empty() || parent.back() == ':') break;
    path = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::CreateDirectoryW(it->c_str(), nullptr)) made_folders_.push_back(*it);
  return !folder.empty() && IsFolder(win::Wide(WithoutTrailingSeparators(folder)));
}

win::UniqueHandle StagedFiles::Create(const std::string& target) {
  win::ExpectRedirectionOff("writing a file of the package");
  for (;;) {
    std::wstring temporary = TemporaryName(target, next_number_++);
    win::UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && ::GetLastError() == ERROR_FILE_EXISTS) continue;  // left by an earlier run: another name
    if (file) staged_.push_back({std::move(temporary), win::Wide(target), target});
    return file;
  }
}

void StagedFiles::Commit(const std::function<void(const std::string& target)>& failed) {
  win::ExpectRedirectionOff("putting the package's files in place");
  for (Staged& s : staged_) {
    // Windows refuses to replace a read-only file; the check keeps that rule
    // wherever the rename itself would allow it.
    const DWORD attributes = ::GetFileAttributesW(s.target.c_str());
    const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only || !::MoveFileExW(s.temporary.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const DWORD error = read_only ? ERROR_ACCESS_DENIED : ::GetLastError();
      ::DeleteFileW(s.temporary.c_str());  // best effort: the target is what matters
      s.temporary.clear();
      ::SetLastError(error);  // why the target could not be replaced, for failed
      failed(s.target_text);
      continue;
    }
    s.temporary.clear();
  }
  staged_.clear();
  made_folders_.clear();
}

}  // namespace zandor::engine
