#include "core/cp936.h"

namespace zandor {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsPathDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }

// Offset just past the last delimiter, or 0 when there is none.
std::size_t AfterLastDelimiter(std::string_view path) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t len = CharLength936(path, i);
    if (len == 1 && IsPathDelimiter(path[i])) after = i + 1;
    i += len;
  }
  return after;
}

}  // namespace

namespace {

// Folds the single-byte characters only: a trail byte in the letter range
// belongs to its double-byte character and keeps its value.
template <typename Fold>
std::string FoldSingleByteCharacters(std::string_view text, Fold fold) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); i += CharLength936(out, i)) out[i] = fold(out[i]);
  return out;
}

}  // namespace

std::string AsciiUpper(std::string_view text) { return FoldSingleByteCharacters(text, UpperAscii); }

std::string AsciiLower(std::string_view text) { return FoldSingleByteCharacters(text, LowerAscii); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::string_view FileNamePart(std::string_view path) { return path.substr(AfterLastDelimiter(path)); }

std::string_view FolderPart(std::string_view path) { return path.substr(0, AfterLastDelimiter(path)); }

}  // namespace zandor
