// The current user's special shell folders as paths of the text model.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace zandor::win {

// The folder of a known-folder id (for example FOLDERID_RoamingAppData),
// without a trailing backslash and however long; empty when the shell cannot
// name it.
std::string KnownFolder(REFKNOWNFOLDERID id);

}  // namespace zandor::win
