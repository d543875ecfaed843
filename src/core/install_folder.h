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

}  // namespace zandor
