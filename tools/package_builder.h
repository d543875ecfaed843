// Packing a folder of client files into a package: which files go in, under
// which names and times, and writing the package itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zandor::tools {

// A refusal or failure, with a text that names the file concerned.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackOptions {
  std::filesystem::path output;
  std::filesystem::path input;
  // Files below this folder go to the per-user data folder; when it lies
  // inside input, its files are packed only once, as per-user files.
  std::optional<std::filesystem::path> appdata;
  // zlib's level, 0 to 9; -1 is zlib's default, 6.
  int level = -1;
  // Files modified later carry this time instead (seconds since 1970, UTC),
  // so a rebuild of unchanged contents gives the same bytes.
  std::optional<std::int64_t> source_date_epoch;
  // What cannot be packed (a dangling link, a link to a folder, a fifo, a
  // socket, a device) is an error; with this, a warning naming each, and the
  // package is made without them.
  bool skip_unpackable = false;
};

struct PackedFile {
  std::filesystem::path source;
  std::string name;  // code page 936, "\" between folders
  bool appdata = false;
  std::uint32_t size = 0;
  std::uint32_t time = 0;  // MS-DOS date and time
  std::string digest;      // the MD5 of its bytes, 32 hex characters; empty until read
};

// Every regular file below the input folders, per-user files first, each
// group in the byte order of its names (so the log, written to the folder of
// the last entry, lands in the install folder). Throws a ToolError for what a
// package cannot carry.
std::vector<PackedFile> CollectFiles(const PackOptions& options);

// The file list of those files.
std::string ListText(const std::vector<PackedFile>& files);

// Writes the package to options.output, replacing it only once the whole
// package is written. OUT.partial, the package while it is written, is
// removed on failure and when SIGINT or SIGTERM ends the program.
void WritePackage(const PackOptions& options, const std::vector<PackedFile>& files);

}  // namespace zandor::tools
