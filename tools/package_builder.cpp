#include "package_builder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "core/cp936.h"
#include "core/dos_time.h"
#include "core/md5.h"
#include "core/package_list.h"
#include "core/package_writer.h"
#include "core/windows_name.h"
#include "host_text.h"

#ifndef _WIN32
#include <unistd.h>
#endif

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
    // The cast turns a negative char into a large number, so non-ASCII bytes pass where char is
    // signed: 0xE9 becomes 0xFFFFFFE9, not a value below 0x20.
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

// Why an entry of the folder is no file or folder mkpayload packs, in plain
// words; nothing for a regular file or a folder (links to either followed,
// but not links to folders, which the walk does not enter).
const char* Unpackable(const fs::directory_entry& entry) {
  const fs::file_status link = entry.symlink_status();
  std::error_code ec;
  const fs::file_status target = entry.status(ec);
  if (fs::is_symlink(link)) {
    if (!fs::exists(target)) return "a link to nothing (a dangling link)";
    if (fs::is_directory(target)) return "a link to a folder, which mkpayload does not follow";
  }
  if (fs::is_regular_file(target) || fs::is_directory(target)) return nullptr;
  if (fs::is_fifo(target)) return "a fifo (named pipe), not a file";
  if (fs::is_socket(target)) return "a socket, not a file";
  if (fs::is_block_file(target) || fs::is_character_file(target)) return "a device, not a file";
  return "not a regular file";
}

void Walk(const fs::path& root, bool appdata, const PackOptions& options, std::vector<PackedFile>& files) {
  if (!fs::is_directory(root)) throw ToolError(Utf8(root) + ": not a folder");
  const std::optional<fs::path> skip = appdata ? std::nullopt : options.appdata;
  std::error_code ec;
  auto it = fs::recursive_directory_iterator(root, ec);
  if (ec) throw ToolError(Utf8(root) + ": cannot be read: " + ec.message());
  // The library's own error would name neither the folder nor the file.
  const auto advance = [&it]() {
    const fs::path current = it->path();
    const bool folder = it->is_directory();
    std::error_code failed;
    it.increment(failed);
    if (failed)
      throw ToolError(Utf8(folder ? current : current.parent_path()) + ": cannot be read: " + failed.message());
  };
  for (; it != fs::recursive_directory_iterator(); advance()) {
    if (const char* why = Unpackable(*it)) {
      if (!options.skip_unpackable)
        throw ToolError(Utf8(it->path()) + ": " + why +
                        "; the client would ship without it. Replace it with the file it stands for, remove it, "
                        "or pack without it with --skip-unpackable");
      std::cerr << "mkpayload: warning: left out " << Utf8(it->path()) << ": " << why << "\n";
      continue;
    }
    if (it->is_directory()) {
      if (skip && fs::equivalent(it->path(), *skip)) it.disable_recursion_pending();
      continue;
    }
    const std::uintmax_t size = it->file_size();
    if (size > std::numeric_limits<std::uint32_t>::max())
      throw ToolError(Utf8(it->path()) + ": larger than the 4 GiB a package holds");
    std::int64_t seconds = ModifiedSeconds(it->path());
    if (options.source_date_epoch) seconds = std::min(seconds, *options.source_date_epoch);
    files.push_back({it->path(),
                     NameOf(it->path(), root),
                     appdata,
                     static_cast<std::uint32_t>(size),
                     DosTimeFromUnixSeconds(seconds),
                     {}});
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
  // Summed in 64 bits, since files that pass one by one can exceed the limit together: two of 3
  // GiB make 6442450944. WriteTo relies on this check when it casts the total.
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
  for (const PackedFile& f : files) {
    list.append(f.name).append("|").append(f.appdata ? kAppDataSource : kInstallSource).append("|");
    list.append(std::to_string(f.size)).append("|").append(std::to_string(static_cast<std::int32_t>(f.time)));
    if (!f.digest.empty()) list.append("|").append(kDigestFieldPrefix).append(f.digest);
    list.append("\r\n");
  }
  return list;
}

namespace {

// The MD5 of the file's bytes, read once before the list is written (the
// list goes first in the package); CopyInto reads them again and checks the
// two agree.
std::string DigestOf(const PackedFile& file, std::vector<char>& buffer) {
  std::ifstream in(file.source, std::ios::binary);
  if (!in) throw ToolError(Utf8(file.source) + ": cannot be read");
  TMD5Context context;
  MD5Init(context);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    MD5Update(context, buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  TMD5Digest digest{};
  MD5Final(digest, context);
  return MD5ToHex(digest);
}

void CopyInto(PackageWriter& writer, const PackedFile& file, std::vector<char>& buffer) {
  TMD5Context context;
  MD5Init(context);
  std::ifstream in(file.source, std::ios::binary);
  if (!in) throw ToolError(Utf8(file.source) + ": cannot be read");
  std::uint64_t left = file.size;
  while (left > 0) {
    const auto step = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
    in.read(buffer.data(), step);
    if (in.gcount() != step) throw ToolError(Utf8(file.source) + ": became shorter while it was packed");
    writer.Write(buffer.data(), static_cast<std::size_t>(step));
    MD5Update(context, buffer.data(), static_cast<std::size_t>(step));
    left -= static_cast<std::uint64_t>(step);
  }
  if (in.peek() != std::char_traits<char>::eof())
    throw ToolError(Utf8(file.source) + ": became longer while it was packed");
  TMD5Digest digest{};
  MD5Final(digest, context);
  if (MD5ToHex(digest) != file.digest) throw ToolError(Utf8(file.source) + ": changed while it was packed");
}

void WriteTo(const fs::path& path, const PackOptions& options, std::vector<PackedFile> files) {
  std::vector<char> buffer(1 << 20);
  for (PackedFile& f : files) f.digest = DigestOf(f, buffer);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ToolError(Utf8(path) + ": cannot be created");
  out.write(std::string(32, '0').data(), 32);  // the digest goes here once it is known
  std::uint64_t total = 0;
  for (const PackedFile& f : files) total += f.size;
  PackageWriter writer(ListText(files), static_cast<std::uint32_t>(total), options.level,
                       [&out](const unsigned char* data, std::size_t size) {
                         out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
                       });
  for (const PackedFile& f : files) CopyInto(writer, f, buffer);
  const std::string digest = writer.Finish();
  out.seekp(0);
  out.write(digest.data(), static_cast<std::streamsize>(digest.size()));
  out.close();
  if (!out) throw ToolError(Utf8(path) + ": cannot be written");
}

}  // namespace

namespace {

// The partial package a signal must remove, as the native path: the handler
// may call nothing but async-signal-safe functions, so the text is ready.
fs::path::value_type g_partial[4096];

extern "C" void RemovePartialAndEnd(int signal_number) {
#ifdef _WIN32
  _wremove(g_partial);
#else
  ::unlink(g_partial);
#endif
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Removes OUT.partial when SIGINT or SIGTERM ends the program while it is
// there; the handlers are put back as they were afterwards.
class PartialGuard {
 public:
  explicit PartialGuard(const fs::path& partial) {
    const auto& native = partial.native();
    if (native.size() >= std::size(g_partial)) return;  // left to the failure path alone
    std::copy(native.begin(), native.end(), g_partial);
    g_partial[native.size()] = 0;
    old_int_ = std::signal(SIGINT, RemovePartialAndEnd);
    old_term_ = std::signal(SIGTERM, RemovePartialAndEnd);
    armed_ = true;
  }
  ~PartialGuard() {
    if (!armed_) return;
    std::signal(SIGINT, old_int_);
    std::signal(SIGTERM, old_term_);
    g_partial[0] = 0;
  }
  PartialGuard(const PartialGuard&) = delete;
  PartialGuard& operator=(const PartialGuard&) = delete;

 private:
  bool armed_ = false;
  void (*old_int_)(int) = SIG_DFL;
  void (*old_term_)(int) = SIG_DFL;
};

}  // namespace

void WritePackage(const PackOptions& options, const std::vector<PackedFile>& files) {
  fs::path partial = options.output;
  partial += ".partial";
  PartialGuard guard(partial);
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
