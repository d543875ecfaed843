/*
 * Folds case and cuts paths in UTF-8 text byte by byte, without decoding it. That works because
 * the letters and delimiters looked for are ASCII, and no byte of a multi-byte UTF-8 character is.
 * The path functions return views into the caller's text, which must outlive them.
 */
#include "core/utf8_text.h"

#include <algorithm>

namespace zandor::utf8 {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The split point that FileNamePart and FolderPart share: for "C:\a\b.exe" it is 5, giving "b.exe"
// and "C:\a\", so the two parts joined always restore the path.
std::size_t AfterLastDelimiter(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // The size test comes first, so texts of different length are rejected without making the two
  // copies.
  return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::string_view FileNamePart(std::string_view path) { return path.substr(AfterLastDelimiter(path)); }

std::string_view FolderPart(std::string_view path) { return path.substr(0, AfterLastDelimiter(path)); }

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
    if (path.size() >= 2 && path[path.size() - 2] == ':') break;  // "C:\" stays a root
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace zandor::utf8
