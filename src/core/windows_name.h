// When two names of a package are one file on Windows, and which names
// Windows cannot make at all. The names are code page 936 text with "\" (or
// "/") between folders, as the file list holds them.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// True when a part of path, folder or file, is empty or ends in a dot or a
// space. Windows drops trailing dots and spaces when it opens a name, so
// "name", "name." and "name " are one file there, and a file cannot keep such
// a name; an empty part ("a\\b", a trailing "\") is dropped the same way.
bool HasPartWindowsDrops(std::string_view path);

// The name as Windows compares names: every letter upper-cased as NTFS does
// for the letters code page 936 holds (ASCII, full-width Latin, Greek,
// Cyrillic, the small Roman numerals), every other character as it is, and
// "/" read as "\". Two names are one file when their keys are equal.
std::string WindowsNameKey(std::string_view path);

}  // namespace zandor
