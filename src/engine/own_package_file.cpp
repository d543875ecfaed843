/*
 * Finds the package by combining a module's setup_data resource with the headers of the file it
 * came from, then serves byte ranges of that region through a reader. The running module and an
 * installer given by path differ only in how record and path are obtained; both meet in
 * AppendedPackageRegion. Win32 and header errors are rethrown as PackageError on the way, so
 * callers of the package source handle one type.
 */
#include "engine/own_package_file.h"

#include <string>
#include <vector>

#include "core/appended_package.h"
#include "core/package_error.h"
#include "core/pe_file.h"
#include "win/error.h"
#include "win/module.h"
#include "win/text.h"

namespace zandor::engine {

namespace {

// Holds the headers and the section table of every program this project
// links (their file alignment is 4 KiB).
constexpr std::size_t kHeadBytes = 64 * 1024;

// A result equal to the buffer size means the path was cut off, so the buffer doubles and the call
// repeats: a 300-character path fills 260, then fits in 520.
std::wstring ModuleFilePath(HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) win::ThrowLastError("GetModuleFileName");
    if (n < buffer.size()) return buffer.substr(0, n);
    buffer.resize(buffer.size() * 2);
  }
}

// Returns a copy because OfInstaller frees the module before it uses the record.
std::vector<unsigned char> RecordOf(HMODULE module) {
  const win::ResourceBytes record = win::LoadRcData(module, "setup_data");
  return {record.data, record.data + record.size};
}

win::FileRegionReader OpenRegion(const win::FileRegion& region) {
  try {
    return win::FileRegionReader(region);
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  }
}

// AppendedPackageRegion already converts its own Win32 errors, so this catch covers a failed path
// or resource lookup.
win::FileRegion RegionOf(HMODULE module) {
  try {
    return AppendedPackageRegion(ModuleFilePath(module), RecordOf(module));
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the installer carries no package: ") + error.what());
  }
}

}  // namespace

win::FileRegion AppendedPackageRegion(const std::wstring& path, std::span<const unsigned char> record) {
  try {
    const win::FileHead head = win::ReadFileHead(path, kHeadBytes);
    const pe::FileSpan span = AppendedPackage(record, pe::ReadHeaders(head.bytes), head.size);
    return {path, span.offset, span.size};
  } catch (const win::Win32Error& error) {
    throw PackageError(std::string("the package cannot be read: ") + error.what());
  } catch (const pe::PeError& error) {
    throw PackageError(std::string("the installer's headers cannot be read: ") + error.what());
  }
}

OwnPackageFile::OwnPackageFile(HMODULE module) : OwnPackageFile(RegionOf(module)) {}

OwnPackageFile OwnPackageFile::OfInstaller(const std::string& path) {
  const std::wstring wide = win::Wide(path);
  // Mapped as data for its resources alone: none of the installer's code runs, and its bitness
  // need not match this process.
  HMODULE module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) throw PackageError("cannot open " + path + ": " + win::SystemErrorText(::GetLastError()));
  std::vector<unsigned char> record;
  try {
    record = RecordOf(module);
  } catch (const win::Win32Error& error) {
    ::FreeLibrary(module);
    throw PackageError(std::string("the installer carries no package: ") + error.what());
  }
  ::FreeLibrary(module);
  return OwnPackageFile(AppendedPackageRegion(wide, record));
}

// OpenRegion reads region_, so region_ must stay declared before reader_ in the class.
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
