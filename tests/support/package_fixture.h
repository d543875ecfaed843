// Packages made in a test from a few entries, and a record of a folder's
// files to compare before and after an extraction.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace zandor::test {

inline constexpr char kTime2014[] = "1156735547";  // 18 July 2014, 12:17:54 local time

struct Entry {
  std::string path;
  std::string bytes;
  std::string source = "D:\\pack";
  std::string time = kTime2014;  // empty: a line of three fields
};

// With digests, each line gets the fifth field the package builder writes:
// the entry's MD5, "md5:" and 32 hex characters.
std::string ListOf(const std::vector<Entry>& entries, bool digests = false);
std::string BlobOf(const std::vector<Entry>& entries);
std::string PackageOf(const std::vector<Entry>& entries);
// The package as the package builder makes it, each entry's MD5 in its line.
std::string PackageWithDigestsOf(const std::vector<Entry>& entries);
// Install.log of a run in which every entry was gone through.
std::string LogOf(const std::vector<Entry>& entries);

// Bytes that differ from seed to seed and do not compress to nothing.
std::string Bytes(std::size_t size, unsigned seed);

// Every file and folder below a folder, by relative name, with its bytes and
// last-write time: two equal snapshots mean nothing below was touched.
struct FileState {
  bool folder = false;
  std::string bytes;
  std::uint64_t write_time = 0;
  bool operator==(const FileState&) const = default;
};
using FolderSnapshot = std::map<std::string, FileState>;
FolderSnapshot SnapshotOf(const std::string& folder);

}  // namespace zandor::test
