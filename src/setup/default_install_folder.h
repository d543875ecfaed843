// Where an install goes when nobody chose a folder.
#pragma once

#include <string>

namespace zandor {

// The Program Files folder + "\zandor" (code page 936).
std::string DefaultInstallFolder();

}  // namespace zandor
