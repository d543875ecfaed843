#include "engine/shortcuts.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <exception>

#include "core/shortcut_paths.h"
#include "core/texts.h"
#include "win/files.h"
#include "win/os_version.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/shell_link.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::engine {

namespace {

constexpr char kShellFoldersKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Taskbar pins are made through the shell's pin verbs, which only the
// versions reporting major version 6 answer.
bool PinVersion() { return win::ReportedMajorVersion() == 6; }

// The link object with target and working folder set. A value the object
// refuses shows only as a link that points nowhere useful; nothing is gained
// by failing the install for it.
win::ShellLink ClientLink(const std::string& target) {
  win::ShellLink link;
  (void)link.SetTarget(target);
  (void)link.SetWorkingFolder(WorkingFolderOf(target));
  return link;
}

// An absent file is what the caller wants, so the result is not looked at.
void DeleteIfPresent(const std::string& file) { ::DeleteFileW(win::Wide(file).c_str()); }

void ShellVerb(const wchar_t* verb, const std::string& file) {
  // The verb's result is not looked at: a shell without pin verbs, or no pin
  // to remove, leaves everything as it was.
  win::ExpectRedirectionOn("ShellExecute");
  ::ShellExecuteW(nullptr, verb, win::Wide(file).c_str(), nullptr, nullptr, SW_SHOW);
}

// name is a product text (code page 936).
void SaveInProgramsFolder(const win::ShellLink& link, const char* name) {
  const std::string folder = GetProgramsFolder();
  // Without the menu folder the name would lose its base and the link would
  // land wherever a bare "\name" points: make none instead.
  if (folder.empty()) return;
  (void)link.Save(folder + "\\" + win::Utf8From936(name));
}

std::string ClientExe(std::string_view install_path) { return std::string(install_path) + kClientExeName; }

}  // namespace

void UnpinTaskbarLink() {
  const bool pin_version = PinVersion();
  const std::string appdata = win::KnownFolder(FOLDERID_RoamingAppData);
  if (!pin_version || appdata.empty()) return;
  ShellVerb(L"TaskbarunPin", PinnedTaskbarLink(appdata));
}

std::string GetProgramsFolder() {
  try {
    const win::RegKey key = win::RegKey::Create(HKEY_CURRENT_USER, kShellFoldersKey, KEY_QUERY_VALUE);
    if (!key) return {};
    const auto programs = key.ReadString("Programs");
    if (!programs || programs->empty()) return {};
    const std::string folder = *programs + kProductMenuFolderName;
    return win::ForceDirectories(folder) ? folder : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

void CreateStartLink(std::string_view install_path) {
  SaveInProgramsFolder(ClientLink(ClientExe(install_path)), texts::kStartLinkName);
}

void CreateUninstallLink(std::string_view install_path) {
  SaveInProgramsFolder(ClientLink(std::string(install_path) + kUninstallerName), texts::kUninstallLinkName);
}

void CreateDesktopLink(std::string_view install_path) {
  const win::ShellLink link = ClientLink(ClientExe(install_path));
  const std::string desktop = win::KnownFolder(FOLDERID_Desktop);
  if (desktop.empty()) return;
  const std::string file = desktop + kClientLinkName;
  DeleteIfPresent(file);
  (void)link.Save(file);
}

void CreateAllUsersLinks(std::string_view install_path) {
  const win::ShellLink client = ClientLink(ClientExe(install_path));
  if (const std::string programs = win::KnownFolder(FOLDERID_CommonPrograms); !programs.empty()) {
    const std::string folder = programs + kProductMenuFolderName;
    if (win::ForceDirectories(folder)) {
      (void)client.Save(folder + "\\" + win::Utf8From936(texts::kStartLinkName));
      (void)ClientLink(std::string(install_path) + kUninstallerName)
          .Save(folder + "\\" + win::Utf8From936(texts::kUninstallLinkName));
    }
  }
  if (const std::string desktop = win::KnownFolder(FOLDERID_PublicDesktop); !desktop.empty()) {
    const std::string file = desktop + kClientLinkName;
    DeleteIfPresent(file);
    (void)client.Save(file);
  }
}

void CreateQuickLaunchLink(std::string_view install_path) {
  const bool pin_version = PinVersion();
  const win::ShellLink link = ClientLink(ClientExe(install_path));
  const std::string appdata = win::KnownFolder(FOLDERID_RoamingAppData);
  if (appdata.empty()) return;
  const std::string folder = QuickLaunchFolder(appdata);
  // A profile without quick launch gets neither the link nor a pin.
  if (!win::DirectoryExists(folder)) return;
  const std::string file = folder + kClientLinkName;
  DeleteIfPresent(file);
  (void)link.Save(file);
  if (!pin_version) return;
  DeleteIfPresent(PinnedTaskbarLink(appdata));
  ShellVerb(L"TaskbarPin", file);
}

}  // namespace zandor::engine
