// The custom install folder as the wizard's validated start uses it.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// The typed or picked folder (UTF-8) made into the install folder: ASCII
// letters lower-cased (every other character kept as typed), one trailing
// backslash removed, and "\\zandor" appended unless the text already ends in
// "zandor". No byte of a UTF-8 multi-byte character is a letter or a
// backslash, so the checks read bytes. An empty text stays empty: the caller
// rejects it.
//   "D:\Games\" -> "d:\games\zandor"    "D:\" -> "d:\zandor"
//   "E:\myzandor" -> "e:\myzandor"
std::string NormalizeInstallFolder(std::string_view text);

}  // namespace zandor
