/*
 * Encodes the fixed-size record naming a package appended to the installer and turns it back into
 * a file span. PackageRecord and AppendedPackage must agree on byte order, so a change to one
 * needs the same change in the other.
 */
#include "core/appended_package.h"

#include <algorithm>

#include "core/package_error.h"

namespace zandor {

std::string PackageRecord(std::uint64_t size) {
  std::string record(kPackageRecordTag);
  // Lowest byte first: size 0x1234 is stored as 34 12 and six zero bytes.
  for (int i = 0; i < 8; ++i) record += static_cast<char>(size >> (8 * i) & 0xFF);
  return record;
}

bool IsPackageRecord(std::span<const unsigned char> bytes) {
  return bytes.size() == kPackageRecordSize &&
         std::equal(kPackageRecordTag.begin(), kPackageRecordTag.end(), bytes.begin());
}

pe::FileSpan AppendedPackage(std::span<const unsigned char> record, const pe::Headers& headers,
                             std::uint64_t file_size) {
  if (!IsPackageRecord(record))
    throw PackageError("the package resource is " + std::to_string(record.size()) +
                       " bytes that name no package appended to the installer");
  std::uint64_t size = 0;
  // Goes from the highest byte down, since each step shifts the earlier ones up.
  for (int i = 7; i >= 0; --i) size = size << 8 | record[kPackageRecordTag.size() + static_cast<std::size_t>(i)];
  if (size == 0) throw PackageError("the installer carries no package: its record names 0 bytes");
  const std::uint64_t start = headers.image_end;
  // The first test keeps file_size - start from wrapping; start + size might overflow.
  if (start > file_size || size > file_size - start)
    throw PackageError("the package of " + std::to_string(size) + " bytes at byte " + std::to_string(start) +
                       " does not fit the installer's file of " + std::to_string(file_size) + " bytes");
  return {start, size};
}

}  // namespace zandor
