// Where the bytes of a package come from: the installer reads its own file in
// pieces (engine/own_package_file.h); bytes held whole in memory, the tests'
// packages among them, come as a MemoryPackageSource. Everything that reads a
// package goes through this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zandor {

class PackageSource {
 public:
  virtual ~PackageSource() = default;

  virtual std::uint64_t size() const = 0;
  // Some of the bytes from offset on: at least one and at most length while
  // offset is below size(), none at or past the end. The view stays valid
  // until the next call.
  virtual std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) = 0;
  // A second reader of the same bytes, to be read on another thread while
  // this one is read here; null when the source cannot give one.
  virtual std::unique_ptr<PackageSource> OpenAnother() const { return nullptr; }
};

// A package held whole in memory, such as a mapped resource: views into it,
// nothing copied. The bytes stay the caller's.
class MemoryPackageSource final : public PackageSource {
 public:
  MemoryPackageSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  std::uint64_t size() const override { return size_; }
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override;
  std::unique_ptr<PackageSource> OpenAnother() const override;

 private:
  const unsigned char* data_;
  std::size_t size_;
};

// Copies exactly length bytes from offset into out; throws a PackageError
// naming what was being read when the source ends before them.
void ReadExactly(PackageSource& source, std::uint64_t offset, unsigned char* out, std::size_t length, const char* what);

}  // namespace zandor
