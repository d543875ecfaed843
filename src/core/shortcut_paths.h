// Where the client's shortcuts go and what they point at, as paths of the
// text model (UTF-8) built from the install folder and the user's shell folders. Every name
// is appended with its own leading backslash, as the rest of the installer
// builds its file names.
#pragma once

#include <string>
#include <string_view>

#include "core/utf8_text.h"

namespace zandor {

// Under HKEY_CURRENT_USER: the shell's names of the user's special folders
// ("Programs", "AppData" and the like), as the shortcuts are made and removed
// by them.
inline constexpr char kShellFoldersKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

inline constexpr char kClientExeName[] = "\\zandor.exe";
inline constexpr char kUninstallerName[] = "\\zduninst.exe";
// The product folder of the programs menu, and the name of the desktop and
// quick-launch links (and of the taskbar pin the shell makes from the latter).
inline constexpr char kProductMenuFolderName[] = "\\Zandor";
inline constexpr char kClientLinkName[] = "\\Zandor.lnk";

// The working folder of a link: the target's folder with its trailing
// backslash.
inline std::string WorkingFolderOf(std::string_view target) { return std::string(utf8::FolderPart(target)); }

inline std::string QuickLaunchFolder(std::string_view appdata) {
  return std::string(appdata) + "\\Microsoft\\Internet Explorer\\Quick Launch";
}

inline std::string PinnedTaskbarLink(std::string_view appdata) {
  return QuickLaunchFolder(appdata) + "\\User Pinned\\TaskBar" + kClientLinkName;
}

}  // namespace zandor
