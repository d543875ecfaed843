#include "win/shell_folders.h"

#include "win/text.h"

namespace zandor::win {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  // The shell allocates the path at its own length: no MAX_PATH buffer on the
  // way, so a long profile folder still works.
  PWSTR path = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::string out = SUCCEEDED(hr) && path != nullptr ? Narrow(path) : std::string();
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace zandor::win
