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

}  // namespace

std::string NormalizeInstallFolder(std::string_view text) {
  std::string folder = AsciiLower(text);
  if (folder.empty()) return folder;
  if (EndsWithSingleByteText(folder, "\\")) folder.pop_back();
  if (!EndsWithSingleByteText(folder, "zandor")) folder += "\\zandor";
  return folder;
}

}  // namespace zandor
