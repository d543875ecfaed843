#include "package_fixture.h"

#include "core/md5.h"
#include "core/package_writer.h"
#include "test_support.h"
#include "win/text.h"

namespace zandor::test {

std::string ListOf(const std::vector<Entry>& entries, bool digests) {
  std::string list;
  for (const Entry& e : entries) {
    list += e.path + "|" + e.source + "|" + std::to_string(e.bytes.size());
    if (!e.time.empty()) list += "|" + e.time;
    if (digests) list += "|md5:" + MD5ToHex(MD5OfText(e.bytes));
    list += "\r\n";
  }
  return list;
}

std::string BlobOf(const std::vector<Entry>& entries) {
  std::string blob;
  for (const Entry& e : entries) blob += e.bytes;
  return blob;
}

std::string PackageOf(const std::vector<Entry>& entries) { return ComposePackage(ListOf(entries), BlobOf(entries)); }

std::string PackageWithDigestsOf(const std::vector<Entry>& entries) {
  return ComposePackage(ListOf(entries, true), BlobOf(entries));
}

std::string LogOf(const std::vector<Entry>& entries) {
  std::string log;
  for (const Entry& e : entries) log += e.path + "\r\n";
  return log;
}

std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of this kind of generator repeat after short
    // cycles.
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

namespace {

void Walk(const std::string& folder, const std::string& prefix, FolderSnapshot& snapshot) {
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW(win::Wide(folder + "\\*").c_str(), &found);
  // A folder that cannot be listed adds no entries, so a missing one looks empty.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = win::Narrow(found.cFileName);
    if (name == "." || name == "..") continue;
    const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FileState state;
    state.folder = is_folder;
    if (!is_folder) {
      state.bytes = ReadFile(folder + "\\" + name);
      state.write_time =
          (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
    }
    snapshot[prefix + name] = state;
    // Keys stay relative to the starting folder: b.txt inside a is stored as a\b.txt.
    if (is_folder) Walk(folder + "\\" + name, prefix + name + "\\", snapshot);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

}  // namespace

FolderSnapshot SnapshotOf(const std::string& folder) {
  FolderSnapshot snapshot;
  Walk(folder, "", snapshot);
  return snapshot;
}

}  // namespace zandor::test
