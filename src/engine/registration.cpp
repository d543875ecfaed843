#include "engine/registration.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "core/client_keys.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "setup/install_folder_trust.h"
#include "setup/player_profile.h"
#include "win/file_version.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor::engine {

namespace {

constexpr char kProtocolIconKey[] = "\\zdtd\\DefaultIcon";
constexpr char kProtocolCommandKey[] = "\\zdtd\\Shell\\Open\\command";

// Only a key the system already made is written to: the installer does not
// make one up for a user who never needed compatibility help.
void WriteCompatibilityFlags(const std::string& path) {
  const PlayerKey persisted = PlayerHiveKey(keys::kCompatibilityPersisted);
  const win::RegKey key = win::RegKey::Open(persisted.root, persisted.path);
  if (!key) return;
  for (const char* program : keys::kClientPrograms) key.WriteDword(path + program, 1);
  key.WriteDword(win::ModulePath(), 1);
}

void WriteUninstallEntry(const std::string& path, const std::string& version, std::uint64_t installed_bytes) {
  const win::RegKey key = win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kUninstallEntry);
  if (!key) return;
  const std::string uninstaller = path + "\\ZdUninst.exe";
  key.WriteString("DisplayName", "Zandor");
  // Quoted: the system splits an unquoted command at its first space, and
  // would start "C:\My.exe" for "C:\My Games\...".
  key.WriteString("UninstallString", "\"" + uninstaller + "\"");
  key.WriteString("DisplayIcon", path + "\\zandor.exe");
  key.WriteString("Publisher", kPublisher);
  key.WriteString("DisplayVersion", version);
  // For deployment tools and the system's list: the uninstaller's silent
  // switch, the folder, the size of the package's files in it (counted while
  // they were written, not by walking the folder), and no change or repair
  // offered.
  key.WriteString("QuietUninstallString", "\"" + uninstaller + "\" /S");
  key.WriteString("InstallLocation", path);
  key.WriteDword("EstimatedSize", EstimatedSizeKiB(installed_bytes));
  key.WriteDword("NoModify", 1);
  key.WriteDword("NoRepair", 1);
}

void WriteProductKey(const std::string& path, const std::string& version) {
  const win::RegKey key = win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct);
  if (!key) return;
  key.WriteString(keys::kProductPathValue, path);
  // What later runs and the uninstaller compare the folder with; none
  // recorded where the folder cannot be opened, so no stale one stays.
  if (const std::optional<std::string> final_path = FinalFolderPath(path))
    key.WriteString(keys::kProductFinalPathValue, *final_path);
  else
    key.DeleteValue(keys::kProductFinalPathValue);
  key.WriteString("Protocol", keys::kProtocolName);
  key.WriteString("FileList", "webFileList.ini");
  key.WriteString("version", version);
}

// Each key on its own: one that cannot be made does not keep the next from
// being tried.
void WriteUrlProtocol(const std::string& path) {
  if (const win::RegKey key = win::RegKey::Create(HKEY_CLASSES_ROOT, keys::kProtocol)) {
    key.WriteString("", win::Utf8From936(texts::kUrlProtocolName));
    key.WriteBinary("EditFlags", nullptr, 0);
    key.WriteString("URL Protocol", "");
  }
  if (const win::RegKey key = win::RegKey::Create(HKEY_CLASSES_ROOT, kProtocolIconKey))
    key.WriteString("", path + "\\zandor.exe, 1");
  if (const win::RegKey key = win::RegKey::Create(HKEY_CLASSES_ROOT, kProtocolCommandKey))
    key.WriteString("", "\"" + path + "\\zandor.exe\" \"%1\"");
}

}  // namespace

DWORD EstimatedSizeKiB(std::uint64_t bytes) {
  return static_cast<DWORD>(std::min<std::uint64_t>(bytes / 1024 + (bytes % 1024 != 0), 0xFFFFFFFFu));
}

void RegisterClient(std::string_view install_path, std::uint64_t installed_bytes) {
  RegisterClient(install_path,
                 win::FileVersionText(std::string(utf8::WithoutTrailingSeparators(install_path)) + "\\zandor.exe"),
                 installed_bytes);
}

void RegisterClient(std::string_view install_path, std::string_view client_version, std::uint64_t installed_bytes) {
  // The folder is registered by one name, without a trailing separator,
  // however it was typed or chosen: a run over the top of an install gets the
  // folder with a separator at its end and must not register a second name.
  const std::string path(utf8::WithoutTrailingSeparators(install_path));
  const std::string version(client_version);
  try {
    WriteCompatibilityFlags(path);
    WriteUninstallEntry(path, version, installed_bytes);
    WriteProductKey(path, version);
    WriteUrlProtocol(path);
  } catch (const std::exception&) {
    // A refused write ends the registration where it stands; the install
    // goes on and the user is not told.
  }
}

}  // namespace zandor::engine
