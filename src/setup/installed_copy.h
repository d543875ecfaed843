// The installed-copy probe and the running check of start-up.
#pragma once

#include <string>
#include <string_view>

namespace zandor {

// True when an installed client at least as new as the package exists; sets
// OverwriteMode, InstalledDir and the two version texts as far as it gets.
bool ProbeInstalledCopy();
std::string InstalledExePath();
// Starts the installed client when the probe found it current.
bool RunInstalledCopy();
// Starts the registered client, hidden, as RunInstalledCopy does.
void StartInstalledCopy();
bool IsProcessRunning(std::string_view wanted_name);

}  // namespace zandor
