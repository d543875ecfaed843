// The installer carries its package after the program's image, where the
// loader maps nothing, so a package of any size up to the format's 4 GiB
// costs no address space. The resource SETUP_DATA holds a record naming it:
//
//   offset  size  field
//   0       8     the tag "ZDPKGREF"
//   8       8     the package's size in bytes, unsigned 64-bit little-endian
//
// The package starts at the image's end (pe::Headers::image_end) and is
// followed at most by padding and the signature. Its bytes are those of the
// package file, unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/pe_file.h"

namespace zandor {

inline constexpr std::string_view kPackageRecordTag = "ZDPKGREF";
inline constexpr std::size_t kPackageRecordSize = 16;

// The record naming a package of size bytes.
std::string PackageRecord(std::uint64_t size);

// True when bytes are a record (the tag and a size), whatever the size.
bool IsPackageRecord(std::span<const unsigned char> bytes);

// Where the package named by record lies in a file of file_size bytes with
// those headers. Throws a PackageError when the record is not one, names no
// bytes, or names more than the file holds after the image: the package is
// then damaged.
pe::FileSpan AppendedPackage(std::span<const unsigned char> record, const pe::Headers& headers,
                             std::uint64_t file_size);

}  // namespace zandor
