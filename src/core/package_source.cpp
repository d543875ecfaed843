/*
 * Serves package bytes straight from memory and turns the piecewise Read contract into exact
 * copies. ReadExactly asks again from the advanced offset after each short piece, and takes an
 * empty one as the end of the source.
 */
#include "core/package_source.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/package_error.h"

namespace zandor {

std::span<const unsigned char> MemoryPackageSource::Read(std::uint64_t offset, std::size_t length) {
  if (offset >= size_) return {};
  const auto at = static_cast<std::size_t>(offset);
  // Capping by size_ - at avoids forming offset + length, which could wrap.
  return {data_ + at, std::min(length, size_ - at)};
}

std::unique_ptr<PackageSource> MemoryPackageSource::OpenAnother() const {
  return std::make_unique<MemoryPackageSource>(data_, size_);
}

void ReadExactly(PackageSource& source, std::uint64_t offset, unsigned char* out, std::size_t length,
                 const char* what) {
  while (length > 0) {
    const std::span<const unsigned char> piece = source.Read(offset, length);
    if (piece.empty()) throw PackageError("the package ends at byte " + std::to_string(offset) + ", inside " + what);
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    offset += piece.size();
    length -= piece.size();
  }
}

}  // namespace zandor
