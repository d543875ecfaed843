// The installer's own package, read from the installer's file piece by piece
// through one small buffer. The package lies after the program's image
// (core/appended_package.h), so nothing of it is mapped: a 32-bit installer
// carries a package of up to 4 GiB, and reading it end to end, as the digest
// check and the unpacking each do, leaves the working set as it was.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "core/package_source.h"
#include "win/file_region.h"

namespace zandor::engine {

class OwnPackageFile final : public PackageSource {
 public:
  // The package named by module's SETUP_DATA resource, in module's file.
  // Throws a PackageError when the module carries no record, its file cannot
  // be read, or the package it names does not fit the file.
  explicit OwnPackageFile(HMODULE module);
  // The package of the installer file at path (UTF-8), as the installer
  // would find it when run. Throws as above.
  static OwnPackageFile OfInstaller(const std::string& path);
  // The package at region of a file. Throws a PackageError when the file
  // cannot be opened.
  explicit OwnPackageFile(const win::FileRegion& region);

  std::uint64_t size() const override { return reader_.size(); }
  std::uint64_t offset() const { return region_.offset; }
  // Throws a PackageError when the file cannot be read.
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override;
  // The same region through a handle and buffer of its own; null when the
  // file cannot be opened again.
  std::unique_ptr<PackageSource> OpenAnother() const override;

 private:
  win::FileRegion region_;
  win::FileRegionReader reader_;
};

// Where the package named by record lies in the installer file at path.
// Throws a PackageError as OwnPackageFile does.
win::FileRegion AppendedPackageRegion(const std::wstring& path, std::span<const unsigned char> record);

}  // namespace zandor::engine
