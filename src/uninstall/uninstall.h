// Removing an install: what Install.log names inside the install folder, the
// links, the registry rows and the Run value the install made. The player's
// own files in the folder and the per-user folder stay. Runs and is tested
// without a window; the uninstaller's entry asks and tells.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandor::uninstall {

// The uninstaller's exit codes; README's table says the same.
inline constexpr int kExitRemoved = 0;
inline constexpr int kExitDeclined = 1;
inline constexpr int kExitStepFailed = 4;
inline constexpr int kExitFilesLeft = 5;
inline constexpr int kExitNothingInstalled = 7;

// The install folder to remove, without trailing separators: the product
// key's "path"; else the folder of the uninstall entry's UninstallString;
// else own_folder when it holds an Install.log. nullopt when nothing is
// installed, or when what is registered is no absolute folder below a drive
// root (nothing is removed from a drive root or a relative folder).
std::optional<std::string> FindInstall(std::string_view own_folder);

struct UninstallJob {
  std::string folder;    // the install folder (FindInstall)
  std::string own_path;  // this program's file: never deleted here (see self_removal.h)
  DWORD settle_ms = 1000;
};

struct UninstallResult {
  bool had_record = false;              // Install.log was there and read
  std::vector<std::string> in_use;      // listed files that could not be deleted
  std::vector<std::string> at_restart;  // of those, what is deleted at the next restart
  std::vector<std::string> kept;        // files in the folder the install did not put there
  std::vector<std::string> refused;     // Install.log lines naming something outside the folder
  std::vector<std::string> failed;      // steps that failed, with the reason
  bool own_file_left = false;           // this program lies in the folder and is still there
  std::string user_data;                // the per-user folder, kept; empty when there is none
  // Why nothing was done: the install folder is no longer the folder the
  // install went to (a link in its place) or cannot be checked. Empty when
  // it was.
  std::string folder_refused;
};

// Checks the install folder (OpenInstallFolder: a link in its place is
// refused, and then nothing at all is done), stops the client's programs,
// then removes the install: the files Install.log and the incomplete mark
// name, the temporaries an interrupted run left, the folders left empty.
// Never deletes a file outside job.folder and never follows a link or
// junction inside it.
UninstallResult RemoveInstall(const UninstallJob& job);

int ExitCodeOf(const UninstallResult& result);

// What the player is told at the end (UTF-8), and the uninstaller's log
// (ZdUninst.log, UTF-8) when something was left.
std::string SummaryText(const UninstallResult& result, std::string_view folder, std::size_t max_items = 10);
bool NeedsLog(const UninstallResult& result);

}  // namespace zandor::uninstall
