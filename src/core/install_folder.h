// The custom install folder as the wizard's validated start uses it.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// The typed or picked folder made into the install folder: ASCII letters
// lower-cased (never a byte of a double-byte character), one trailing
// backslash removed, and "\zandor" appended unless the text already ends in
// "zandor". The checks read whole characters, so a trail byte that happens to
// be a backslash or a letter is never taken for one. An empty text stays
// empty: the caller rejects it.
//   "D:\Games\" -> "d:\games\zandor"    "D:\" -> "d:\zandor"
//   "E:\myzandor" -> "e:\myzandor"
std::string NormalizeInstallFolder(std::string_view text);

// Whether a normalised folder can be installed into as it is written: an
// absolute path with a drive ("d:\..."), whose every folder name Windows keeps
// exactly as typed: not empty, at most 255 characters, no trailing space or
// dot (Windows would drop them, so the registry and links would name a folder
// that is not there), none of < > : " / | ? * or control characters, and no
// device name (con, nul, com1, lpt1, ...). Read character by character, so a
// trail byte is never taken for a separator or a forbidden character.
//   "d:\games\zandor" yes    "games\zandor", "d:games", "d:\games \zandor" no
bool IsUsableInstallFolder(std::string_view folder);

}  // namespace zandor
