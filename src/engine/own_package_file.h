// The installer's own package read from the installer's file, piece by piece
// through one small buffer. Its mapped resource would do as well, but every
// page of it read stays in the working set: reading the package end to end,
// as the digest check and the unpacking each do, would make the installer's
// memory grow with the package.
#pragma once

#include <windows.h>

#include "core/package_source.h"
#include "win/resource_file.h"

namespace zandor::engine {

class OwnPackageFile final : public PackageSource {
 public:
  // The SETUP_DATA resource of module. Throws a PackageError when the module
  // carries none or its file cannot be opened.
  explicit OwnPackageFile(HMODULE module);
  // The package at region of a file. Throws a PackageError when the file
  // cannot be opened.
  explicit OwnPackageFile(const win::FileRegion& region);

  std::uint64_t size() const override { return reader_.size(); }
  // Throws a PackageError when the file cannot be read.
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override;
  // The same region through a handle and buffer of its own; null when the
  // file cannot be opened again.
  std::unique_ptr<PackageSource> OpenAnother() const override;

 private:
  win::FileRegion region_;
  win::FileRegionReader reader_;
};

}  // namespace zandor::engine
