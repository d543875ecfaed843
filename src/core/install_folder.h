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

// Whether a normalised folder can be installed into as it is written: an
// absolute path with a drive ("d:\..."), whose every folder name Windows keeps
// exactly as typed: not empty, at most 255 characters, no trailing space or
// dot (Windows would drop them, so the registry and links would name a folder
// that is not there), none of < > : " / | ? * or control characters, and no
// device name (con, nul, com1, lpt1, ...). The folder is UTF-8, where no byte
// of a multi-byte character is below 0x80, so it is read byte by byte.
//   "d:\games\zandor" yes    "games\zandor", "d:games", "d:\games \zandor" no
bool IsUsableInstallFolder(std::string_view folder);

// Why a normalised folder cannot be installed into as it is written, the
// first fault met from the left; kNone for a usable one.
enum class FolderRefusal {
  kNone,
  kEmpty,               // nothing typed
  kNetworkPath,         // "\\server\share\..."
  kNoDrive,             // relative, or no drive letter and backslash
  kRootOnly,            // the drive itself ("d:\")
  kForbiddenCharacter,  // < > : " / | ? * or a control character
  kEmptyName,           // two backslashes in a row
  kTrailingDotOrSpace,  // "games." or "games " (also "." and "..")
  kDeviceName,          // con, nul, com1, lpt1.dir, ...
  kNameTooLong,         // more than 255 UTF-16 units in one name
};
FolderRefusal InstallFolderRefusal(std::string_view folder);

}  // namespace zandor
