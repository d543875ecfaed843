// The client's shortcuts: programs-menu, uninstall, desktop and quick-launch
// links, and the taskbar pin on Windows versions that report major version 6.
// Each takes the install folder as typed (UTF-8) and builds its names
// by appending "\zandor.exe" or "\zduninst.exe". The link operations need COM
// initialised on the calling thread and throw when the shell's link object
// cannot be made; a link that cannot be saved is silently not made.
#pragma once

#include <string>
#include <string_view>

namespace zandor::engine {

// Asks the shell to unpin the client's taskbar pin (major version 6 only).
// When there is no such pin nothing happens.
void UnpinTaskbarLink();

// The "Programs" shell folder of the current user + "\Zandor", created with
// its missing parents; empty when the "Programs" value is missing or empty,
// when the folder cannot be made, or on any other error.
std::string GetProgramsFolder();

// programs-menu product folder + "\启动Zandor.lnk" -> install folder + "\zandor.exe".
void CreateStartLink(std::string_view install_path);

// programs-menu product folder + "\卸载.lnk" -> install folder + "\zduninst.exe".
void CreateUninstallLink(std::string_view install_path);

// desktop + "\Zandor.lnk" -> install folder + "\zandor.exe", replacing an old one.
void CreateDesktopLink(std::string_view install_path);

// A run as the local system account (no player behind it): the start and
// uninstall links in the programs menu of all users + "\Zandor", the client's
// link on the desktop of all users; no quick launch, no pin.
void CreateAllUsersLinks(std::string_view install_path);

// quick launch + "\Zandor.lnk" -> install folder + "\zandor.exe", made only
// when the quick-launch folder exists; then, on major version 6, the old pin
// file is deleted and the shell is asked to pin the new link.
void CreateQuickLaunchLink(std::string_view install_path);

}  // namespace zandor::engine
