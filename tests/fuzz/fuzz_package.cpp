// The package reader over any bytes after a matching digest (the digest is
// put in front here, so the fuzzer reaches the layout, the list and the
// stream): errors are PackageErrors, never a crash or an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/blob_inflater.h"
#include "core/md5.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/package_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string package = zandor::MD5ToHex(zandor::MD5OfBuffer(data, size));
  package.append(reinterpret_cast<const char*>(data), size);
  const auto* bytes = reinterpret_cast<const unsigned char*>(package.data());
  try {
    zandor::PackageParts parts;
    if (zandor::ReadPackage(bytes, package.size(), parts) != zandor::PackageStatus::kOk) return 0;
    if (parts.stream < bytes || parts.stream + parts.stream_size != bytes + package.size()) __builtin_trap();
    const auto entries = zandor::ParseFileList(parts.list, parts.inflated_size);
    zandor::BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
    for (const auto& e : entries) inflater.Skip(e.size);
    inflater.Finish();
  } catch (const zandor::PackageError&) {
  }
  // The reader the installer uses: every fault a PackageError as well.
  try {
    zandor::MemoryPackageSource source(bytes, package.size());
    zandor::VerifyPackage(source);
  } catch (const zandor::PackageError&) {
  }
  return 0;
}
