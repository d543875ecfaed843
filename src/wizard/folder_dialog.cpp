#include "wizard/folder_dialog.h"

#include <shlobj.h>

#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::ui {

std::string BrowseForFolder(const std::string& title, TForm& owner) {
  // Through the W functions the folder reaches us whole, whatever the
  // system's code page and however long it is.
  const std::wstring wide_title = win::Wide(title);
  BROWSEINFOW info{};
  info.hwndOwner = owner.Handle();
  info.lpszTitle = wide_title.c_str();
  win::ExpectRedirectionOn("SHBrowseForFolder");
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
  if (item == nullptr) return {};
  std::wstring path(32768, L'\0');  // the longest path the system names
  const bool has_path = ::SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(item);
  return has_path ? win::Narrow(path.c_str()) : std::string{};
}

}  // namespace zandor::ui
