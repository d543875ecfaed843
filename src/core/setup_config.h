// The installer's settings text (the SETUP_CONFIG resource) and the rule that
// takes the distribution channel from the installer's own file name.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zandor {

// The reader keeps at most this many bytes of the settings text; anything
// after them is never looked at.
inline constexpr std::size_t kMaxSetupConfigText = 1023;

// Splits a settings text into its non-empty lines. Lines end at "|", CR, LF
// or NUL; an apostrophe or a quotation mark opens a stretch that only the same
// mark closes, inside which those separators are ordinary bytes. The text is
// read as code page 936, so a trail byte is never a separator or a quote.
std::vector<std::string> SplitConfigLines(std::string_view text);

// An INI store loaded from lines: sections and keys match without regard to
// ASCII letter case; the last section of a name and the last key in it win.
class IniText {
 public:
  explicit IniText(const std::vector<std::string>& lines);

  // The value of key in section, or fallback when either is absent.
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

struct SetupSettings {
  std::string setup_mode;
  std::string area_id;
};

// Reads "setupmode" (default "1") and "areaid" (default empty) from section
// "config" of the given resource bytes. A leading UTF-8 byte order mark is
// skipped. The text ends at the first NUL or after kMaxSetupConfigText bytes,
// whichever comes first.
SetupSettings ParseSetupConfig(const char* data, std::size_t size);

// The area id that an installer file name gives: the last four bytes of the
// file name dropped, then up to 10 bytes after the first "_" when that "_" is
// not the first byte. Empty otherwise.
std::string AreaIdFromFileName(std::string_view exe_path);

}  // namespace zandor
