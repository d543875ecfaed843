#include <windows.h>
#include <shellapi.h>

#include "core/client_keys.h"
#include "core/log_line.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "core/version_text.h"
#include "setup/installed_copy.h"
#include "setup/player_start.h"
#include "setup/settings.h"
#include "win/file_version.h"
#include "win/files.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor {

namespace {

// The registered install folder, one name however it was written: a
// trailing separator in the value does not make a second one.
std::string RegisteredFolder(const win::RegKey& product) {
  return std::string(utf8::WithoutTrailingSeparators(product.ReadString(keys::kProductPathValue).value_or("")));
}

}  // namespace

bool ProbeInstalledCopy() {
  InstalledDir.clear();
  OverwriteMode = false;
  InstalledCopyIncomplete = false;
  try {
    std::string folder;
    {
      const win::RegKey product = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct);
      if (!product) return false;
      folder = RegisteredFolder(product) + "\\";
    }
    const std::string client_exe = folder + "zandor.exe";
    if (!win::FileExists(client_exe)) return false;
    if (!win::RegKey::Open(HKEY_CLASSES_ROOT, keys::kProtocol)) return false;

    PackageVersion = win::FileVersionText(win::ModulePath());
    InstalledVersion = win::FileVersionText(client_exe);
    LogLine("New: " + PackageVersion + " -- old: " + InstalledVersion);
    // A run that did not put every file in place left its mark: whatever
    // the client's version, the install is older than any package.
    const bool incomplete = win::FileExists(folder + keys::kIncompleteMark);
    if (incomplete) LogLine("the install in " + folder + " is incomplete");
    if (!incomplete && CompareVersionText(InstalledVersion, PackageVersion) >= 0) return true;

    OverwriteMode = true;
    InstalledCopyIncomplete = incomplete;
    InstalledDir = folder;
    LogLine(win::Utf8From936(texts::kOverwriteLogLine));
    return false;
  } catch (const std::exception&) {
    // Whatever the probe found so far stands; the user is not told.
    return false;
  }
}

std::string InstalledExePath() {
  try {
    const win::RegKey product = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct);
    if (!product) return {};
    return RegisteredFolder(product) + "\\zandor.exe";
  } catch (const std::exception&) {
    return {};
  }
}

void StartInstalledCopy() {
  const std::wstring exe = win::Wide(InstalledExePath());
  // With the player's rights (setup/player_start.h). A failed start is not
  // detected: the installer ends all the same.
  StartAsPlayerAndForget(exe, L"", L"", SW_HIDE);
}

}  // namespace zandor
