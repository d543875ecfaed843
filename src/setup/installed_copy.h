// The installed-copy probe and the running check of start-up.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// True when an installed client at least as new as the package exists; sets
// OverwriteMode, InstalledDir and the two version texts as far as it gets.
bool ProbeInstalledCopy();
std::string InstalledExePath();
// Starts the registered client, hidden: what a run does instead of an
// install when the probe found the installed copy current.
void StartInstalledCopy();
bool IsProcessRunning(std::string_view wanted_name);

}  // namespace zandor
