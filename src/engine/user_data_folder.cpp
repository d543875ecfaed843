#include "engine/user_data_folder.h"

#include <windows.h>

#include <vector>

#include "setup/player_profile.h"
#include "win/files.h"
#include "win/text.h"

namespace zandor::engine {

namespace {

std::string AppDataVariable() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(L"appdata", buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};  // unset, or set to nothing
    // A value that fits is counted without its null, one that does not with it: 300 characters
    // give 301, then 300 on the next round.
    if (n < buffer.size()) return win::Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

}  // namespace

std::string UserDataFolderPath() {
  const std::string appdata = PlayerAppData(AppDataVariable());
  return appdata.empty() ? std::string() : appdata + "\\zandor\\";
}

std::string GetUserDataFolder() {
  const std::string folder = UserDataFolderPath();
  if (folder.empty()) return {};
  if (win::DirectoryExists(folder) || win::ForceDirectories(folder)) return folder;
  return {};
}

}  // namespace zandor::engine
