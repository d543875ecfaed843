#include "core/install_folder.h"

#include "core/utf8_text.h"

namespace zandor {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

constexpr std::size_t kMaxNameLength = 255;

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDeviceName(std::string_view name) {
  // The device names are reserved with any extension too ("nul.txt").
  const std::string base = utf8::AsciiLower(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (base == device) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' && base[3] <= '9';
}

// What one byte of UTF-8 adds to a name's length as Windows counts it, in
// UTF-16 units: a character beyond the basic plane takes two.
std::size_t Utf16UnitsAt(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;  // a continuation byte
  return byte >= 0xF0 ? 2 : 1;
}

// One folder name: the bytes between two separators, its length in UTF-16 units.
FolderRefusal FolderNameRefusal(std::string_view name, std::size_t units) {
  if (name.empty()) return FolderRefusal::kEmptyName;
  if (units > kMaxNameLength) return FolderRefusal::kNameTooLong;
  // No byte of a multi-byte character is a space or a dot.
  if (name.back() == ' ' || name.back() == '.') return FolderRefusal::kTrailingDotOrSpace;
  return IsDeviceName(name) ? FolderRefusal::kDeviceName : FolderRefusal::kNone;
}

bool IsForbiddenInName(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '|' || c == '?' || c == '*';
}

}  // namespace

FolderRefusal InstallFolderRefusal(std::string_view folder) {
  if (folder.empty()) return FolderRefusal::kEmpty;
  if (folder.starts_with("\\\\") || folder.starts_with("//")) return FolderRefusal::kNetworkPath;
  if (folder.size() < 3 || !IsDriveLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\')
    return FolderRefusal::kNoDrive;
  if (folder.size() == 3) return FolderRefusal::kRootOnly;
  std::size_t name_start = 3;
  std::size_t units = 0;
  for (std::size_t i = 3; i <= folder.size(); ++i) {
    const unsigned char c = i < folder.size() ? static_cast<unsigned char>(folder[i]) : '\\';
    if (c == '\\') {
      const FolderRefusal refusal = FolderNameRefusal(folder.substr(name_start, i - name_start), units);
      if (refusal != FolderRefusal::kNone) return refusal;
      name_start = i + 1;
      units = 0;
      continue;
    }
    if (IsForbiddenInName(c)) return FolderRefusal::kForbiddenCharacter;
    units += Utf16UnitsAt(c);
  }
  return FolderRefusal::kNone;
}

bool IsUsableInstallFolder(std::string_view folder) { return InstallFolderRefusal(folder) == FolderRefusal::kNone; }

std::string NormalizeInstallFolder(std::string_view text) {
  std::string folder = utf8::AsciiLower(text);
  if (folder.empty()) return folder;
  if (EndsWith(folder, "\\")) folder.pop_back();
  if (!EndsWith(folder, "zandor")) folder += "\\zandor";
  return folder;
}

}  // namespace zandor
