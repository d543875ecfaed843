// What a Windows program file says about its own layout, read from its bytes:
// where its sections lie in the file, where the bytes after them begin, where
// a signature sits, and where the bytes of an RT_RCDATA resource lie. Used by
// the build to append the package after the program and by the installer to
// find it again; both read the file, never a mapped image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zandor::pe {

class PeError : public std::runtime_error {
 public:
  explicit PeError(const std::string& what) : std::runtime_error(what) {}
};

struct Section {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_offset = 0;
  std::uint32_t raw_size = 0;
};

// A part of the file: its offset from the file's start and its length.
struct FileSpan {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct Headers {
  bool pe32_plus = false;
  std::uint32_t headers_size = 0;
  // File offsets of the checksum field and of the security directory entry
  // (the signature's place), both changed by signing.
  std::uint64_t checksum_field = 0;
  std::uint64_t security_entry = 0;
  // The signature (certificate table): a file offset and a size, 0 and 0
  // when the file is not signed.
  FileSpan security;
  // The resource directory as an address in the image; 0 and 0 without one.
  std::uint32_t resource_rva = 0;
  std::uint32_t resource_size = 0;
  // Non-zero when the linker left a symbol table in the file.
  std::uint32_t symbol_table = 0;
  std::vector<Section> sections;
  // The end of the headers and of every section's bytes in the file: where
  // bytes appended after the program begin. The loader maps nothing from
  // there on.
  std::uint64_t image_end = 0;

  // The file offset of size bytes at rva, when they lie in the bytes of one
  // section.
  std::optional<std::uint64_t> FileOffsetOf(std::uint32_t rva, std::uint32_t size) const;
};

// The headers held in the first bytes of a program file. Needs the bytes up
// to the end of the section table (the first 4 KiB hold them in every
// program this project links). Throws a PeError when they are not a Windows
// program's headers or are cut short.
Headers ReadHeaders(std::span<const unsigned char> head);

// Where the bytes of the RT_RCDATA resource of that name (ASCII, matched
// without regard to case, as the resource functions match it) lie in the
// file; file holds the file from its start to at least the end of the
// resource section. Nothing when the program has no such resource. Throws a
// PeError when the resource directory is damaged.
std::optional<FileSpan> FindRcData(std::span<const unsigned char> file, const Headers& headers, std::string_view name);

// The file version of a whole program file (its version resource's fixed
// file information): the most and the least significant 32 bits. Nothing when
// it has no version resource or none with that information. Throws a PeError
// when the file is no program or its resources are damaged.
std::optional<std::array<std::uint32_t, 2>> FileVersion(std::span<const unsigned char> file);

}  // namespace zandor::pe
