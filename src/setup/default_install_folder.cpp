#include "setup/default_install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "win/shell_folders.h"

namespace zandor {

std::string DefaultInstallFolder() {
  const std::string folder = win::KnownFolder(FOLDERID_ProgramFiles);
  if (folder.empty()) return "C:\\Program Files\\zandor";  // only where the shell cannot name the folder
  return folder + "\\zandor";
}

}  // namespace zandor
