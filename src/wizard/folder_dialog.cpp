#include "wizard/folder_dialog.h"

#include <shlobj.h>

#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::ui {

namespace {

// The deepest folder of `path` that exists: the dialog can only open at one.
std::wstring ExistingFolderOf(std::wstring path) {
  while (!path.empty()) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return path;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return {};
    // "d:\" is the last one tried.
    path.resize(slash == 2 ? 3 : slash);
    if (path.size() == 3 && ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  }
  return path;
}

int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

std::string BrowseForFolder(const std::string& title, const std::string& start, TForm& owner) {
  // Through the W functions the folder reaches us whole, whatever the
  // system's code page and however long it is.
  const std::wstring wide_title = win::Wide(title);
  const std::wstring start_folder = ExistingFolderOf(win::Wide(start));
  BROWSEINFOW info{};
  info.hwndOwner = owner.Handle();
  info.lpszTitle = wide_title.c_str();
  // The resizable dialog with its new-folder button; only folders of the
  // file system can be chosen.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectStart;
  info.lParam = start_folder.empty() ? 0 : reinterpret_cast<LPARAM>(start_folder.c_str());
  win::ExpectRedirectionOn("SHBrowseForFolder");
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
  if (item == nullptr) return {};
  std::wstring path(32768, L'\0');  // the longest path the system names
  const bool has_path = ::SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(item);
  return has_path ? win::Narrow(path.c_str()) : std::string{};
}

}  // namespace zandor::ui
