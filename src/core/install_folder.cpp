#include "core/install_folder.h"

#include "core/utf8_text.h"

namespace zandor {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string NormalizeInstallFolder(std::string_view text) {
  std::string folder = utf8::AsciiLower(text);
  if (folder.empty()) return folder;
  if (EndsWith(folder, "\\")) folder.pop_back();
  if (!EndsWith(folder, "zandor")) folder += "\\zandor";
  return folder;
}

}  // namespace zandor
