#include "package_check.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/appended_package.h"
#include "core/blob_inflater.h"
#include "core/cp936.h"
#include "core/dos_time.h"
#include "core/md5.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/pe_file.h"
#include "core/version_text.h"
#include "host_text.h"
#include "package_builder.h"

namespace zandor::tools {

namespace fs = std::filesystem;

namespace {

// The error text leaves out the file, because CheckPackage puts the name in front of it.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ToolError("cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DigestProblem(const std::string& package) {
  // Without this test the size subtraction below would wrap around for a short file.
  if (package.size() < kPackageDigestSize) return "shorter than its 32-byte digest";
  const std::string stored = package.substr(0, kPackageDigestSize);
  const std::string computed =
      MD5ToHex(MD5OfBuffer(package.data() + kPackageDigestSize, package.size() - kPackageDigestSize));
  // Holds only because the caller has already found a mismatch: if lowering the letters makes the
  // two equal, case was the sole difference. A correct digest passed in here would be reported as
  // upper case too.
  if (AsciiLower(stored) == computed) return "the digest is written in upper case; the installer takes lower case only";
  return "the digest does not match the contents (stored \"" + EscapedBytes(stored) + "\", computed " + computed + ")";
}

std::string TimeText(std::uint32_t packed) {
  const DosDateTime t = UnpackDosTime(packed);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// Problems of single lines that the installer would meet only while writing.
std::vector<std::string> EntryProblems(const std::vector<ListEntry>& entries) {
  std::vector<std::string> problems;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ListEntry& e = entries[i];
    const std::string where = "entry " + std::to_string(i + 1) + " (" + Utf8From936(e.path) + "): ";
    const std::optional<std::uint32_t> time = ParseTimeField(e.time);
    if (!time)
      problems.push_back(where + "time \"" + Utf8From936(e.time) + "\" is not a number");
    else if (!IsValidDosTime(*time))
      problems.push_back(where + "time " + e.time + " is not a date and time");
    if (!IsSafeRelativePath(e.path)) problems.push_back(where + "the name would leave its folder");
    if (NamesDevice(e.path)) problems.push_back(where + "the name is a Windows device name, which no file can have");
    // The first entry with a given key is accepted and each later one is reported, so three alike
    // give two problems.
    if (!seen.insert(ListNameKey(e)).second) problems.push_back(where + "the name is in the list twice");
  }
  return problems;
}

// The whole stream, and each entry that names its MD5 against its bytes: an
// installer trusts that digest to leave an unchanged file of an earlier
// install where it is.
void Inflate(const PackageParts& parts, const std::vector<ListEntry>& entries) {
  BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
  std::vector<unsigned char> piece(1 << 20);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ListEntry& e = entries[i];
    if (e.digest.empty()) {
      inflater.Skip(e.size);
      continue;
    }
    TMD5Context context;
    MD5Init(context);
    for (std::uint64_t left = e.size; left > 0;) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
      inflater.Read(piece.data(), step);
      MD5Update(context, piece.data(), step);
      left -= step;
    }
    TMD5Digest digest{};
    MD5Final(digest, context);
    if (MD5ToHex(digest) != e.digest)
      throw PackageError("entry " + std::to_string(i + 1) + " (" + Utf8From936(e.path) +
                         "): its bytes do not have the MD5 its line names");
  }
  inflater.Finish();
}

void List(const std::string& package, const PackageParts& parts, const std::vector<ListEntry>& entries,
          std::ostream& out) {
  char ratio[16];
  std::snprintf(ratio, sizeof ratio, "%.1f",
                parts.inflated_size ? 100.0 * parts.stream_size / parts.inflated_size : 0.0);
  out << package.size() << " bytes, digest " << package.substr(0, kPackageDigestSize) << ", " << entries.size()
      << " entries, " << parts.inflated_size << " bytes inflated from " << parts.stream_size << " (" << ratio
      << " %)\n";
  for (const ListEntry& e : entries) {
    char line[64];
    // The time is dereferenced without a test, which is valid because CheckPackage returns earlier
    // when EntryProblems finds one that does not parse. The path is printed separately, since its
    // length has no bound that would suit the fixed buffer.
    std::snprintf(line, sizeof line, "%-8s %10u  %s  ", e.source == kAppDataSource ? "appdata" : "install", e.size,
                  TimeText(*ParseTimeField(e.time)).c_str());
    out << line << Utf8From936(e.path) << "\n";
  }
}

// The package a built installer carries after its image, or the file itself
// when it is no program. A program without a package is refused.
std::string PackageOf(std::string file, std::ostream& out) {
  if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') return file;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  try {
    const pe::Headers headers = pe::ReadHeaders({bytes, file.size()});
    const std::optional<pe::FileSpan> record = pe::FindRcData({bytes, file.size()}, headers, "SETUP_DATA");
    if (!record) throw PackageError("a program without a SETUP_DATA resource, so no installer and no package");
    const pe::FileSpan package =
        AppendedPackage({bytes + record->offset, static_cast<std::size_t>(record->size)}, headers, file.size());
    out << "an installer carrying a package of " << package.size << " bytes at byte " << package.offset << "\n";
    return file.substr(static_cast<std::size_t>(package.offset), static_cast<std::size_t>(package.size));
  } catch (const pe::PeError& e) {
    throw PackageError(std::string("starts like a program but is none: ") + e.what());
  }
}

}  // namespace

int CheckPackage(const fs::path& file, std::ostream& out, std::ostream& err) {
  const std::string name = Utf8(file);
  try {
    const std::string package = PackageOf(ReadWhole(file), out);
    PackageParts parts;
    const PackageStatus status =
        ReadPackage(reinterpret_cast<const unsigned char*>(package.data()), package.size(), parts);
    if (status == PackageStatus::kDigestMismatch) throw PackageError(DigestProblem(package));
    if (status == PackageStatus::kEmptyList) throw PackageError("the file list is empty (length 0)");
    const std::vector<ListEntry> entries = ParseFileList(parts.list, parts.inflated_size);
    if (entries.empty()) throw PackageError("the file list has no lines");
    const std::vector<std::string> problems = EntryProblems(entries);
    for (const std::string& p : problems) err << "mkpayload: " << name << ": " << p << "\n";
    if (!problems.empty()) return 1;
    Inflate(parts, entries);
    List(package, parts, entries, out);
    return 0;
  } catch (const std::exception& e) {
    err << "mkpayload: " << name << ": " << e.what() << "\n";
    return 1;
  }
}

int RequireClientVersion(const fs::path& file, std::string_view version, std::ostream& out, std::ostream& err) {
  const std::string name = Utf8(file);
  try {
    if (!ParseVersionText(version)) throw PackageError("\"" + std::string(version) + "\" is not a version a.b.c.d");
    // A damaged package is said as --check says it.
    std::ostringstream listing;
    if (CheckPackage(file, listing, err) != 0)
      throw PackageError("damaged (said above, as mkpayload --check says it); nothing was attached");
    const std::string package = PackageOf(ReadWhole(file), listing);
    PackageParts parts;
    const PackageStatus status =
        ReadPackage(reinterpret_cast<const unsigned char*>(package.data()), package.size(), parts);
    if (status != PackageStatus::kOk) throw PackageError("damaged (mkpayload --check says how)");
    const std::vector<ListEntry> entries = ParseFileList(parts.list, parts.inflated_size);
    // The client the installer probes and starts: zandor.exe at the top of
    // the install folder.
    BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
    for (const ListEntry& e : entries) {
      if (e.source == kAppDataSource || !EqualsIgnoringAsciiCase(e.path, "zandor.exe")) {
        inflater.Skip(e.size);
        continue;
      }
      std::vector<unsigned char> program(e.size);
      inflater.Read(program.data(), program.size());
      std::optional<std::array<std::uint32_t, 2>> fields;
      try {
        fields = pe::FileVersion(program);
      } catch (const pe::PeError& error) {
        throw PackageError("its zandor.exe is no program that says its version: " + std::string(error.what()));
      }
      if (!fields) throw PackageError("its zandor.exe has no file version");
      const std::string client = FormatVersionText((*fields)[0], (*fields)[1]);
      if (CompareVersionText(client, version) < 0)
        throw PackageError("its zandor.exe has the file version " + client + ", older than the installer's " +
                           std::string(version) +
                           " (ZANDOR_VERSION): every run of the installer would find the installed client older "
                           "and install it again. Pack a client of version " +
                           std::string(version) + " or later, or configure with -DZANDOR_VERSION=" + client);
      out << name << ": zandor.exe " << client << ", the installer " << version << "\n";
      return 0;
    }
    throw PackageError("has no zandor.exe at the top of the install folder, the client the installer of version " +
                       std::string(version) + " (ZANDOR_VERSION) looks for and starts");
  } catch (const std::exception& e) {
    err << "mkpayload: " << name << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zandor::tools
