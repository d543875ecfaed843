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

win::FileRegionReader OpenRegion(const win::FileRegion& region) {
  try {
    return win::FileRegionReader(region);
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  }
}

}  // namespace

OwnPackageFile::OwnPackageFile(HMODULE module) : OwnPackageFile(PackageRegion(module)) {}

OwnPackageFile::OwnPackageFile(const win::FileRegion& region) : region_(region), reader_(OpenRegion(region_)) {}

std::unique_ptr<PackageSource> OwnPackageFile::OpenAnother() const {
  try {
    return std::make_unique<OwnPackageFile>(region_);
  } catch (const PackageError&) {
    return nullptr;  // read by this one alone, one pass after the other
  }
}

std::span<const unsigned char> OwnPackageFile::Read(std::uint64_t offset, std::size_t length) {
  try {
    return reader_.Read(offset, length);
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  }
}

}  // namespace zandor::engine
