// Reading a package: the digest check and the parts of its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/package_list.h"
#include "core/package_source.h"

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

// A package whose digest, layout and list have been checked: where its stream
// lies in the source, and its entries.
struct PackageLayout {
  std::uint32_t inflated_size = 0;
  std::uint64_t stream_offset = 0;
  std::uint64_t stream_size = 0;
  std::vector<ListEntry> entries;
};

// Checks the digest over every byte after it, the layout, every line of the
// list and that the sizes add up to the inflated size. Every fault, a digest
// that does not match and an empty list included, throws a PackageError that
// says what is wrong: the package is damaged and nothing of it is to be used.
PackageLayout OpenPackage(PackageSource& source);

// What OpenPackage checks, then the whole stream inflated and dropped: it
// must yield exactly the inflated size, end with a right check value and have
// nothing after its end. Reads the package twice, the digest on a thread of
// its own when the source gives a second reader, and writes nothing anywhere;
// throws a PackageError for every fault, the digest's first.
PackageLayout VerifyPackage(PackageSource& source);

}  // namespace zandor
