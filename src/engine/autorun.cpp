#include "engine/autorun.h"

#include <windows.h>

#include <string>

#include "core/client_keys.h"
#include "setup/player_profile.h"
#include "win/registry.h"

namespace zandor::engine {

void WriteAutoRun(std::string_view install_path, bool autorun_ticked) {
  if (!autorun_ticked) return;
  try {
    const PlayerKey run = PlayerHiveKey(keys::kRun);
    if (const win::RegKey key = win::RegKey::Create(run.root, run.path))
      // Quoted, as the system reads a command line: unquoted, a folder with a
      // space would start whatever program its first word names.
      key.WriteString(keys::kRunValueName, std::string(1, '"').append(install_path).append("\\zandor.exe\""));
  } catch (const std::exception&) {
    // Not reported: the client simply does not start with Windows.
  }
}

}  // namespace zandor::engine
