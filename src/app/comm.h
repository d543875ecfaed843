// The program-wide settings and the shared operations of start-up: the setup
// settings, the installed-copy probe, the running check and version texts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zandor {

struct TGameQzInfo {
  std::string SetupMode;
  std::string AreaId;
};

// SetupMode and AreaId are code page 936 text (the settings resource's and
// config.ini's); InstalledDir is a path of the text model (UTF-8); the
// version texts are ASCII.
extern TGameQzInfo GameInfo;
extern bool OverwriteMode;
extern std::string InstalledDir;
extern std::string PackageVersion;
extern std::string InstalledVersion;
extern bool ClientWasRunning;

// Held for the life of the process: never closed, so the guard lasts as long
// as the process does.
extern HANDLE InstanceMutex;

// The diagnostic hook: it marks the points worth a line (model texts, UTF-8)
// and keeps nothing.
void LogLine(std::string_view text);

// Fills GameInfo from the SETUP_CONFIG resource and, when that gives no area
// id, from the installer's file name. Throws when the resource is missing.
void ReadSetupConfig();

// The file version of a file as "a.b.c.d", "0" when no such file exists.
std::string FileVersionText(std::string_view file_name);

// Like FileVersionText but without the existence test: empty when the file
// cannot be found at all.
std::string ReadVersionTextOf(std::string_view file_name);

bool ProbeInstalledCopy();
std::string InstalledExePath();
bool RunInstalledCopy();
bool IsProcessRunning(std::string_view wanted_name);

}  // namespace zandor
