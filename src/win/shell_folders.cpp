#include "win/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "win/text936.h"

namespace zandor::win {

std::string SpecialFolder936(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Narrow936(path);
}

}  // namespace zandor::win
