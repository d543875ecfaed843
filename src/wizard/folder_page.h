// What the custom layout says under its folder box as the player types: the
// folder the files will really go to (the rule's lower-casing and
// "\zandor"), the room the install needs and the room free on that drive,
// or, for a folder that cannot be used, why. The same reasons serve the
// checked start's path error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandor::ui {

// Why the folder rule refuses a normalised folder (UTF-8), one sentence in
// code page 936; null for a folder the rule takes.
const char* FolderRefusalText(const std::string& folder);

// What this machine has against a folder the rule takes: no such drive, or a
// file where one of its folders would be; null when nothing is seen.
const char* MachineRefusalText(const std::string& folder);

// The two lines under the box, in code page 936.
struct FolderLines {
  std::string install_to;  // "安装到：" and the folder
  std::string detail;      // "需要空间：… 可用空间：…", or why the folder cannot be used
  bool refused = false;    // the detail is a refusal, or the drive has too little room
};

// For the box's text (UTF-8) and the bytes the install needs (none: not
// known, only the free room is shown).
FolderLines LinesForFolder(const std::string& typed, std::optional<std::uint64_t> needed);

// The bytes the installer's own package needs, from its file list alone (the
// install checks the digest before anything is written); none when the list
// cannot be read.
std::optional<std::uint64_t> OwnPackageSpaceNeeded(std::string_view area_id);

}  // namespace zandor::ui
