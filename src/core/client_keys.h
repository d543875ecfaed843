// The registry keys and values of an install: written by the registration
// and the autorun, read back by the installed-copy probe, removed by the
// uninstaller.
#pragma once

namespace zandor::keys {

// Under HKEY_LOCAL_MACHINE; its value "path" is the install folder.
inline constexpr char kProduct[] = "\\SOFTWARE\\zandor";
inline constexpr char kProductPathValue[] = "path";
// Beside it: the folder's final path at the install (links and junctions on
// the way resolved), which later runs and the uninstaller compare with.
inline constexpr char kProductFinalPathValue[] = "FinalPath";

// Under HKEY_CLASSES_ROOT: the client's URL protocol "zdtd".
inline constexpr char kProtocolName[] = "zdtd";
inline constexpr char kProtocol[] = "\\zdtd";

// In the install folder while an install's files are being put in place, and
// after a run that left some of them out: the probe then takes the client for
// older than any package, so running the installer again completes it.
inline constexpr char kIncompleteMark[] = "Install.incomplete";

// Under HKEY_LOCAL_MACHINE: the entry of the system's list of installed
// programs.
inline constexpr char kUninstallEntry[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor";

// Under HKEY_CURRENT_USER: the compatibility assistant's values, one per
// program path.
inline constexpr char kCompatibilityPersisted[] =
    "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Persisted";

// The client's programs that the compatibility assistant is to leave alone,
// each appended to the install folder.
inline constexpr const char* kClientPrograms[] = {"\\zandor.exe", "\\ZdUninst.exe", "\\ZdHelper.exe", "\\ZdWebget.exe",
                                                  "\\Zdupd.exe",  "\\Zdrpc.exe",    "\\zdtip.exe"};

// Under HKEY_CURRENT_USER: the value that starts the client with Windows.
inline constexpr char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunValueName[] = "Zandor";

}  // namespace zandor::keys
