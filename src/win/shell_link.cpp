#include "win/shell_link.h"

#include "win/error.h"
#include "win/text.h"

namespace zandor::win {

ShellLink::ShellLink() {
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellLinkW,
                                  link_.put_void());
  if (FAILED(hr)) throw Win32Error("cannot create the shell link object", static_cast<DWORD>(hr));
  hr = link_.As(file_);
  if (FAILED(hr)) throw Win32Error("the shell link object cannot be saved to a file", static_cast<DWORD>(hr));
}

bool ShellLink::SetTarget(std::string_view path) { return SUCCEEDED(link_->SetPath(Wide(path).c_str())); }

bool ShellLink::SetWorkingFolder(std::string_view folder) {
  return SUCCEEDED(link_->SetWorkingDirectory(Wide(folder).c_str()));
}

bool ShellLink::Save(std::string_view link_file) const {
  return SUCCEEDED(file_->Save(Wide(link_file).c_str(), FALSE));
}

}  // namespace zandor::win
