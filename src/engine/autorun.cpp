#include "engine/autorun.h"

#include <windows.h>

#include <string>

#include "core/client_keys.h"
#include "win/registry.h"

namespace zandor::engine {

void WriteAutoRun(std::string_view install_path, bool autorun_ticked) {
  if (!autorun_ticked) return;
  try {
    if (const win::RegKey key = win::RegKey::Create(HKEY_CURRENT_USER, keys::kRun))
      // Quoted, as the system reads a command line: unquoted, a folder with a
      // space would start whatever program its first word names.
      key.WriteString(keys::kRunValueName, std::string(1, '"').append(install_path).append("\\zandor.exe\""));
  } catch (const std::exception&) {
    // Not reported: the client simply does not start with Windows.
  }
}

}  // namespace zandor::engine
