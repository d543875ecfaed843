// Room on the disk for an install, checked before anything is stopped or
// written: what the package's files can take on each volume before the
// commit frees anything (a replaced file's old copy stays until then), and
// what the volume has free for this user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/package_reader.h"

namespace zandor::engine {

// The bytes free to this user on the volume that holds folder, or would hold
// it (the nearest folder above it that exists); none when no volume can be
// told (no such drive, say). For the wizard's folder box as the player types.
std::optional<std::uint64_t> FreeSpaceFor(const std::string& folder);

// The bytes the package's files can take when they all go to one volume: the
// inflated size of every file that could be written (whether a file is
// already in place is known only while inflating, so each counts), each
// rounded up to whole clusters of cluster_size bytes, with room for the
// install's log, mark and folders. The entries an area leaves out do not
// count. For the wizard, with the cluster size of the typed folder's drive
// or 4096.
std::uint64_t SpaceNeededBy(const PackageLayout& layout, std::string_view area_id, std::uint32_t cluster_size = 4096);

struct SpaceShortfall {
  // The folder whose volume is short: the install folder, or the per-user
  // data folder when that lies on another volume.
  std::string folder;
  std::uint64_t needed = 0;
  std::uint64_t free = 0;
};

// Compares what the package needs on the install folder's volume (and on
// the per-user data folder's, the two summed when they are one volume) with
// what is free there. None when there is room, or when a volume's free space
// cannot be told (the writes then find out).
std::optional<SpaceShortfall> CheckSpace(const PackageLayout& layout, std::string_view area_id,
                                         const std::string& install_folder, const std::string& user_data_folder);

// "12.3 MB": a size as the player reads it.
std::string SizeText(std::uint64_t bytes);

}  // namespace zandor::engine
