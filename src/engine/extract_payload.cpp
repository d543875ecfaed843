#include "engine/extract_payload.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/client_keys.h"
#include "core/cp936.h"
#include "core/inflate_ahead.h"
#include "core/install_record.h"
#include "core/log_line.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "core/windows_name.h"
#include "engine/staged_files.h"
#include "engine/user_data_folder.h"
#include "setup/install_folder_trust.h"
#include "win/files.h"
#include "win/module.h"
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

// The entry's last-write time in universal time; none for a line without a
// readable time or a value that is no date (the file then keeps the time of
// its writing).
std::optional<FILETIME> WriteTimeOf(const ListEntry& entry) {
  const std::optional<std::uint32_t> dos_time = ParseTimeField(entry.time);
  if (!dos_time) return std::nullopt;
  FILETIME local{};
  FILETIME utc{};
  if (!::DosDateTimeToFileTime(HIWORD(*dos_time), LOWORD(*dos_time), &local)) return std::nullopt;
  if (!::LocalFileTimeToFileTime(&local, &utc)) return std::nullopt;
  return utc;
}

std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

// What the earlier install's Install.sum says of a file that is there.
enum class Recorded {
  kUnknown,    // no line, or the file changed since it was written: its bytes decide
  kSame,       // the package's bytes, as they were left
  kDifferent,  // as they were left, with other bytes than the package's
};

// Reads exactly size bytes; false for an error or an end before them.
bool ReadAll(HANDLE file, unsigned char* data, DWORD size) {
  while (size > 0) {
    DWORD read = 0;
    if (!::ReadFile(file, data, size, &read, nullptr) || read == 0) return false;
    data += read;
    size -= read;
  }
  return true;
}

// Writes all of data to file; false leaves the reason in GetLastError.
bool WriteAll(HANDLE file, const unsigned char* data, DWORD size) {
  DWORD written = 0;
  if (!::WriteFile(file, data, size, &written, nullptr)) return false;
  if (written == size) return true;
  ::SetLastError(ERROR_DISK_FULL);  // a short write is a volume that took no more
  return false;
}

PackageSource& SourceOf(const ExtractionJob& job) {
  if (job.source == nullptr) throw PackageError("the installer carries no package");
  return *job.source;
}

// A test's copy of the installer may carry the resource TEST_END_AT_COMMIT,
// its bytes a decimal number N: the process then ends at once, exit code 99,
// when N files have been put in place: what a power cut or a killed process
// leaves in the middle of a commit, made reproducible for the tests. The
// switch is in the program's own file, not in its environment, so nothing
// outside a copy made for a test can set it (and adding it to a signed
// installer breaks the signature). Looked up once a run.
std::function<void(std::size_t)> CommitEndSwitch() {
  const std::optional<win::ResourceBytes> text = win::FindRcData(nullptr, "TEST_END_AT_COMMIT");
  if (!text || text->size == 0 || text->size > 9) return {};
  std::size_t end_at = 0;
  for (std::size_t i = 0; i < text->size; ++i) {
    const unsigned char digit = text->data[i];
    if (digit < '0' || digit > '9') return {};
    end_at = end_at * 10 + static_cast<std::size_t>(digit - '0');
  }
  return [end_at](std::size_t renamed) {
    if (renamed == end_at) ::TerminateProcess(::GetCurrentProcess(), 99);
  };
}

class Extraction {
 public:
  Extraction(const ExtractionJob& job, PackageSource& source, const PackageLayout& layout)
      : job_(job), layout_(layout), inflater_(source, layout.stream_offset, layout.stream_size, layout.inflated_size) {}
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;
  // A run that did not come to its commit (stopped, or a package or disk
  // fault) takes back what it wrote, and the mark when it made it and every
  // file it wrote is gone again.
  ~Extraction() {
    if (!committing_) staged_.Discard(mark_made_ ? MarkPath() : std::wstring());
  }

  ExtractionResult Run();

 private:
  void Stage(const ListEntry& entry, const std::string& base, bool to_user_data);
  // Writes the entry's bytes for name in folder: under its own name when it
  // is free and in_place, kept as it is when the file there already holds
  // them, otherwise to a temporary; consumed counts the blob bytes taken.
  void WriteEntry(const ListEntry& entry, StagedFiles::Folder folder, const std::string& name,
                  const std::string& target, std::uint64_t& consumed, bool in_place);
  Recorded RecordOf(const ListEntry& entry, std::uint64_t listed_size, std::uint64_t listed_time) const;
  // The entry's bytes passed over, piece by piece, so a stop is still seen.
  void PassOver(std::uint32_t size, std::uint64_t& consumed);
  // The entry's file is in place with the package's bytes and this time.
  void Record(std::uint64_t write_time) {
    if (recordable_) recorded_[entry_index_] = write_time;
  }
  // Install.sum of the install folder as an earlier, completed run left it.
  void ReadSums();
  void SaveSums();
  // Compares the next size bytes of the blob with existing's as they are
  // inflated. False at the first piece that differs (or a file of another
  // size), left in differing (empty when none was taken).
  bool SameBytes(HANDLE existing, std::uint32_t size, std::uint64_t& consumed,
                 std::span<const unsigned char>& differing);
  // Copies the first length bytes of existing to file.
  void CopyFromExisting(HANDLE existing, HANDLE file, std::uint64_t length, const std::string& target);
  void CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed);
  void BetweenPieces(std::uint64_t consumed) const;
  void Fail(const std::string& target);
  // The files that could not be put in place, asked about once (retried as
  // often as the answer says); the rest are given up.
  void AskAboutUnwritten();
  std::wstring MarkPath() const { return staged_.PathOf(install_folder_) + L"\\" + win::Wide(keys::kIncompleteMark); }
  // The install folder, prepared for the first file that goes there, with
  // the mark in it; false when the folder cannot be had.
  bool PrepareInstallFolder(const std::string& base);
  bool WriteMark();
  // The mark, before the commit: it must be there.
  void MarkIncomplete();
  void SaveLog(const std::string& base);
  // Writes the log's lines to file; false leaves the reason in GetLastError.
  bool WriteLogLines(HANDLE file) const;
  bool StopAsked() const { return job_.aborted && job_.aborted(); }
  void Advanced(std::uint64_t done) const {
    if (job_.advanced) job_.advanced(done, layout_.inflated_size);
  }

  const ExtractionJob& job_;
  const PackageLayout& layout_;
  // Inflates on a thread of its own while this one writes the files.
  InflateAhead inflater_;
  StagedFiles staged_;
  // The per-user data folder, read once; empty when APPDATA is unset.
  const std::string user_data_ = UserDataFolderPath();
  // The install folder, once a file of the package went there.
  StagedFiles::Folder install_folder_ = StagedFiles::kNoFolder;
  std::size_t install_entries_ = 0;
  std::size_t install_staged_ = 0;
  // The mark is in the install folder; mark_made_: this run made it.
  bool marked_ = false;
  bool mark_made_ = false;
  // From the commit on, what was written stays.
  bool committing_ = false;
  ExtractionResult result_;
  // Of result_.unwritten: the ones that failed when they were met (their
  // bytes are gone), and the renames the commit could not make (their
  // temporaries are kept for a retry).
  std::vector<std::string> failed_when_met_;
  std::vector<std::string> failed_at_commit_;
  bool at_commit_ = false;
  // A piece of the earlier file, compared with the package's.
  std::vector<unsigned char> compare_;
  // The blob's bytes before the entry being worked on.
  std::uint64_t entry_start_ = 0;
  std::uint64_t entry_size_ = 0;
  std::size_t entry_index_ = 0;
  // The entry goes to the install folder and names its MD5: Install.sum
  // may list it.
  bool recordable_ = false;
  // What the earlier install left, by the WindowsNameKey of the path.
  std::unordered_map<std::string, InstallSum> sums_;
  // For each entry, the last-write time its file was left with, the
  // package's bytes in it; 0 when it is not to be listed.
  std::vector<std::uint64_t> recorded_;
};

ExtractionResult Extraction::Run() {
  const std::vector<ListEntry>& entries = layout_.entries;
  std::string log_base;
  recorded_.assign(entries.size(), 0);
  try {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (StopAsked()) return {};
      const ListEntry& entry = entries[i];
      entry_index_ = i;
      const bool to_user_data = entry.source == kAppDataSource;
      if (to_user_data && job_.skip_user_data) {
        // Passed over, and not where Install.log goes either.
        inflater_.Skip(entry.size);
        LogLine("per-user file left out (system account): " + win::Utf8From936(entry.path));
        entry_start_ += entry.size;
        Advanced(entry_start_);
        continue;
      }
      const std::string install_path = to_user_data || !job_.install_path ? std::string() : job_.install_path();
      if (!to_user_data && utf8::WithoutTrailingSeparators(install_path).empty())
        throw std::runtime_error("no install folder for " + win::Utf8From936(entry.path));
      // One folder has one name, however the player typed or chose it.
      const std::string base(utf8::WithoutTrailingSeparators(to_user_data ? user_data_ : install_path));
      log_base = base.empty() ? log_base : base;
      entry_size_ = entry.size;
      Stage(entry, base, to_user_data);
      entry_start_ += entry.size;
      Advanced(entry_start_);
    }
  } catch (const Stopped&) {
    return {};  // the temporaries go with staged_
  }
  inflater_.Finish();
  // Not one file could go to the install folder (it cannot be made or
  // written): nothing is put in place anywhere, the per-user files included.
  if (install_entries_ > 0 && install_staged_ == 0)
    throw std::runtime_error("no file can be written to the install folder " +
                             std::string(utf8::WithoutTrailingSeparators(job_.install_path())));
  MarkIncomplete();
  // From here on the files that Install.sum lists may change: it goes, and
  // comes back with what this run leaves.
  if (install_folder_ != StagedFiles::kNoFolder)
    ::DeleteFileW((staged_.PathOf(install_folder_) + L"\\" + win::Wide(kInstallSumsName)).c_str());
  committing_ = true;
  at_commit_ = true;
  staged_.Commit([this](const std::wstring& target) { Fail(win::Narrow(target)); }, CommitEndSwitch());
  AskAboutUnwritten();
  at_commit_ = false;
  const bool every_file_in_place = result_.unwritten.empty();
  SaveLog(log_base);
  SaveSums();
  // Every file of the package is in place: the mark goes. Otherwise it stays,
  // and the next run completes the install.
  if (install_folder_ != StagedFiles::kNoFolder && every_file_in_place) {
    ::DeleteFileW(MarkPath().c_str());
  }
  result_.completed = true;
  return std::move(result_);
}

void Extraction::Stage(const ListEntry& entry, const std::string& base, bool to_user_data) {
  // The list's names are code page 936 bytes; as a path they join the model.
  const std::string relative = win::Utf8From936(entry.path);
  const std::string target = (base.empty() ? std::string("%appdata%\\zandor") : base) + "\\" + relative;
  // Two areas leave two entries out altogether.
  if (IsLeftOutForArea(job_.area_id, entry.path)) {
    inflater_.Skip(entry.size);
    return;
  }
  if (!to_user_data) result_.install_folder_bytes += entry.size;
  // An existing top-level zdsetup.exe is never replaced.
  if (EqualsIgnoringAsciiCase(entry.path, "zdsetup.exe") && win::FileExists(target)) {
    inflater_.Skip(entry.size);
    return;
  }
  if (!to_user_data) ++install_entries_;
  recordable_ = !to_user_data && !entry.digest.empty();
  std::uint64_t consumed = 0;
  try {
    // A name that would leave its folder or open a device is never opened;
    // nor is a folder that cannot be made, or that is a link or a file.
    if (base.empty() || !IsSafeRelativePath(entry.path) || NamesDevice(entry.path)) throw EntryFailure{};
    // The install folder's files may be written under their own names where
    // those are free, once the folder carries the mark: a run killed before
    // its end leaves them marked as an install to complete. The per-user
    // files always go through temporaries.
    const bool in_place = !to_user_data && PrepareInstallFolder(base);
    const StagedFiles::Folder folder = staged_.PrepareFolder(base, utf8::FolderPart(relative));
    if (folder == StagedFiles::kNoFolder) throw EntryFailure{};
    WriteEntry(entry, folder, std::string(utf8::FileNamePart(relative)), target, consumed, in_place);
    if (!to_user_data) ++install_staged_;
  } catch (const EntryFailure&) {
    inflater_.Skip(entry.size - consumed);
    Fail(target);
  }
}

void Extraction::WriteEntry(const ListEntry& entry, StagedFiles::Folder folder, const std::string& name,
                            const std::string& target, std::uint64_t& consumed, bool in_place) {
  const std::wstring wide_name = win::Wide(name);
  const std::optional<FILETIME> time = WriteTimeOf(entry);
  win::UniqueHandle file;
  // The folder's listing says which names are taken and the sizes and times
  // of their files: a free name is created at once, a file of another size
  // is not opened to be compared, and one the earlier install's record
  // vouches for is not opened at all.
  std::uint64_t listed_size = 0;
  std::uint64_t listed_time = 0;
  const bool listed = staged_.ListedAsFile(folder, wide_name, listed_size, listed_time);
  const Recorded recorded = listed ? RecordOf(entry, listed_size, listed_time) : Recorded::kUnknown;
  if (recorded == Recorded::kSame) {
    PassOver(entry.size, consumed);
    if (time && Ticks(*time) != listed_time) staged_.KeepInPlace(folder, wide_name, *time);
    Record(time ? Ticks(*time) : listed_time);
    return;
  }
  staged_.TagNext(static_cast<std::uint32_t>(entry_index_));
  if (in_place && !listed) file = staged_.CreateNew(folder, wide_name);
  if (!file) {
    // The name is taken: an upgrade. A file whose bytes are the package's
    // stays as it is; one that differs is written to a temporary, from the
    // first piece that differs on.
    win::UniqueHandle existing;
    if (recorded == Recorded::kUnknown && (!listed || listed_size == entry.size))
      existing = staged_.OpenExisting(folder, wide_name);
    if (existing) {
      std::span<const unsigned char> differing;
      if (SameBytes(existing.get(), entry.size, consumed, differing)) {
        FILETIME now{};
        const bool now_known = ::GetFileTime(existing.get(), nullptr, nullptr, &now) != 0;
        if (time && (!now_known || ::CompareFileTime(&now, &*time) != 0)) staged_.KeepInPlace(folder, wide_name, *time);
        if (time || now_known) Record(Ticks(time ? *time : now));
        return;
      }
      file = staged_.CreateTemporary(folder, wide_name);
      if (!file) {
        const DWORD code = ::GetLastError();
        if (IsDiskFull(code)) throw ExtractionWriteError("cannot create a file beside " + target, code);
        throw EntryFailure{};
      }
      CopyFromExisting(existing.get(), file.get(), consumed - differing.size(), target);
      if (!WriteAll(file.get(), differing.data(), static_cast<DWORD>(differing.size())))
        throw ExtractionWriteError("cannot write " + target, ::GetLastError());
    } else {
      file = staged_.CreateTemporary(folder, wide_name);
    }
  }
  if (!file) {
    const DWORD code = ::GetLastError();
    if (IsDiskFull(code)) throw ExtractionWriteError("cannot create a file beside " + target, code);
    throw EntryFailure{};
  }
  CopyBlobTo(file.get(), target, entry.size, consumed);
  // Never fails the entry; a file whose time is not the package's is not
  // listed in Install.sum.
  if (time && ::SetFileTime(file.get(), nullptr, nullptr, &*time)) Record(Ticks(*time));
}

Recorded Extraction::RecordOf(const ListEntry& entry, std::uint64_t listed_size, std::uint64_t listed_time) const {
  if (!recordable_ || sums_.empty()) return Recorded::kUnknown;
  const auto found = sums_.find(WindowsNameKey(entry.path));
  if (found == sums_.end()) return Recorded::kUnknown;
  const InstallSum& sum = found->second;
  // Changed since the record was made (by the player, a tool, a run that
  // ended half-way): only its bytes can say.
  if (sum.size != listed_size || sum.write_time != listed_time || listed_time == 0) return Recorded::kUnknown;
  return sum.digest == entry.digest && sum.size == entry.size ? Recorded::kSame : Recorded::kDifferent;
}

void Extraction::PassOver(std::uint32_t size, std::uint64_t& consumed) {
  while (consumed < size) {
    consumed += inflater_.Next(static_cast<std::size_t>(size - consumed)).size();
    BetweenPieces(consumed);
  }
}

bool Extraction::SameBytes(HANDLE existing, std::uint32_t size, std::uint64_t& consumed,
                           std::span<const unsigned char>& differing) {
  LARGE_INTEGER existing_size{};
  if (!::GetFileSizeEx(existing, &existing_size) || static_cast<std::uint64_t>(existing_size.QuadPart) != size)
    return false;
  while (consumed < size) {
    const std::span<const unsigned char> bytes = inflater_.Next(static_cast<std::size_t>(size - consumed));
    consumed += bytes.size();
    if (compare_.size() < bytes.size()) compare_.resize(bytes.size());
    if (!ReadAll(existing, compare_.data(), static_cast<DWORD>(bytes.size())) ||
        std::memcmp(compare_.data(), bytes.data(), bytes.size()) != 0) {
      differing = bytes;
      return false;
    }
    BetweenPieces(consumed);
  }
  return true;
}

void Extraction::CopyFromExisting(HANDLE existing, HANDLE file, std::uint64_t length, const std::string& target) {
  constexpr std::size_t kPiece = 256 * 1024;
  if (compare_.size() < kPiece) compare_.resize(kPiece);
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(existing, start, nullptr, FILE_BEGIN))
    throw ExtractionWriteError("cannot read " + target, ::GetLastError());
  while (length > 0) {
    const DWORD piece = static_cast<DWORD>(length < kPiece ? length : kPiece);
    // These bytes were read a moment ago: a failure now is the volume's.
    if (!ReadAll(existing, compare_.data(), piece))
      throw ExtractionWriteError("cannot read " + target, ::GetLastError());
    if (!WriteAll(file, compare_.data(), piece)) throw ExtractionWriteError("cannot write " + target, ::GetLastError());
    length -= piece;
  }
}

void Extraction::CopyBlobTo(HANDLE file, const std::string& target, std::uint32_t size, std::uint64_t& consumed) {
  while (consumed < size) {
    const std::span<const unsigned char> bytes = inflater_.Next(static_cast<std::size_t>(size - consumed));
    consumed += bytes.size();
    if (!WriteAll(file, bytes.data(), static_cast<DWORD>(bytes.size())))
      throw ExtractionWriteError("cannot write " + target, ::GetLastError());
    BetweenPieces(consumed);
  }
}

void Extraction::BetweenPieces(std::uint64_t consumed) const {
  if (consumed >= entry_size_) return;
  if (StopAsked()) throw Stopped{};
  Advanced(entry_start_ + consumed);
}

void Extraction::Fail(const std::string& target) {
  LogLine(target + win::Utf8From936(texts::kOverwriteFailedSuffix));
  result_.unwritten.push_back(target);
  (at_commit_ ? failed_at_commit_ : failed_when_met_).push_back(target);
}

void Extraction::AskAboutUnwritten() {
  while (!result_.unwritten.empty() && job_.retry_unwritten) {
    std::vector<std::string> texts;
    texts.reserve(result_.unwritten.size());
    for (const std::string& target : result_.unwritten)
      texts.push_back(target + win::Utf8From936(texts::kOverwriteFailedSuffix));
    // Only the renames can be tried again; the answer is taken all the same,
    // so the player sees every file once.
    if (!job_.retry_unwritten(texts) || staged_.failed() == 0) break;
    result_.unwritten = failed_when_met_;
    failed_at_commit_.clear();
    staged_.RetryFailed([this](const std::wstring& target) { Fail(win::Narrow(target)); });
    if (staged_.failed() == 0) break;
  }
  // The files that stay as they were are not the package's.
  for (const std::uint32_t tag : staged_.FailedTags())
    if (tag < recorded_.size()) recorded_[tag] = 0;
  staged_.DropFailed();
}

bool Extraction::PrepareInstallFolder(const std::string& base) {
  if (install_folder_ == StagedFiles::kNoFolder) {
    install_folder_ = staged_.PrepareFolder(base, {});
    if (install_folder_ != StagedFiles::kNoFolder) ProtectInstallFolder(base);
    // A mark that cannot be written now leaves every file to a temporary;
    // the commit asks for the mark again, and fails without it.
    if (install_folder_ != StagedFiles::kNoFolder) WriteMark();
    // An earlier run's mark: that run may have changed files after it
    // listed them, so its record says nothing for certain.
    if (mark_made_) ReadSums();
  }
  return marked_;
}

void Extraction::ReadSums() {
  constexpr LONGLONG kLargest = 64 << 20;
  const std::wstring path = staged_.PathOf(install_folder_) + L"\\" + win::Wide(kInstallSumsName);
  const win::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargest) return;
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  if (!ReadAll(file.get(), reinterpret_cast<unsigned char*>(text.data()), static_cast<DWORD>(text.size()))) return;
  sums_ = ReadInstallSums(text);
}

// Written only when every listed file is what its line says; a record that
// cannot be written is no failure of the install: the next one compares.
void Extraction::SaveSums() {
  if (install_folder_ == StagedFiles::kNoFolder ||
      std::all_of(recorded_.begin(), recorded_.end(), [](std::uint64_t time) { return time == 0; }))
    return;
  win::UniqueHandle file = staged_.Create(install_folder_, win::Wide(kInstallSumsName));
  if (!file) return;
  InstallRecordWriter record([&file](std::string_view piece) {
    return WriteAll(file.get(), reinterpret_cast<const unsigned char*>(piece.data()), static_cast<DWORD>(piece.size()));
  });
  bool written = record.AddLine(kInstallSumsHeader);
  for (std::size_t i = 0; i < recorded_.size() && written; ++i) {
    const ListEntry& entry = layout_.entries[i];
    if (recorded_[i] != 0)
      written = record.AddLine(InstallSumLine(entry.path, {entry.digest, entry.size, recorded_[i]}));
  }
  written = record.Finish() && written;
  file.reset();
  if (!written) {
    staged_.Discard();
    return;
  }
  staged_.Commit([](const std::wstring&) {});
}

// Written before the first file goes in under its own name or is put in
// place, and flushed, so whatever ends the run half-way (a kill, a power
// cut) leaves the mark beside the files it wrote or mixed. False leaves the
// reason in GetLastError.
bool Extraction::WriteMark() {
  if (marked_) return true;
  const win::UniqueHandle file(
      ::CreateFileW(MarkPath().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const bool made = ::GetLastError() != ERROR_ALREADY_EXISTS;
  // The names this run will write, after any an earlier run's mark lists:
  // an uninstall of the interrupted install finds them there.
  const std::string names = IncompleteMarkText(layout_.entries);
  if (::SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ||
      !WriteAll(file.get(), reinterpret_cast<const unsigned char*>(names.data()), static_cast<DWORD>(names.size())))
    return false;
  if (!::FlushFileBuffers(file.get())) return false;
  marked_ = true;
  mark_made_ = made;
  return true;
}

void Extraction::MarkIncomplete() {
  if (install_folder_ == StagedFiles::kNoFolder || WriteMark()) return;
  throw ExtractionWriteError("cannot write " + win::Narrow(MarkPath()), ::GetLastError());
}

// Every entry's relative path (the log is written only once the loop went
// over every entry), then each file that could not be written with the text
// its message had; replaced only once the new log is whole. The log is code
// page 936: the list's names go in as the list has them, and a failed path's
// characters that code page lacks become "?". It is written through a buffer
// of 64 KiB (core/install_record.h), so a list of many thousand files is not
// held a second time.
void Extraction::SaveLog(const std::string& base) {
  // The log goes beside the last entry; when that is a per-user folder that
  // could not be made, it goes to the install folder.
  StagedFiles::Folder folder = base.empty() ? StagedFiles::kNoFolder : staged_.PrepareFolder(base, {});
  if (folder == StagedFiles::kNoFolder) folder = install_folder_;
  const std::string name =
      (folder != StagedFiles::kNoFolder ? win::Narrow(staged_.PathOf(folder)) : base) + "\\" + kInstallRecordName;
  // The files are in place by now: a log that cannot be written is one more
  // file that could not be written, not a reason to stop before linking and
  // registering them.
  win::UniqueHandle file;
  if (folder != StagedFiles::kNoFolder) file = staged_.Create(folder, win::Wide(kInstallRecordName));
  if (!file || !WriteLogLines(file.get())) {
    Fail(name);
    return;
  }
  file.reset();
  staged_.Commit([this](const std::wstring& target) { Fail(win::Narrow(target)); });
}

bool Extraction::WriteLogLines(HANDLE file) const {
  InstallRecordWriter record([file](std::string_view piece) {
    return WriteAll(file, reinterpret_cast<const unsigned char*>(piece.data()), static_cast<DWORD>(piece.size()));
  });
  for (const ListEntry& entry : layout_.entries)
    if (!record.AddFile(entry.path)) return false;
  for (const std::string& target : result_.unwritten)
    if (!record.AddFailure(win::Utf8To936Lossy(target))) return false;
  return record.Finish();
}

}  // namespace

PackageLayout VerifyPayload(const ExtractionJob& job) { return VerifyPackage(SourceOf(job)); }

ExtractionResult ExtractPayload(const ExtractionJob& job) {
  // The package's files go where their paths say, the native system folder
  // included, and nothing in here loads code: redirection is off for this
  // thread until the extraction returns.
  const win::FileRedirectionOff redirection_off;
  PackageSource& source = SourceOf(job);
  std::optional<PackageLayout> opened;
  const PackageLayout& layout = job.verified != nullptr ? *job.verified : opened.emplace(OpenPackage(source));
  Extraction extraction(job, source, layout);
  return extraction.Run();
}

}  // namespace zandor::engine
