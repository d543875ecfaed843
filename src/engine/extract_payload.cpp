#include "engine/extract_payload.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/blob_inflater.h"
#include "core/cp936.h"
#include "core/log_line.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/progress_percent.h"
#include "core/texts.h"
#include "engine/user_data_folder.h"
#include "win/error.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/text936.h"
#include "win/unique.h"

namespace zandor::engine {

namespace {

// Large enough that a file takes few writes, small enough to stay in cache.
constexpr std::size_t kChunkSize = 256 * 1024;

// A failure of one entry's write: reported, and the next entry goes on.
class EntryFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsLeftOutForArea(std::string_view area_id, std::string_view path) {
  return (area_id == "106" || area_id == "112") &&
         (EqualsIgnoringAsciiCase(path, "zdCtl.dll") || EqualsIgnoringAsciiCase(path, "ZdWebget.exe"));
}

void SetLastWriteTime(HANDLE file, std::uint32_t dos_time) {
  FILETIME local{};
  FILETIME utc{};
  // A value that is no date leaves the time as the write set it.
  if (!::DosDateTimeToFileTime(HIWORD(dos_time), LOWORD(dos_time), &local)) return;
  if (!::LocalFileTimeToFileTime(&local, &utc)) return;
  ::SetFileTime(file, nullptr, nullptr, &utc);  // never fails the entry
}

class Extraction {
 public:
  Extraction(const ExtractionJob& job, const PackageParts& parts)
      : job_(job), inflater_(parts.stream, parts.stream_size, parts.inflated_size), chunk_(kChunkSize) {}

  bool Run(const std::vector<ListEntry>& entries);

 private:
  std::string BaseFolderOf(const ListEntry& entry) const;
  void Unpack(const ListEntry& entry, const std::string& base);
  // Writes the entry's bytes to target; consumed counts the blob bytes taken.
  void WriteFile(const ListEntry& entry, const std::string& target, std::uint64_t& consumed);
  void CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed);
  void ReportFailure(const std::string& text) const;
  void SaveLog(const std::string& base) const;

  const ExtractionJob& job_;
  BlobInflater inflater_;
  std::vector<unsigned char> chunk_;
  std::vector<std::string> log_;
};

bool Extraction::Run(const std::vector<ListEntry>& entries) {
  std::string base;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (job_.aborted && job_.aborted()) return false;
    if (job_.progress) job_.progress(ProgressPercent(i, entries.size()));
    if (job_.process_messages) job_.process_messages();
    base = BaseFolderOf(entries[i]);
    // A folder that cannot be made shows as the entry's failed write.
    win::ForceDirectories936(base);
    log_.push_back(entries[i].path);
    Unpack(entries[i], base);
  }
  inflater_.Finish();
  SaveLog(base);
  return true;
}

std::string Extraction::BaseFolderOf(const ListEntry& entry) const {
  const bool to_user_data = entry.source == kAppDataSource;
  std::string base = to_user_data ? GetUserDataFolder() : job_.install_path ? job_.install_path() : std::string();
  if (base.empty())
    throw std::runtime_error(to_user_data ? "the per-user data folder cannot be made for " + entry.path
                                          : "no install folder for " + entry.path);
  return base;
}

void Extraction::Unpack(const ListEntry& entry, const std::string& base) {
  const std::string target = base + "\\" + entry.path;
  const bool kept_installer = EqualsIgnoringAsciiCase(entry.path, "zdsetup.exe") && win::FileExists936(target);
  if (kept_installer || IsLeftOutForArea(job_.area_id, entry.path)) {
    inflater_.Skip(entry.size);
    return;
  }
  std::uint64_t consumed = 0;
  try {
    // A name that would leave its folder is never written anywhere.
    if (!IsSafeRelativePath(entry.path)) throw EntryFailure("the name leaves its folder");
    WriteFile(entry, target, consumed);
  } catch (const EntryFailure&) {
    inflater_.Skip(entry.size - consumed);
    const std::string text = target + texts::kOverwriteFailedSuffix;
    LogLine(text);
    ReportFailure(text);
  }
}

void Extraction::WriteFile(const ListEntry& entry, const std::string& target, std::uint64_t& consumed) {
  win::ForceDirectories936(FolderPart(target));  // CreateFile reports a folder that could not be made
  win::UniqueHandle file(::CreateFileW(win::Wide936(target).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw EntryFailure("cannot create");
  try {
    CopyBlobTo(file.get(), target, entry.size, consumed);
  } catch (const PackageError&) {
    // Bytes the stream did not produce are never left behind in a file.
    file.reset();
    ::DeleteFileW(win::Wide936(target).c_str());  // best effort: the error that follows says what went wrong
    throw;
  }
  const std::optional<std::uint32_t> time = ParseTimeField(entry.time);
  if (!time) throw EntryFailure("no time");
  SetLastWriteTime(file.get(), *time);
}

void Extraction::CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed) {
  while (consumed < size) {
    const auto step = static_cast<DWORD>(std::min<std::uint64_t>(size - consumed, chunk_.size()));
    inflater_.Read(chunk_.data(), step);
    consumed += step;
    DWORD written = 0;
    if (!::WriteFile(file, chunk_.data(), step, &written, nullptr) || written != step)
      throw EntryFailure("cannot write " + target);
  }
}

void Extraction::ReportFailure(const std::string& text) const {
  if (job_.show_failure)
    job_.show_failure(text);
  else
    win::MessageBox936(job_.owner, text, texts::kSystemPromptCaption, MB_OK | MB_ICONEXCLAMATION);
}

void Extraction::SaveLog(const std::string& base) const {
  std::string text;
  for (const std::string& path : log_) text += path + "\r\n";
  const std::string name = base + "\\Install.log";
  win::UniqueHandle file(::CreateFileW(win::Wide936(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) win::ThrowLastError("cannot create " + name);
  DWORD written = 0;
  if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size())
    win::ThrowLastError("cannot write " + name);
}

}  // namespace

bool ExtractPayload(const ExtractionJob& job) {
  if (job.process_messages) job.process_messages();
  PackageParts parts;
  if (ReadPackage(job.package, job.package_size, parts) != PackageStatus::kOk) return false;
  const std::vector<ListEntry> entries = ParseFileList(parts.list, parts.inflated_size);
  if (entries.empty()) return false;
  Extraction extraction(job, parts);
  return extraction.Run(entries);
}

}  // namespace zandor::engine
