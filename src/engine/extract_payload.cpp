#include "engine/extract_payload.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/cp936.h"
#include "core/inflate_ahead.h"
#include "core/log_line.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/progress_percent.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "engine/staged_files.h"
#include "engine/user_data_folder.h"
#include "win/files.h"
#include "win/text.h"
#include "win/unique.h"
#include "win/wow64_redirection.h"

namespace zandor::engine {

namespace {

// A file of one entry that cannot be written: reported, and the next entry
// goes on.
struct EntryFailure {};

// The stop flag found set inside a file: the extraction ends there.
struct Stopped {};

bool IsLeftOutForArea(std::string_view area_id, std::string_view path) {
  return (area_id == "106" || area_id == "112") &&
         (EqualsIgnoringAsciiCase(path, "zdCtl.dll") || EqualsIgnoringAsciiCase(path, "ZdWebget.exe"));
}

bool IsDiskFull(DWORD code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

void SetLastWriteTime(HANDLE file, std::uint32_t dos_time) {
  FILETIME local{};
  FILETIME utc{};
  // A value that is no date leaves the time as the write set it.
  if (!::DosDateTimeToFileTime(HIWORD(dos_time), LOWORD(dos_time), &local)) return;
  if (!::LocalFileTimeToFileTime(&local, &utc)) return;
  ::SetFileTime(file, nullptr, nullptr, &utc);  // never fails the entry
}

// Writes all of data to file; false leaves the reason in GetLastError.
bool WriteAll(HANDLE file, const unsigned char* data, DWORD size) {
  DWORD written = 0;
  if (!::WriteFile(file, data, size, &written, nullptr)) return false;
  if (written == size) return true;
  ::SetLastError(ERROR_DISK_FULL);  // a short write is a volume that took no more
  return false;
}

PackageSource& SourceOf(const ExtractionJob& job, std::optional<MemoryPackageSource>& memory) {
  if (job.source != nullptr) return *job.source;
  return memory.emplace(job.package, job.package_size);
}

class Extraction {
 public:
  Extraction(const ExtractionJob& job, PackageSource& source, const PackageLayout& layout)
      : job_(job), layout_(layout), inflater_(source, layout.stream_offset, layout.stream_size, layout.inflated_size) {}

  ExtractionResult Run();

 private:
  std::string BaseFolderOf(const ListEntry& entry) const;
  void Stage(const ListEntry& entry, const std::string& base);
  // Writes the entry's bytes to a temporary for target; consumed counts the
  // blob bytes taken.
  void WriteTemporary(const ListEntry& entry, const std::string& target, std::uint64_t& consumed);
  void CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed);
  void Fail(const std::string& target);
  void SaveLog(const std::string& base);
  bool StopAsked() const { return job_.aborted && job_.aborted(); }
  void Advanced(std::uint64_t done) const {
    if (job_.advanced) job_.advanced(done, layout_.inflated_size);
  }

  const ExtractionJob& job_;
  const PackageLayout& layout_;
  // Inflates on a thread of its own while this one writes the files.
  InflateAhead inflater_;
  StagedFiles staged_;
  std::vector<std::string> log_;
  ExtractionResult result_;
  // The blob's bytes before the entry being worked on.
  std::uint64_t entry_start_ = 0;
};

ExtractionResult Extraction::Run() {
  const std::vector<ListEntry>& entries = layout_.entries;
  std::string base;
  try {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (StopAsked()) return {};
      if (job_.progress) job_.progress(ProgressPercent(i, entries.size()));
      if (job_.process_messages) job_.process_messages();
      base = BaseFolderOf(entries[i]);
      // A folder that cannot be made shows as the entry's failed write.
      staged_.MakeFolders(base);
      log_.push_back(entries[i].path);
      Stage(entries[i], base);
      entry_start_ += entries[i].size;
      Advanced(entry_start_);
    }
  } catch (const Stopped&) {
    return {};  // the temporaries go with staged_
  }
  inflater_.Finish();
  staged_.Commit([this](const std::string& target) { Fail(target); });
  SaveLog(base);
  result_.completed = true;
  return std::move(result_);
}

std::string Extraction::BaseFolderOf(const ListEntry& entry) const {
  const bool to_user_data = entry.source == kAppDataSource;
  std::string base = to_user_data ? GetUserDataFolder() : job_.install_path ? job_.install_path() : std::string();
  if (base.empty())
    throw std::runtime_error(to_user_data
                                 ? "the per-user data folder cannot be made for " + win::Utf8From936(entry.path)
                                 : "no install folder for " + win::Utf8From936(entry.path));
  return base;
}

void Extraction::Stage(const ListEntry& entry, const std::string& base) {
  // The list's names are code page 936 bytes; as a path they join the model.
  const std::string target = base + "\\" + win::Utf8From936(entry.path);
  const bool kept_installer = EqualsIgnoringAsciiCase(entry.path, "zdsetup.exe") && win::FileExists(target);
  if (kept_installer || IsLeftOutForArea(job_.area_id, entry.path)) {
    inflater_.Skip(entry.size);
    return;
  }
  std::uint64_t consumed = 0;
  try {
    // A name that would leave its folder or open a device is never opened.
    if (!IsSafeRelativePath(entry.path) || NamesDevice(entry.path)) throw EntryFailure{};
    WriteTemporary(entry, target, consumed);
  } catch (const EntryFailure&) {
    inflater_.Skip(entry.size - consumed);
    Fail(target);
  }
}

void Extraction::WriteTemporary(const ListEntry& entry, const std::string& target, std::uint64_t& consumed) {
  staged_.MakeFolders(std::string(utf8::FolderPart(target)));  // Create reports a folder that could not be made
  win::UniqueHandle file = staged_.Create(target);
  if (!file) {
    const DWORD code = ::GetLastError();
    if (IsDiskFull(code)) throw ExtractionWriteError("cannot create a file beside " + target, code);
    throw EntryFailure{};
  }
  CopyBlobTo(file.get(), target, entry.size, consumed);
  // A line without a readable time: the file keeps the time of its writing.
  if (const std::optional<std::uint32_t> time = ParseTimeField(entry.time)) SetLastWriteTime(file.get(), *time);
}

void Extraction::CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed) {
  while (consumed < size) {
    const std::span<const unsigned char> bytes = inflater_.Next(static_cast<std::size_t>(size - consumed));
    consumed += bytes.size();
    if (!WriteAll(file, bytes.data(), static_cast<DWORD>(bytes.size())))
      throw ExtractionWriteError("cannot write " + target, ::GetLastError());
    if (consumed < size) {
      if (StopAsked()) throw Stopped{};
      Advanced(entry_start_ + consumed);
    }
  }
}

void Extraction::Fail(const std::string& target) {
  const std::string text = target + win::Utf8From936(texts::kOverwriteFailedSuffix);
  LogLine(text);
  result_.unwritten.push_back(target);
  if (job_.show_failure) job_.show_failure(text);
}

// Every entry's relative path, then each file that could not be written with
// the text its message had; replaced only once the new log is whole. The log
// is code page 936: the list's names go in as the list has them, and a
// failed path's characters that code page lacks become "?".
void Extraction::SaveLog(const std::string& base) {
  std::string text;
  for (const std::string& path : log_) text += path + "\r\n";
  for (const std::string& target : result_.unwritten)
    text += win::Utf8To936Lossy(target) + texts::kOverwriteFailedSuffix + "\r\n";
  const std::string name = base + "\\Install.log";
  // The files are in place by now: a log that cannot be written is one more
  // file that could not be written, not a reason to stop before linking and
  // registering them.
  StagedFiles log;
  win::UniqueHandle file = log.Create(name);
  if (!file ||
      !WriteAll(file.get(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<DWORD>(text.size()))) {
    Fail(name);
    return;
  }
  file.reset();
  log.Commit([this](const std::string& target) { Fail(target); });
}

}  // namespace

PackageLayout VerifyPayload(const ExtractionJob& job) {
  std::optional<MemoryPackageSource> memory;
  return VerifyPackage(SourceOf(job, memory));
}

ExtractionResult ExtractPayload(const ExtractionJob& job) {
  if (job.process_messages) job.process_messages();
  // The package's files go where their paths say, the native system folder
  // included, and nothing in here loads code: redirection is off for this
  // thread until the extraction returns.
  const win::FileRedirectionOff redirection_off;
  std::optional<MemoryPackageSource> memory;
  PackageSource& source = SourceOf(job, memory);
  std::optional<PackageLayout> opened;
  const PackageLayout& layout = job.verified != nullptr ? *job.verified : opened.emplace(OpenPackage(source));
  Extraction extraction(job, source, layout);
  return extraction.Run();
}

}  // namespace zandor::engine
