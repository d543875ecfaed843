// INI text read and updated as the Windows profile functions see it, over raw
// code page 936 bytes. config.ini is shared with the client, which reads it as
// code page 936; the system's profile functions would convert through the
// system's own code page, so the file is handled here as bytes instead.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// The value of key in section: blanks around it dropped, and one pair of
// matching quotes around the whole of it removed. Section and key names match
// without regard to ASCII letter case. Empty when either is missing.
std::string IniReadValue(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value. An existing key's line is
// rewritten; a new key goes after the last line of its section; a new section
// goes at the end. Every other byte stays as it was; new lines end in CR LF.
// Throws std::invalid_argument for a name or value holding a line break,
// which would add lines of its own to the file.
std::string IniWriteValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

}  // namespace zandor
