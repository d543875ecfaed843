// The registry keys by which a later run finds the installed client: written
// by the registration, read back by the installed-copy probe.
#pragma once

namespace zandor::keys {

// Under HKEY_LOCAL_MACHINE; its value "path" is the install folder.
inline constexpr char kProduct[] = "\\SOFTWARE\\zandor";
inline constexpr char kProductPathValue[] = "path";

// Under HKEY_CLASSES_ROOT: the client's URL protocol "zdtd".
inline constexpr char kProtocolName[] = "zdtd";
inline constexpr char kProtocol[] = "\\zdtd";

// In the install folder while an install's files are being put in place, and
// after a run that left some of them out: the probe then takes the client for
// older than any package, so running the installer again completes it.
inline constexpr char kIncompleteMark[] = "Install.incomplete";

}  // namespace zandor::keys
