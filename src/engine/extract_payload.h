// Unpacking the client package onto the disk: every listed file below its
// base folder with its recorded last-write time, the bytes dealt with as it
// goes, and Install.log at the end (with Install.sum, what the next install
// needs to pass over the files it left unchanged; core/install_record.h).
// Files are written under temporary names and put in place only once the
// whole stream has been read and found good, so a package that fails
// half-way, a full disk or a stop leaves every earlier file as it was.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/package_reader.h"
#include "core/package_source.h"
#include "win/error.h"

namespace zandor::engine {

struct ExtractionJob {
  // The package (the installer's own, OwnPackageFile; a test's bytes,
  // MemoryPackageSource). Required.
  PackageSource* source = nullptr;
  // What VerifyPayload returned for this same package: its digest and list
  // are then not read again.
  const PackageLayout* verified = nullptr;
  // The install folder as typed, read afresh for every entry.
  std::function<std::string()> install_path;
  // "106" and "112" leave out the entries zdCtl.dll and ZdWebget.exe.
  std::string area_id;
  // The stop flag, looked at once before each entry and between the pieces
  // of a file, so a stop inside a large file ends the extraction at once.
  std::function<bool()> aborted;
  // The package's bytes dealt with so far (written or passed over) out of
  // all of them, told after each entry and each piece of a file.
  std::function<void(std::uint64_t done, std::uint64_t total)> advanced;
  // Asked once, after the commit, when files could not be written: the text
  // of each (its full name + "覆盖失败"), in the order they were met. True
  // tries again those that could not be put in place (the player closed
  // what held them; their bytes are kept until the answer) and asks again
  // while some are left; false goes on without them. The only way the
  // extraction speaks to the user; not set (a hidden run), the files are
  // skipped.
  std::function<bool(const std::vector<std::string>& texts)> retry_unwritten;
  // Leaves out the per-user entries ("appdata"): a run as the system account
  // has no player whose profile they belong in.
  bool skip_user_data = false;
};

struct ExtractionResult {
  // False when the stop flag was found set: nothing was put in place and no
  // log was written.
  bool completed = false;
  // The full names of the files that could not be written, in the order they
  // were met; each was also in the question of retry_unwritten and is listed
  // in Install.log.
  std::vector<std::string> unwritten;
  // The inflated bytes of the package's install-folder entries that the run
  // leaves there (written, or an existing zdsetup.exe kept; the entries an
  // area leaves out do not count): what the uninstall entry states as the
  // client's size, with no walk of the folder.
  std::uint64_t install_folder_bytes = 0;
};

// The package's bytes could not be written to the disk (a full disk above
// all): the extraction ended and nothing of the package was put in place.
class ExtractionWriteError : public win::Win32Error {
 public:
  using win::Win32Error::Win32Error;
};

// The package of a job, its digest, layout, list and whole stream checked
// without writing anything anywhere: what to check before the machine is
// touched. Throws a PackageError for every fault of the package.
PackageLayout VerifyPayload(const ExtractionJob& job);

// Unpacks the package. Throws a PackageError for every fault of the package
// (digest, list, sizes, a damaged, short or long stream, bytes after it), an
// ExtractionWriteError when its files cannot be written to the disk, and a
// runtime_error for an empty base folder; in each case nothing of the
// package is put in place and no log is written. An Install.log that cannot
// be written is one more file in unwritten; the earlier log, if any, stays
// whole.
ExtractionResult ExtractPayload(const ExtractionJob& job);

}  // namespace zandor::engine
