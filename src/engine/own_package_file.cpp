#include "engine/own_package_file.h"

#include <string>

#include "core/package_error.h"
#include "win/error.h"

namespace zandor::engine {

namespace {

win::FileRegion PackageRegion(HMODULE module) {
  try {
    return win::ResourceFileRegion(module, "setup_data");
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the installer carries no package: ") + error.what());
  }
}

win::FileRegionReader OpenRegion(HMODULE module) {
  try {
    return win::FileRegionReader(PackageRegion(module));
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  }
}

}  // namespace

OwnPackageFile::OwnPackageFile(HMODULE module) : reader_(OpenRegion(module)) {}

std::span<const unsigned char> OwnPackageFile::Read(std::uint64_t offset, std::size_t length) {
  try {
    return reader_.Read(offset, length);
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  }
}

}  // namespace zandor::engine
