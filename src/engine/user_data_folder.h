// The per-user data folder of the client: config.ini and the package entries
// marked "appdata" go there.
#pragma once

#include <string>

namespace zandor::engine {

// The value of the environment variable "appdata" followed by "\zandor\",
// creating the folder with its missing parents when it does not exist.
// Empty text when the folder cannot be made, or when "appdata" is unset or
// empty (the bare "\zandor\" would name a folder in the root of the current
// drive).
std::string GetUserDataFolder();

// The same text without making the folder: for reading what an earlier
// install left there, before anything on the machine may be touched. Empty
// when "appdata" is unset or empty.
std::string UserDataFolderPath();

}  // namespace zandor::engine
