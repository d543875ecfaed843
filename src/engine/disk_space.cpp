/*
 * Turns folders into volumes and package entries into byte counts, then compares the two. VolumeOf
 * first climbs to a folder that exists, because the system cannot be asked about one that is yet
 * to be made. CheckSpace passes each volume's own cluster size to NeededFor, while SpaceNeededBy
 * makes the same sums for a given cluster size without touching the disk. Nothing is cached, so
 * free space is read anew on each call.
 */
#include "engine/disk_space.h"

#include <windows.h>

#include <cstdio>
#include <set>

#include "core/cp936.h"
#include "core/utf8_text.h"
#include "win/text.h"

namespace zandor::engine {

namespace {

struct Volume {
  std::wstring root;  // as GetVolumePathName gives it, folded
  std::uint64_t free = 0;
  std::uint32_t cluster = 4096;
};

// The nearest folder at or above path that exists.
std::wstring ExistingFolderAt(const std::string& path) {
  std::string at(utf8::WithoutTrailingSeparators(path));
  while (!at.empty()) {
    const DWORD attributes = ::GetFileAttributesW(win::Wide(at).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return win::Wide(at);
    const std::string parent(utf8::WithoutTrailingSeparators(utf8::FolderPart(at)));
    // At a root the parent is no shorter than the folder itself ("Z:\" gives "Z:\"), so a missing
    // drive ends the climb here instead of looping for ever.
    if (parent.size() >= at.size()) break;
    at = parent;
  }
  // A drive's root ("C:") without its separator is the drive's current folder.
  if (at.size() == 2 && at[1] == ':') return win::Wide(at + "\\");
  return {};
}

std::optional<Volume> VolumeOf(const std::string& folder) {
  const std::wstring existing = ExistingFolderAt(folder);
  if (existing.empty()) return std::nullopt;
  wchar_t root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(existing.c_str(), root, MAX_PATH)) return std::nullopt;
  Volume volume;
  ULARGE_INTEGER free_to_caller{}, total{}, total_free{};
  if (!::GetDiskFreeSpaceExW(existing.c_str(), &free_to_caller, &total, &total_free)) return std::nullopt;
  volume.free = free_to_caller.QuadPart;
  DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
  // When this call fails or the product is zero, the default of 4096 stays, so Clusters never
  // divides by zero.
  if (::GetDiskFreeSpaceW(root, &sectors, &bytes, &free_clusters, &clusters) && sectors * bytes > 0)
    volume.cluster = sectors * bytes;
  std::wstring folded(root);
  ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  volume.root = folded;
  return volume;
}

// The same test as the extraction's IsLeftOutForArea. The two must change together, or the sum
// counts files that are not written, or misses some that are.
bool IsLeftOut(std::string_view area_id, std::string_view path) {
  return (area_id == "106" || area_id == "112") &&
         (EqualsIgnoringAsciiCase(path, "zdCtl.dll") || EqualsIgnoringAsciiCase(path, "ZdWebget.exe"));
}

// Rounds up to whole clusters: with 4096, 5000 bytes become 8192, 4096 stay 4096 and 0 stays 0.
std::uint64_t Clusters(std::uint64_t bytes, std::uint32_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

// What the entries of one base folder (the per-user ones, or the others)
// take.
std::uint64_t NeededFor(const PackageLayout& layout, std::string_view area_id, bool user_data, std::uint32_t cluster) {
  // One file of 5000 bytes at "a\b.txt" with clusters of 4096 needs 8192 for itself, 8192 for two
  // copies of a 9-byte log, 4096 for the mark and 4096 for its folder: 24576 in all.
  std::uint64_t needed = 0;
  std::uint64_t log_bytes = 0;
  std::set<std::string> folders;
  bool any = false;
  for (const ListEntry& entry : layout.entries) {
    if ((entry.source == kAppDataSource) != user_data || IsLeftOut(area_id, entry.path)) continue;
    any = true;
    needed += Clusters(entry.size, cluster);
    log_bytes += entry.path.size() + 2;
    const std::string folder(utf8::FolderPart(entry.path));
    if (!folder.empty()) folders.insert(folder);
  }
  // A base folder that gets no file gets no log or mark either; CheckSpace also relies on this
  // zero to tell that there are no per-user entries.
  if (!any) return 0;
  // The log (written beside, so twice for a moment), the mark, one cluster a
  // folder.
  return needed + 2 * Clusters(log_bytes, cluster) + cluster + folders.size() * cluster;
}

}  // namespace

std::optional<std::uint64_t> FreeSpaceFor(const std::string& folder) {
  const std::optional<Volume> volume = VolumeOf(folder);
  if (!volume) return std::nullopt;
  return volume->free;
}

std::uint64_t SpaceNeededBy(const PackageLayout& layout, std::string_view area_id, std::uint32_t cluster_size) {
  if (cluster_size == 0) cluster_size = 4096;
  return NeededFor(layout, area_id, false, cluster_size) + NeededFor(layout, area_id, true, cluster_size);
}

std::optional<SpaceShortfall> CheckSpace(const PackageLayout& layout, std::string_view area_id,
                                         const std::string& install_folder, const std::string& user_data_folder) {
  const std::optional<Volume> install = VolumeOf(install_folder);
  if (!install) return std::nullopt;
  std::uint64_t install_needed = NeededFor(layout, area_id, false, install->cluster);
  // Only tested against zero, so the 4096 is arbitrary; the sum is made again below with the real
  // cluster size. Even a single empty file gives more than zero, through the mark's cluster.
  const std::uint64_t user_entries = NeededFor(layout, area_id, true, 4096);
  if (user_entries > 0 && !user_data_folder.empty()) {
    const std::optional<Volume> user = VolumeOf(user_data_folder);
    // The roots were upper-cased in VolumeOf, so letter case cannot make one volume look like two,
    // which would test each sum alone against the same free bytes.
    if (user && user->root == install->root) {
      install_needed += NeededFor(layout, area_id, true, install->cluster);
    } else if (user) {
      const std::uint64_t user_needed = NeededFor(layout, area_id, true, user->cluster);
      // A shortfall here is returned before the install volume is compared, so when both are short
      // the per-user folder is the one named.
      if (user_needed > user->free)
        return SpaceShortfall{std::string(utf8::WithoutTrailingSeparators(user_data_folder)), user_needed, user->free};
    }
  }
  if (install_needed > install->free)
    return SpaceShortfall{std::string(utf8::WithoutTrailingSeparators(install_folder)), install_needed, install->free};
  return std::nullopt;
}

// Sizes below 1 MB round up to whole KB, so 1 byte reads "1 KB" and only 0 reads "0 KB". From
// there on one decimal is kept: 1572864 bytes read "1.5 MB".
std::string SizeText(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (std::uint64_t{1} << 30))
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1u << 30));
  else if (bytes >= (1u << 20))
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1u << 20));
  else
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  return text;
}

}  // namespace zandor::engine
