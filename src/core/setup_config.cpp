#include "core/setup_config.h"

#include <algorithm>

#include "core/cp936.h"
#include "core/extract_strings.h"

namespace zandor {

namespace {

// The bytes are compared as unsigned, so those from 0x80 up, which double-byte characters use, are
// not taken for control characters.
std::string_view TrimControlAndSpace(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> SplitConfigLines(std::string_view text) { return ExtractStrings936(text, "|\r\n"); }

IniText::IniText(const std::vector<std::string>& lines) {
  std::map<std::string, std::string>* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string_view line = TrimControlAndSpace(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = AsciiLower(TrimControlAndSpace(line.substr(1, line.size() - 2)));
      current = &sections_[name];
      current->clear();  // a later section of the same name replaces the earlier one
      continue;
    }
    if (current == nullptr) continue;
    // Only the first "=" splits the line, so "a=b=c" stores "b=c" under "a".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = AsciiLower(TrimControlAndSpace(line.substr(0, eq)));
    (*current)[key] = std::string(TrimControlAndSpace(line.substr(eq + 1)));
  }
}

std::string IniText::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
  const auto s = sections_.find(AsciiLower(section));
  if (s == sections_.end()) return std::string(fallback);
  const auto k = s->second.find(AsciiLower(key));
  if (k == s->second.end()) return std::string(fallback);
  // A key present with nothing after its "=" returns empty text here, not the fallback.
  return k->second;
}

SetupSettings ParseSetupConfig(const char* data, std::size_t size) {
  // A text saved with a UTF-8 byte order mark (as Notepad saves it) is read
  // as the text after the mark: else the mark would be part of the first
  // line, and "[config]" would be no section header.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (std::string_view(data, size).starts_with(kUtf8Bom)) {
    data += kUtf8Bom.size();
    size -= kUtf8Bom.size();
  }
  const std::string_view text(data, std::min(size, kMaxSetupConfigText));
  const IniText ini(SplitConfigLines(text));
  return SetupSettings{ini.Read("config", "setupmode", "1"), ini.Read("config", "areaid", "")};
}

std::string AreaIdFromFileName(std::string_view exe_path) {
  std::string_view name = FileNamePart(exe_path);
  if (name.size() <= 4) return {};
  name.remove_suffix(4);
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos || underscore == 0) return {};
  // For "setup_123456789012.exe" the name is by now "setup_123456789012" and this returns
  // "1234567890"; with nothing after the "_" the result is empty.
  return std::string(name.substr(underscore + 1, 10));
}

}  // namespace zandor
