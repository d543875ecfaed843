// Registering the installed client with Windows: compatibility flags,
// uninstall entry, product key and the URL protocol.
#pragma once

#include <string_view>

namespace zandor::engine {

// The publisher named in the uninstall entry.
inline constexpr char kPublisher[] = "Zandor Studio";

// Writes the registration for the client installed in install_path (as typed:
// file names are that text + "\name"). A key that can be neither opened nor
// created is skipped; a value that cannot be written ends the registration
// there, leaving the rest unwritten. Nothing is reported: always true.
bool RegisterClient(std::string_view install_path);
// The same with the client's version text already read by the caller.
bool RegisterClient(std::string_view install_path, std::string_view client_version);

}  // namespace zandor::engine
