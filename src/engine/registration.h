// Registering the installed client with Windows: compatibility flags,
// uninstall entry, product key and the URL protocol.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace zandor::engine {

// The publisher named in the uninstall entry.
inline constexpr char kPublisher[] = "Zandor Studio";

// Writes the registration for the client installed in install_path (as typed:
// file names are that text + "\name"). installed_bytes is the size the
// uninstall entry states, in KiB rounded up. A key that can be neither
// opened nor created is skipped; a value that cannot be written ends the
// registration there, leaving the rest unwritten. Nothing is reported.
void RegisterClient(std::string_view install_path, std::uint64_t installed_bytes);
// The same with the client's version text already read by the caller.
void RegisterClient(std::string_view install_path, std::string_view client_version, std::uint64_t installed_bytes);

// The uninstall entry's EstimatedSize for a size in bytes: KiB rounded up, at
// most 0xFFFFFFFF.
DWORD EstimatedSizeKiB(std::uint64_t bytes);

}  // namespace zandor::engine
