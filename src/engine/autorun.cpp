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
      key.WriteString(keys::kRunValueName, std::string(install_path) + "\\zandor.exe");
  } catch (const std::exception&) {
    // Not reported: the client simply does not start with Windows.
  }
}

}  // namespace zandor::engine
