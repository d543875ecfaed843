// Where the client keeps its per-user data: the installer writes config.ini
// and the package's "appdata" entries there, the uninstaller names the folder
// it leaves to the player.
#pragma once

#include <string>

namespace zandor {

// The value of the environment variable "appdata" followed by "\zandor\",
// without looking at the disk. Empty when "appdata" is unset or empty (the
// bare "\zandor\" would name a folder in the root of the current drive).
std::string UserDataFolderPath();

}  // namespace zandor
