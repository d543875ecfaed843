#include "package_builder.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <limits>

#include "core/cp936.h"
#include "core/dos_time.h"
#include "core/package_list.h"
#include "core/package_writer.h"
#include "core/windows_name.h"
#include "host_text.h"

namespace zandor::tools {

namespace fs = std::filesystem;

namespace {

constexpr char kInstallSource[] = "install";

// Characters of one name that the list or Windows cannot carry; a text that
// says why, or nothing. Non-ASCII characters are left to the 936 conversion.
template <typename Char>
const char* ForbiddenCharacter(const std::basic_string<Char>& name) {
  for (Char c : name) {
    if (c == '|' || c == '\'' || c == '"')
      return "\"|\", apostrophes and quotation marks cannot be carried in the file list";
    if (static_cast<std::uint32_t>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '\\' || c == '/' || c == '?' ||
        c == '*')
      return "control characters and < > : \\ / ? * cannot be in a Windows file name";
  }
  return nullptr;
}

std::string NameOf(const fs::path& file, const fs::path& root) {
  const fs::path relative = file.lexically_relative(root);
  std::string name;
  for (const fs::path& part : relative) {
    if (const char* why = ForbiddenCharacter(part.native())) throw ToolError(Utf8(file) + ": " + why);
    const std::optional<std::string> part936 = NameTo936(part);
    if (!part936) throw ToolError(Utf8(file) + ": the name has characters that code page 936 does not have");
    if (!name.empty()) name += '\\';
    name += *part936;
  }
  if (!IsSafeRelativePath(name))
    throw ToolError(Utf8(file) + ": a part of the name made of dots would reach above the install folder");
  if (HasPartWindowsDrops(name))
    throw ToolError(Utf8(file) +
                    ": the name ends in a dot or a space; Windows drops those, so the player would get another "
                    "file, or one file for several");
  if (NamesDevice(name))
    throw ToolError(Utf8(file) +
                    ": CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, with or without an extension, name devices "
                    "on Windows and cannot be file or folder names");
  return name;
}

std::int64_t ModifiedSeconds(const fs::path& file) {
  const auto modified = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  return std::chrono::floor<std::chrono::seconds>(modified).time_since_epoch().count();
}

void Walk(const fs::path& root, bool appdata, const PackOptions& options, std::vector<PackedFile>& files) {
  if (!fs::is_directory(root)) throw ToolError(Utf8(root) + ": not a folder");
  const std::optional<fs::path> skip = appdata ? std::nullopt : options.appdata;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory()) {
      if (skip && fs::equivalent(it->path(), *skip)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) {
      std::cerr << "mkpayload: skipping " << Utf8(it->path()) << ": not a regular file\n";
      continue;
    }
    const std::uintmax_t size = it->file_size();
    if (size > std::numeric_limits<std::uint32_t>::max())
      throw ToolError(Utf8(it->path()) + ": larger than the 4 GiB a package holds");
    std::int64_t seconds = ModifiedSeconds(it->path());
    if (options.source_date_epoch) seconds = std::min(seconds, *options.source_date_epoch);
    files.push_back({it->path(), NameOf(it->path(), root), appdata, static_cast<std::uint32_t>(size),
                     DosTimeFromUnixSeconds(seconds)});
  }
}

void CheckNamesAreDistinct(const std::vector<PackedFile>& files) {
  std::vector<const PackedFile*> sorted;
  for (const PackedFile& f : files) sorted.push_back(&f);
  // Letters compared as Windows compares them: "Д.txt" and "д.txt" are one file there.
  const auto key = [](const PackedFile* f) { return std::make_pair(f->appdata, WindowsNameKey(f->name)); };
  std::sort(sorted.begin(), sorted.end(), [&](const PackedFile* a, const PackedFile* b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (key(sorted[i - 1]) == key(sorted[i]))
      throw ToolError(Utf8(sorted[i - 1]->source) + " and " + Utf8(sorted[i]->source) +
                      ": the names differ only in letter case, and Windows keeps one file for both");
}

}  // namespace

std::vector<PackedFile> CollectFiles(const PackOptions& options) {
  std::vector<PackedFile> files;
  if (options.appdata) Walk(*options.appdata, true, options, files);
  Walk(options.input, false, options, files);
  if (files.empty()) throw ToolError(Utf8(options.input) + ": no files to pack");
  std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) {
    return a.appdata != b.appdata ? a.appdata : a.name < b.name;
  });
  CheckNamesAreDistinct(files);
  std::uint64_t total = 0;
  for (const PackedFile& f : files) total += f.size;
  if (total > std::numeric_limits<std::uint32_t>::max())
    throw ToolError(Utf8(options.input) + ": the files add up to " + std::to_string(total) +
                    " bytes; a package holds at most 4294967295 bytes (4 GiB less one), since its "
                    "inflated size is a 32-bit number");
  const fs::path output = fs::weakly_canonical(options.output);
  for (const PackedFile& f : files)
    if (fs::weakly_canonical(f.source) == output)
      throw ToolError(Utf8(options.output) + ": the output file would pack itself");
  return files;
}

std::string ListText(const std::vector<PackedFile>& files) {
  std::string list;
  for (const PackedFile& f : files)
    list += f.name + "|" + (f.appdata ? kAppDataSource : kInstallSource) + "|" + std::to_string(f.size) + "|" +
            std::to_string(static_cast<std::int32_t>(f.time)) + "\r\n";
  return list;
}

namespace {

void CopyInto(PackageWriter& writer, const PackedFile& file, std::vector<char>& buffer) {
  std::ifstream in(file.source, std::ios::binary);
  if (!in) throw ToolError(Utf8(file.source) + ": cannot be read");
  std::uint64_t left = file.size;
  while (left > 0) {
    const auto step = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
    in.read(buffer.data(), step);
    if (in.gcount() != step) throw ToolError(Utf8(file.source) + ": became shorter while it was packed");
    writer.Write(buffer.data(), static_cast<std::size_t>(step));
    left -= static_cast<std::uint64_t>(step);
  }
  if (in.peek() != std::char_traits<char>::eof())
    throw ToolError(Utf8(file.source) + ": became longer while it was packed");
}

void WriteTo(const fs::path& path, const PackOptions& options, const std::vector<PackedFile>& files) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ToolError(Utf8(path) + ": cannot be created");
  out.write(std::string(32, '0').data(), 32);  // the digest goes here once it is known
  std::uint64_t total = 0;
  for (const PackedFile& f : files) total += f.size;
  PackageWriter writer(ListText(files), static_cast<std::uint32_t>(total), options.level,
                       [&out](const unsigned char* data, std::size_t size) {
                         out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
                       });
  std::vector<char> buffer(1 << 20);
  for (const PackedFile& f : files) CopyInto(writer, f, buffer);
  const std::string digest = writer.Finish();
  out.seekp(0);
  out.write(digest.data(), static_cast<std::streamsize>(digest.size()));
  out.close();
  if (!out) throw ToolError(Utf8(path) + ": cannot be written");
}

}  // namespace

void WritePackage(const PackOptions& options, const std::vector<PackedFile>& files) {
  fs::path partial = options.output;
  partial += ".partial";
  try {
    WriteTo(partial, options, files);
    fs::rename(partial, options.output);
  } catch (...) {
    std::error_code ignored;  // the first error is the one to report
    fs::remove(partial, ignored);
    throw;
  }
}

}  // namespace zandor::tools
