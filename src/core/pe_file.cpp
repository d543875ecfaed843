#include "core/pe_file.h"

#include <algorithm>
#include <tuple>

namespace zandor::pe {

namespace {

// Field offsets of the PE/COFF layout.
constexpr std::size_t kDosNewHeaderField = 0x3C;  // e_lfanew
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kRcDataType = 10;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Little-endian reads that throw instead of reading past the bytes given.
class Reader {
 public:
  Reader(std::span<const unsigned char> bytes, const char* what) : bytes_(bytes), what_(what) {}

  std::uint16_t U16(std::uint64_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t U32(std::uint64_t at) const {
    Need(at, 4);
    return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }
  void Need(std::uint64_t at, std::uint64_t size) const {
    // Subtracting only after at is known to be in range keeps a huge at or size from wrapping past
    // the check.
    if (at > bytes_.size() || size > bytes_.size() - at)
      throw PeError(std::string(what_) + " ends before byte " + std::to_string(at + size));
  }

 private:
  // A view, not a copy: the bytes must outlive the reader.
  std::span<const unsigned char> bytes_;
  const char* what_;
};

// A stored name is a 16-bit character count followed by that many UTF-16 units, without a
// terminator. Only A to Z are folded, and name's bytes are widened as unsigned so that none turns
// negative.
bool SameNameIgnoringAsciiCase(const Reader& rsrc, std::uint64_t at, std::string_view name) {
  const std::uint16_t length = rsrc.U16(at);
  if (length != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::uint16_t c = rsrc.U16(at + 2 + 2 * i);
    const auto lower = [](unsigned v) { return v >= 'A' && v <= 'Z' ? v + 32 : v; };
    if (lower(c) != lower(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The entry of a resource directory that matches: by name when name is
// given, else by id; for the language level (neither), the first entry.
// Returns the entry's OffsetToData field, or nothing.
std::optional<std::uint32_t> FindEntry(const Reader& rsrc, std::uint32_t directory, std::optional<std::uint32_t> id,
                                       std::optional<std::string_view> name) {
  // The two counts sit at offsets 12 and 14, and the 8-byte entries follow from 16. Entry 2 of the
  // root directory therefore starts at 16 + 8 * 2 = 32.
  const std::uint32_t named = rsrc.U16(directory + 12);
  const std::uint32_t ids = rsrc.U16(directory + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t entry = directory + 16 + 8ull * i;
    const std::uint32_t name_field = rsrc.U32(entry);
    const std::uint32_t data_field = rsrc.U32(entry + 4);
    const bool by_name = (name_field & kHighBit) != 0;
    if (!id && !name) return data_field;
    if (id && !by_name && name_field == *id) return data_field;
    if (name && by_name && SameNameIgnoringAsciiCase(rsrc, name_field & ~kHighBit, *name)) return data_field;
  }
  return std::nullopt;
}

// The high bit marks a further directory and the other bits are its offset from the start of the
// resource directory: 0x80000018 leads to offset 0x18.
std::uint32_t Subdirectory(std::uint32_t data_field) {
  if ((data_field & kHighBit) == 0) throw PeError("the resource directory has data where a directory belongs");
  return data_field & ~kHighBit;
}

}  // namespace

std::optional<std::uint64_t> Headers::FileOffsetOf(std::uint32_t rva, std::uint32_t size) const {
  for (const Section& s : sections) {
    const std::uint64_t start = s.virtual_address;
    // The sum is made in 64 bits so that an rva near 4 GiB cannot wrap. The range is measured by
    // raw_size, since memory beyond it has no bytes in the file. With a section at address 0x1000,
    // raw offset 0x400 and raw size 0x200, rva 0x1010 for 0x20 bytes gives 0x410.
    if (rva < start || std::uint64_t{rva} + size > start + s.raw_size) continue;
    return s.raw_offset + (rva - start);
  }
  return std::nullopt;
}

Headers ReadHeaders(std::span<const unsigned char> head) {
  const Reader file(head, "the program's headers");
  if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') throw PeError("not a Windows program (no MZ header)");
  const std::uint32_t pe = file.U32(kDosNewHeaderField);
  if (file.U32(pe) != 0x00004550u) throw PeError("not a Windows program (no PE header)");
  const std::uint64_t file_header = pe + 4ull;
  const std::uint16_t section_count = file.U16(file_header + 2);
  Headers headers;
  headers.symbol_table = file.U32(file_header + 8);
  const std::uint16_t optional_size = file.U16(file_header + 16);
  const std::uint64_t optional = file_header + kFileHeaderSize;
  const std::uint16_t magic = file.U16(optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) throw PeError("the optional header is neither PE32 nor PE32+");
  headers.pe32_plus = magic == kPe32PlusMagic;
  headers.headers_size = file.U32(optional + 60);
  headers.checksum_field = optional + 64;
  // PE32+ widens the four stack and heap sizes to 8 bytes each, which moves the directories 16
  // bytes on. The directory count is the field just before them in both forms.
  const std::uint64_t directories = optional + (headers.pe32_plus ? 112 : 96);
  const std::uint32_t directory_count = file.U32(directories - 4);
  const auto directory = [&](std::uint32_t index) -> std::pair<std::uint32_t, std::uint32_t> {
    // An entry has to be within the count and also end inside the optional header; otherwise bytes
    // of the section table would be read as a directory.
    if (index >= directory_count || directories + 8ull * (index + 1) > optional + optional_size) return {0, 0};
    return {file.U32(directories + 8ull * index), file.U32(directories + 8ull * index + 4)};
  };
  std::tie(headers.resource_rva, headers.resource_size) = directory(kResourceDirectory);
  // Unlike the other directories, this one holds a file offset rather than an image address, so it
  // needs no translation through the sections.
  const auto [security_offset, security_size] = directory(kSecurityDirectory);
  headers.security = {security_offset, security_size};
  headers.security_entry = directories + 8ull * kSecurityDirectory;

  headers.image_end = headers.headers_size;
  // The section table follows the optional header at its stated size, not at a fixed distance.
  const std::uint64_t table = optional + optional_size;
  file.Need(table, std::uint64_t{section_count} * kSectionHeaderSize);
  for (std::uint16_t i = 0; i < section_count; ++i) {
    const std::uint64_t at = table + std::uint64_t{i} * kSectionHeaderSize;
    // The file stores each size before its address or offset, the reverse of Section's members,
    // hence the crossed order of reads.
    Section s{file.U32(at + 12), file.U32(at + 8), file.U32(at + 20), file.U32(at + 16)};
    // A section without bytes in the file, such as zero-filled data, must not move the end,
    // whatever its raw offset says.
    if (s.raw_size != 0) headers.image_end = std::max(headers.image_end, std::uint64_t{s.raw_offset} + s.raw_size);
    headers.sections.push_back(s);
  }
  return headers;
}

namespace {

// The bytes of the resource of that type and name (the first name when name
// is nothing), under its first language.
std::optional<FileSpan> FindResourceData(std::span<const unsigned char> file, const Headers& headers,
                                         std::uint32_t type_id, std::optional<std::string_view> name) {
  if (headers.resource_rva == 0) return std::nullopt;
  const std::optional<std::uint64_t> start = headers.FileOffsetOf(headers.resource_rva, headers.resource_size);
  if (!start) throw PeError("the resource directory lies outside the sections");
  if (*start > file.size() || headers.resource_size > file.size() - *start)
    throw PeError("the file ends inside its resource directory");
  const Reader rsrc(file.subspan(static_cast<std::size_t>(*start), headers.resource_size), "the resource directory");

  // Three levels: type, name, language; the data entry under the first
  // language holds the bytes' address and size.
  const std::optional<std::uint32_t> type = FindEntry(rsrc, 0, type_id, std::nullopt);
  if (!type) return std::nullopt;
  const std::optional<std::uint32_t> named = FindEntry(rsrc, Subdirectory(*type), std::nullopt, name);
  if (!named) return std::nullopt;
  const std::optional<std::uint32_t> language = FindEntry(rsrc, Subdirectory(*named), std::nullopt, std::nullopt);
  if (!language) return std::nullopt;
  if ((*language & kHighBit) != 0) throw PeError("the resource directory has a directory where data belongs");
  const std::uint32_t rva = rsrc.U32(*language);
  const std::uint32_t size = rsrc.U32(*language + 4);
  const std::optional<std::uint64_t> at = headers.FileOffsetOf(rva, size);
  if (!at)
    throw PeError("resource " + std::string(name.value_or("of type " + std::to_string(type_id))) +
                  " lies outside the sections");
  return FileSpan{*at, size};
}

}  // namespace

std::optional<FileSpan> FindRcData(std::span<const unsigned char> file, const Headers& headers, std::string_view name) {
  return FindResourceData(file, headers, kRcDataType, name);
}

std::optional<std::array<std::uint32_t, 2>> FileVersion(std::span<const unsigned char> file) {
  constexpr std::uint32_t kVersionType = 16;
  constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
  const Headers headers = ReadHeaders(file);
  const std::optional<FileSpan> version = FindResourceData(file, headers, kVersionType, std::nullopt);
  if (!version) return std::nullopt;
  if (version->offset > file.size() || version->size > file.size() - version->offset)
    throw PeError("the file ends inside its version resource");
  const Reader info(file.subspan(static_cast<std::size_t>(version->offset), static_cast<std::size_t>(version->size)),
                    "the version resource");
  // VS_VERSIONINFO: three 16-bit fields, the key "VS_VERSION_INFO" in
  // UTF-16, padding to 32 bits, then the fixed file information, which
  // begins with its signature.
  for (std::uint64_t at = 4; at + 16 <= version->size; at += 4)
    if (info.U32(at) == kFixedInfoSignature) return std::array<std::uint32_t, 2>{info.U32(at + 8), info.U32(at + 12)};
  return std::nullopt;
}

}  // namespace zandor::pe
