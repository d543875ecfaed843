#include "core/install_folder.h"

#include <vector>

#include "core/cp936.h"

namespace zandor {

namespace {

// Byte offsets of the characters of a code page 936 text.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += CharLength936(text, i)) starts.push_back(i);
  return starts;
}

bool EndsWithSingleByteText(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size() || text.substr(text.size() - tail.size()) != tail) return false;
  // The tail must start a character of its own, not be the trail of one.
  const std::vector<std::size_t> starts = CharacterStarts(text);
  if (starts.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (starts[starts.size() - tail.size() + i] != text.size() - tail.size() + i) return false;
  return true;
}

constexpr std::size_t kMaxNameLength = 255;

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDeviceName(std::string_view name) {
  // The device names are reserved with any extension too ("nul.txt").
  const std::string base = AsciiLower(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (base == device) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' && base[3] <= '9';
}

// One folder name: the bytes between two separators.
bool IsUsableFolderName(std::string_view name, std::size_t characters) {
  if (name.empty() || characters > kMaxNameLength) return false;
  // A trail byte is never a space or a dot: the last byte is a character here.
  if (name.back() == ' ' || name.back() == '.') return false;
  return !IsDeviceName(name);
}

bool IsForbiddenInName(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '|' || c == '?' || c == '*';
}

}  // namespace

bool IsUsableInstallFolder(std::string_view folder) {
  if (folder.size() < 4 || !IsDriveLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\') return false;
  std::size_t name_start = 3;
  std::size_t characters = 0;
  for (std::size_t i = 3; i < folder.size();) {
    const std::size_t length = CharLength936(folder, i);
    if (length == 1) {
      const unsigned char c = static_cast<unsigned char>(folder[i]);
      if (c == '\\') {
        if (!IsUsableFolderName(folder.substr(name_start, i - name_start), characters)) return false;
        name_start = i + 1;
        characters = 0;
        i += 1;
        continue;
      }
      if (IsForbiddenInName(c)) return false;
    }
    ++characters;
    i += length;
  }
  return IsUsableFolderName(folder.substr(name_start), characters);
}

std::string NormalizeInstallFolder(std::string_view text) {
  std::string folder = AsciiLower(text);
  if (folder.empty()) return folder;
  if (EndsWithSingleByteText(folder, "\\")) folder.pop_back();
  if (!EndsWithSingleByteText(folder, "zandor")) folder += "\\zandor";
  return folder;
}

}  // namespace zandor
