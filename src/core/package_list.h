// The file list of a package: code page 936 text, one line per packaged file,
// four fields a line separated by "|": relative path, source folder, size in
// bytes, and last-write time as a packed MS-DOS local date and time. A fifth
// field "md5:" and 32 lower-case hex characters, when there, is the MD5 of
// the file's bytes (what the package builder writes; a reader that takes
// four fields passes over it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandor {

// The source folder text that sends an entry to the per-user data folder;
// compared with case, so "AppData" is an ordinary source folder.
inline constexpr char kAppDataSource[] = "appdata";

// Lines end at CR LF, a lone CR or a lone LF; the break after the last line
// adds no empty line; a NUL ends the text. An empty line between two breaks
// stays, as an empty line.
std::vector<std::string> SplitListLines(std::string_view list);

// The first four fields of a line, split at "|" with empty fields dropped
// and quoted stretches kept whole.
std::vector<std::string> SplitListFields(std::string_view line);

struct ListEntry {
  std::string path;
  std::string source;
  std::uint32_t size = 0;
  // The time field as written; empty when the line has only three fields.
  std::string time;
  // The 32 hex characters of the fifth field "md5:..."; empty when the line
  // has none (or another fifth field).
  std::string digest;
};

// The fifth field's form: "md5:" and the 32 lower-case hex characters.
inline constexpr char kDigestFieldPrefix[] = "md5:";
std::optional<std::string> ParseDigestField(std::string_view text);

// Parses every line. Throws a PackageError naming the line when it has fewer
// than three fields, a size that is not a decimal number or a name that stays
// in its folder (IsSafeRelativePath) but has a part Windows drops
// (HasPartWindowsDrops: Windows would write another file than the one
// named), and when the sizes do not add up to the inflated size,
// so a list that would copy bytes the blob does not have is refused before
// anything is written.
std::vector<ListEntry> ParseFileList(std::string_view list, std::uint64_t inflated_size);

// A size field: decimal digits only, at most 4294967295.
std::optional<std::uint32_t> ParseSizeField(std::string_view text);

// A time field: an optional sign and decimal digits, within a signed 32-bit
// integer; the value is the packed date and time as an unsigned word.
std::optional<std::uint32_t> ParseTimeField(std::string_view text);

// True when path names a file strictly below the folder it is joined to:
// not empty, no leading "\" or "/", no drive or stream ":", and no part made
// of dots and spaces alone with two dots or more (Windows strips trailing dots
// and spaces, so ".. " and "..." reach the parent as ".." does). The path is
// read as code page 936: a trail byte of value "\" separates nothing.
bool IsSafeRelativePath(std::string_view path);

// True when a part of path, folder or file, names a device that Windows opens
// in place of a file: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in
// any letter case, alone or with any extension ("nul", "Aux.txt", "lpt1.log"),
// spaces before the extension not counting ("con .txt").
bool NamesDevice(std::string_view path);

// What makes two entries one file: the base folder they go to and the path as
// Windows compares it (WindowsNameKey: letters without case, ASCII and beyond,
// and "/" read as "\").
std::string ListNameKey(const ListEntry& entry);

// The index of the first entry that names the same file as an earlier one
// (ListNameKey), or nullopt when every file is named once.
std::optional<std::size_t> FirstRepeatedEntry(const std::vector<ListEntry>& entries);

}  // namespace zandor
