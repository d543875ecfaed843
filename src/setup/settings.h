// The program-wide setup settings, read by start-up and the installed-copy
// probe. The install sequence and the wizard get what they need from
// start-up as values (InstallRequest, WizardInputs).
#pragma once

#include <windows.h>

#include <string>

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
// Set with OverwriteMode when the installed copy carries the mark of an
// install that did not end whole.
extern bool InstalledCopyIncomplete;
extern std::string InstalledDir;
extern std::string PackageVersion;
extern std::string InstalledVersion;

// Held for the life of the process: never closed, so the guard lasts as long
// as the process does.
extern HANDLE InstanceMutex;

// Fills GameInfo from the SETUP_CONFIG resource and, when that gives no area
// id, from the installer's file name. Throws when the resource is missing.
void ReadSetupConfig();

}  // namespace zandor
