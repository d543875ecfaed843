// The per-user data folder of the client: config.ini and the package entries
// marked "appdata" go there.
#pragma once

#include <string>

#include "setup/user_data_path.h"

namespace zandor::engine {

// UserDataFolderPath() (setup/user_data_path.h), creating the folder with its
// missing parents when it does not exist. Empty text when the folder cannot
// be made, or when "appdata" is unset or empty.
std::string GetUserDataFolder();

}  // namespace zandor::engine
