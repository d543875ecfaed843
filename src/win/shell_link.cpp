#include "win/shell_link.h"

#include "win/error.h"
#include "win/text936.h"

namespace zandor::win {

ShellLink::ShellLink() {
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellLinkW,
                                  link_.put_void());
  ThrowIfFailed(hr, "cannot create the shell link object");
  hr = link_.As(file_);
  ThrowIfFailed(hr, "the shell link object cannot be saved to a file");
}

bool ShellLink::SetTarget(std::string_view path) { return SUCCEEDED(link_->SetPath(Wide936(path).c_str())); }

bool ShellLink::SetWorkingFolder(std::string_view folder) {
  return SUCCEEDED(link_->SetWorkingDirectory(Wide936(folder).c_str()));
}

bool ShellLink::Save(std::string_view link_file) const {
  return SUCCEEDED(file_->Save(Wide936(link_file).c_str(), FALSE));
}

}  // namespace zandor::win
