// Reading a package: the digest check and the parts of its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zandor {

enum class PackageStatus {
  kOk,
  // The stored digest is not the lower-case hex MD5 of the bytes after it.
  kDigestMismatch,
  // The list length is zero.
  kEmptyList,
};

// Views into the caller's bytes; nothing is copied.
struct PackageParts {
  std::string_view list;
  std::uint32_t inflated_size = 0;
  const unsigned char* stream = nullptr;
  std::size_t stream_size = 0;
};

inline constexpr std::size_t kPackageDigestSize = 32;

// Checks the digest over the bytes as they are and splits them into their
// parts. A digest mismatch or an empty list is a status: nothing of the
// package is to be used. A package that passes the digest but whose layout
// does not fit its length throws a PackageError saying what is wrong.
PackageStatus ReadPackage(const unsigned char* data, std::size_t size, PackageParts& parts);

}  // namespace zandor
