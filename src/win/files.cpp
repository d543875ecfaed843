/*
 * Wraps the Win32 file calls behind UTF-8 paths: a path is widened on the way in, and the tree
 * walk narrows it again before its visitor sees it. The existence tests and the folder builder
 * judge by file attributes, while reading and writing work through an owned handle and move at
 * most 1 MiB per call. Failed reads and writes throw, but the tests and the folder builder answer
 * with a bool, and a folder that cannot be listed is passed over.
 */
#include "win/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "win/error.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor::win {

bool FileExists(std::string_view path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(std::string_view path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // test a missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(std::string_view path) {
  std::wstring wide = Wide(path);
  while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  // An empty path, or one made only of separators, names nothing to create.
  if (wide.empty()) return false;
  // The common case costs one look instead of one create per parent.
  const DWORD existing = ::GetFileAttributesW(wide.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  // Each separator after the root marks a parent to create in turn; a UNC
  // server and share or a drive is never created.
  std::size_t start = 0;
  // For C:\a\b the scan starts behind the separator at index 2, so the first part created is C:\a
  // and the second C:\a\b.
  if (wide.size() >= 2 && wide[1] == L':') start = 2;
  if (wide.rfind(L"\\\\", 0) == 0) {
    const std::size_t server_end = wide.find(L'\\', 2);
    // For \\srv\share\a this finds index 11, the separator after the share, so creation begins
    // with a. When nothing follows the share, start is the full length and the loop makes no part.
    start = server_end == std::wstring::npos ? wide.size() : wide.find(L'\\', server_end + 1);
    if (start == std::wstring::npos) start = wide.size();
  }
  std::vector<std::wstring> created;
  // The end of the string counts as a separator, which is how the last folder gets its turn.
  for (std::size_t i = start + 1; i <= wide.size(); ++i) {
    if (i != wide.size() && wide[i] != L'\\' && wide[i] != L'/') continue;
    std::wstring part = wide.substr(0, i);
    if (part.empty() || part.back() == L':') continue;
    // A folder that already exists answers ERROR_ALREADY_EXISTS: nothing to do.
    if (::CreateDirectoryW(part.c_str(), nullptr)) created.push_back(std::move(part));
  }
  // The final state decides, not the single results above: a parent may refuse creation merely
  // because it exists.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  // A tree that could not be made whole leaves no empty folders behind; the
  // deepest go first, and a folder something else filled meanwhile stays.
  for (auto it = created.rbegin(); it != created.rend(); ++it) ::RemoveDirectoryW(it->c_str());
  return false;
}

std::string ReadFileBytes(std::string_view path) {
  UniqueHandle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowLastError("cannot open " + std::string(path));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) ThrowLastError("cannot size " + std::string(path));
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    // ReadFile counts in a DWORD, so large files go in steps: 2.5 MiB takes reads of 1, 1 and 0.5
    // MiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!::ReadFile(file.get(), bytes.data() + done, want, &got, nullptr))
      ThrowLastError("cannot read " + std::string(path));
    // A successful read of no bytes means the file ended before the size taken above; the resize
    // below then drops the unread tail.
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

void WriteFileBytes(std::string_view path, std::string_view bytes) {
  // Share mode 0 keeps others from opening the file while it is written, and CREATE_ALWAYS empties
  // an existing one first.
  UniqueHandle file(
      ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowLastError("cannot create " + std::string(path));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!::WriteFile(file.get(), bytes.data() + done, want, &put, nullptr))
      ThrowLastError("cannot write " + std::string(path));
    done += put;
  }
}

namespace {

// Search handles are closed by FindClose, not CloseHandle, and a failed search gives
// INVALID_HANDLE_VALUE rather than null.
struct FindTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::FindClose(h); }
};

void VisitBelow(const std::wstring& folder, const std::function<void(const std::string&, DWORD)>& visit) {
  WIN32_FIND_DATAW found{};
  const Unique<FindTraits> search(
      ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!search) return;
  do {
    const std::wstring_view name(found.cFileName);
    // Each folder lists itself and its parent; entering them would recurse without end.
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + std::wstring(name);
    const DWORD attributes = found.dwFileAttributes;
    const bool folder_here = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Going down before the visit lets a visitor remove a folder once its content is gone. Each
    // level has its own search and find data, so the recursion does not disturb this one.
    if (folder_here && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) VisitBelow(path, visit);
    visit(Narrow(path), attributes);
  } while (::FindNextFileW(search.get(), &found));
}

}  // namespace

void ForEachBelow(std::string_view folder, const std::function<void(const std::string&, DWORD)>& visit) {
  VisitBelow(Wide(folder), visit);
}

}  // namespace zandor::win
