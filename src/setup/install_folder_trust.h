// The install folder as the file system resolves it, and the checks the
// installer and the uninstaller make before writing or deleting there: the
// folder the product key names must still be the folder that was installed
// to, not a link put in its place since. Also the permissions an install
// folder is given.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "win/unique.h"

namespace zandor {

// The folder's path as GetFinalPathNameByHandleW gives it for the open
// handle, links and junctions on the way resolved, without the "\\?\"
// prefix ("\\?\UNC\server\share" becomes "\\server\share"); empty when the
// handle's path cannot be had.
std::string FinalPathOf(HANDLE folder);

// The same for a folder opened by its name; nullopt when it cannot be opened.
std::optional<std::string> FinalFolderPath(std::string_view folder);

// True when folder is the install folder the product key names (letter case
// and trailing separators aside).
bool IsRegisteredInstallFolder(std::string_view folder);

struct CheckedFolder {
  // Open for listing and for what access asked, sharing reading and writing
  // but not deletion, so the folder cannot be renamed or replaced while it
  // is held; invalid when the folder is missing or refused.
  win::UniqueHandle handle;
  // The folder's final path (FinalPathOf), when it was opened.
  std::string final_path;
  // Nothing is there by that name: nothing to go through.
  bool missing = false;
  // Why writes and deletes must not go through the folder; empty when they
  // may.
  std::string refusal;
};

// Opens the install folder the product key names and checks it: its final
// path is the one the install recorded beside the product key's rows; an
// install that recorded none (an earlier version's) is accepted only when
// the folder itself is no link (reparse point). A folder that is there but
// cannot be opened, or whose final path cannot be read, is refused. access
// is added to what the check needs (FILE_LIST_DIRECTORY, FILE_READ_ATTRIBUTES).
CheckedFolder OpenInstallFolder(std::string_view folder, DWORD access = 0);

// The run of the installer: when folder is the registered install folder
// and OpenInstallFolder refuses it, throws std::runtime_error with the
// reason, so nothing is written.
void RefuseLinkedInstallFolder(std::string_view folder);

// The permissions of the default program folder, for an install folder
// anywhere: SYSTEM and Administrators full control, Users read and run,
// inherited by everything inside, nothing inherited from the parent.
inline constexpr wchar_t kInstallFolderSddl[] = L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Gives folder kInstallFolderSddl when it is empty or holds an install of
// this product (its Install.log or its incomplete mark); a folder holding
// anything else keeps its permissions, and the run's log says so. False when
// the folder was left as it was.
bool ProtectInstallFolder(std::string_view folder);

}  // namespace zandor
