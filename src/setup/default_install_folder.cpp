#include "setup/default_install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "win/text936.h"

namespace zandor {

std::string DefaultInstallFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return "C:\\Program Files\\zandor";  // only where the shell cannot name the folder
  return win::Narrow936(folder) + "\\zandor";
}

}  // namespace zandor
