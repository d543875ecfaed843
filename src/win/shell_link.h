// Making a shell link (.lnk) file with the shell's link object.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <string_view>

#include "win/unique.h"

namespace zandor::win {

// A link being made. The paths are UTF-8 and reach the link object as UTF-16,
// so any target is right on every Windows, whatever its ANSI code page. Needs
// COM initialised on the calling thread.
class ShellLink {
 public:
  // Creates the link object; throws a Win32Error when it cannot be made.
  ShellLink();

  // Each returns false when the link object refused the value.
  bool SetTarget(std::string_view path);
  bool SetWorkingFolder(std::string_view folder);
  // Writes the link file; false when it could not be written.
  bool Save(std::string_view link_file) const;
  // The same file through the link object's own saving to a file.
  bool SaveThroughShell(std::string_view link_file) const;

 private:
  ComPtr<IShellLinkW> link_;
  ComPtr<IPersistFile> file_;
  ComPtr<IPersistStream> stream_;
};

// The target path of an existing link file; nullopt when the file cannot be
// read as a link or names no path. Needs COM initialised on the calling thread.
std::optional<std::string> ReadLinkTarget(std::string_view link_file);

}  // namespace zandor::win
