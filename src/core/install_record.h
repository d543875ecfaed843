// Install.log, written by the install and read back by the uninstaller: the
// record the install leaves of the files it put into the install folder, one
// relative path per line in code page 936, followed by a line for each file
// it could not write (its full name and "覆盖失败"). The uninstaller removes
// only what these lines name inside the install folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/package_list.h"
#include "core/utf8_text.h"

namespace zandor {

// The record's file name, in the install folder (or beside the last
// per-user file when the install folder has none of the package's files).
inline constexpr char kInstallRecordName[] = "Install.log";

// Writes an Install.log text: each line as it is added, with CR LF after it.
// The text goes to write in pieces of about 60 KiB, so a list of many
// thousand files is not held a second time. Every call returns false once
// write returned false.
class InstallRecordWriter {
 public:
  using Write = std::function<bool(std::string_view piece)>;
  explicit InstallRecordWriter(Write write);

  // A relative path of the package's list, code page 936 as the list has it.
  bool AddFile(std::string_view relative);
  // A file that could not be written: its full name in code page 936, to
  // which "覆盖失败" is added.
  bool AddFailure(std::string_view full_name);
  // Any other line (Install.sum's), CR LF added.
  bool AddLine(std::string_view line);
  // Writes what is still held.
  bool Finish();

 private:
  bool Add(std::string_view line, std::string_view suffix);
  bool Flush();

  Write write_;
  std::string text_;
  bool failed_ = false;
};

enum class RecordLineKind {
  kFile,           // a path inside the install folder
  kFailureRecord,  // the install's note of a file it could not write
  kOutside,        // climbs out, absolute, drive-relative, a stream or a device: never followed
};

struct RecordLine {
  RecordLineKind kind = RecordLineKind::kOutside;
  std::string path;  // kFile: the relative path with "\" between its parts; else the line as read
};

// The lines of an Install.log text (CR LF, LF or CR line ends), empty lines
// left out, each classified.
std::vector<RecordLine> ReadInstallRecord(std::string_view text);

// Install.sum, beside Install.log in the install folder: what an install
// knows of the files it left there with the package's bytes, so that a later
// install can tell an unchanged file without reading it. A first line names
// the format; then one line a file: the MD5 the package's list named for its
// bytes, its size, its last-write time as the run set it (100-nanosecond
// ticks since 1601, universal time) and its relative path in code page 936,
// "|" between the first three fields and the path last (a trail byte of the
// path may have the value of "|"). Only files that the run left in place
// with the bytes of an entry that named its MD5 and with a time the run set
// are listed. An install that finds a file whose size and last-write time
// are those of its line, and whose line's MD5 is the one the package names
// for it, leaves the file alone; anything else (no line, no Install.sum, a
// file changed since) is compared as it always was.
inline constexpr char kInstallSumsName[] = "Install.sum";
inline constexpr char kInstallSumsHeader[] = "zandor-install-sums 1";

struct InstallSum {
  std::string digest;  // 32 lower-case hex characters
  std::uint64_t size = 0;
  std::uint64_t write_time = 0;
};

// One line of Install.sum, without its line break.
std::string InstallSumLine(std::string_view relative, const InstallSum& sum);

// Install.sum's lines by the WindowsNameKey of their paths. A text without
// the header (another format, a damaged file) gives nothing; a line that
// does not read is passed over, and a path listed twice is left out, so
// what is unclear is compared.
std::unordered_map<std::string, InstallSum> ReadInstallSums(std::string_view text);

// Install.incomplete, the mark an install keeps in the install folder until
// every file of its package is in place: before the run's first write there
// it gets the names the run will write, the package's entries for the
// install folder (per-user entries left out), one relative code page 936
// path per CR LF line, as Install.log lists them. A run that finds a mark
// adds its names after those already there, so the mark names what every
// interrupted run may have left.
std::string IncompleteMarkText(const std::vector<ListEntry>& entries);

// The mark's lines read back, classified as Install.log's are.
std::vector<RecordLine> ReadIncompleteMark(std::string_view text);

// The folders a relative code page 936 path passes through, outermost first:
// "a\b\c.txt" gives "a" and "a\b"; a trail byte of value "\" separates
// nothing.
std::vector<std::string> FoldersOnTheWay(std::string_view relative);

namespace utf8 {

// True when path lies strictly below folder: folder, one "\", and at least
// one more character, ASCII letters compared without regard to case (the
// way Windows compares file names for these texts). A folder given with
// trailing separators is taken without them.
bool IsBelowFolder(std::string_view path, std::string_view folder);

}  // namespace utf8

}  // namespace zandor
