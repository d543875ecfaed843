#include "package_attach.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/appended_package.h"
#include "core/pe_file.h"
#include "host_text.h"
#include "package_builder.h"
#include "package_check.h"

namespace zandor::tools {

namespace fs = std::filesystem;

namespace {

// Holds the headers and section table of any program the linker makes here.
constexpr std::size_t kHeadBytes = 64 * 1024;

// Goes back to the start each time, because one stream serves first the headers and then the whole
// image. A short read throws, so the result always holds count bytes.
std::vector<unsigned char> ReadBytes(std::ifstream& in, std::uint64_t count, const fs::path& file) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::uint64_t>(in.gcount()) != count) throw ToolError(Utf8(file) + ": cannot be read");
  return bytes;
}

// The program's image (headers and sections) with its record set to a
// package of package_size bytes.
std::vector<unsigned char> ImageWithRecord(const fs::path& installer, std::uint64_t package_size) {
  std::ifstream in(installer, std::ios::binary);
  if (!in) throw ToolError(Utf8(installer) + ": cannot be opened");
  const std::uint64_t file_size = fs::file_size(installer);
  try {
    // The cap at the file's size keeps a small program from failing as a short read: one of 20 KiB
    // is read whole, one of 5 MiB only to its first 64 KiB.
    const pe::Headers headers =
        pe::ReadHeaders(ReadBytes(in, std::min<std::uint64_t>(kHeadBytes, file_size), installer));
    if (headers.security.size != 0)
      throw ToolError(Utf8(installer) +
                      ": is signed; append the package first and sign afterwards, so the signature covers it");
    if (headers.symbol_table != 0)
      throw ToolError(Utf8(installer) + ": keeps a symbol table after its sections; link it without symbols (-s)");
    // image_end comes from the headers, so it is held against the real size before a buffer of
    // that length is made.
    if (headers.image_end > file_size) throw ToolError(Utf8(installer) + ": ends inside its own sections");
    std::vector<unsigned char> image = ReadBytes(in, headers.image_end, installer);
    const std::optional<pe::FileSpan> record = pe::FindRcData(image, headers, "SETUP_DATA");
    if (!record) throw ToolError(Utf8(installer) + ": has no SETUP_DATA resource to name the package");
    const auto at = image.begin() + static_cast<std::ptrdiff_t>(record->offset);
    // Only a resource that already has the record's form is overwritten; another use of the name
    // stops here.
    if (!IsPackageRecord({&*at, static_cast<std::size_t>(record->size)}))
      throw ToolError(Utf8(installer) + ": its SETUP_DATA resource (" + std::to_string(record->size) +
                      " bytes) is not the record of an appended package (\"" + std::string(kPackageRecordTag) +
                      "\" and a size)");
    const std::string bytes = PackageRecord(package_size);
    // Overwrites in place, so the image keeps its length and no section moves.
    std::copy(bytes.begin(), bytes.end(), at);
    return image;
  } catch (const pe::PeError& error) {
    throw ToolError(Utf8(installer) + ": " + error.what());
  }
}

// Copies exactly size bytes in steps of up to 1 MiB, so 2.5 MiB goes as 1, 1 and 0.5. That size is
// already in the patched record, so a package that changes length meanwhile must end the work.
void CopyAll(const fs::path& from, std::uint64_t size, std::ofstream& out) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw ToolError(Utf8(from) + ": cannot be read");
  std::vector<char> buffer(1 << 20);
  for (std::uint64_t left = size; left > 0;) {
    const auto step = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
    in.read(buffer.data(), step);
    if (in.gcount() != step) throw ToolError(Utf8(from) + ": became shorter while it was appended");
    out.write(buffer.data(), step);
    left -= static_cast<std::uint64_t>(step);
  }
  // Reading exactly size bytes does not show whether more follow; the peek does.
  if (in.peek() != std::char_traits<char>::eof()) throw ToolError(Utf8(from) + ": became longer while it was appended");
}

}  // namespace

void AttachPackage(const fs::path& package, const fs::path& installer, bool verify, std::ostream& out,
                   std::ostream& err) {
  const std::uint64_t package_size = fs::file_size(package);
  if (package_size == 0) throw ToolError(Utf8(package) + ": is empty");
  const std::vector<unsigned char> image = ImageWithRecord(installer, package_size);
  // Windows starts no program from a file of 4 GiB or more, 64-bit Windows
  // included, whatever its image; and a signature's place in the headers is
  // a 32-bit file offset.
  const std::uint64_t total = image.size() + package_size;
  if (total > std::numeric_limits<std::uint32_t>::max())
    throw ToolError(Utf8(package) + ": " + std::to_string(package_size) + " bytes make an installer of " +
                    std::to_string(total) + " bytes; Windows starts no program file of 4 GiB (" +
                    std::to_string(std::uint64_t{1} << 32) + " bytes) or more, so the package may have at most " +
                    std::to_string(std::numeric_limits<std::uint32_t>::max() - image.size()) + " bytes");
  // The installer's own checks first: they read a few pages, this one the
  // whole package.
  if (verify) {
    std::ostringstream listing;  // only the faults are said
    if (CheckPackage(package, listing, err) != 0)
      throw ToolError(Utf8(package) + ": damaged (said above, as mkpayload --check says it); nothing was attached");
  }

  fs::path partial = installer;
  partial += ".partial";
  try {
    {
      std::ofstream file(partial, std::ios::binary | std::ios::trunc);
      if (!file) throw ToolError(Utf8(partial) + ": cannot be created");
      file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
      CopyAll(package, package_size, file);
      file.close();
      if (!file) throw ToolError(Utf8(partial) + ": cannot be written");
    }
    fs::permissions(partial, fs::status(installer).permissions());
    fs::rename(partial, installer);
  } catch (...) {
    std::error_code ignored;  // the first error is the one to report
    fs::remove(partial, ignored);
    throw;
  }

  char mib[32];
  std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(total) / (1024.0 * 1024.0));
  out << Utf8(installer) << ": " << total << " bytes (" << mib << " MiB): the program " << image.size()
      << " and the package " << package_size << "\n";
}

}  // namespace zandor::tools
