#include "win/shell_folders.h"

#include "win/text.h"
#include "win/unique.h"

namespace zandor::win {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  // The shell allocates the path at its own length: no MAX_PATH buffer on the
  // way, so a long profile folder still works.
  UniqueTaskMemory<wchar_t> path;
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.put());
  return SUCCEEDED(hr) && path ? Narrow(path.get()) : std::string();
}

}  // namespace zandor::win
