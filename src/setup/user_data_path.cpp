#include "setup/user_data_path.h"

#include <windows.h>

#include <vector>

#include "setup/player_profile.h"
#include "win/text.h"

namespace zandor {

namespace {

std::string AppDataVariable() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(L"appdata", buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};  // unset, or set to nothing
    if (n < buffer.size()) return win::Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

}  // namespace

std::string UserDataFolderPath() {
  // The player's own when the elevated run was handed the player's profile.
  const std::string appdata = PlayerAppData(AppDataVariable());
  return appdata.empty() ? std::string() : appdata + "\\zandor\\";
}

}  // namespace zandor
