// Unpacking the client package onto the disk: the digest check, then every
// listed file below its base folder with its recorded last-write time, the
// progress per file, and Install.log at the end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace zandor::engine {

struct ExtractionJob {
  // The package bytes; the installer passes its mapped SETUP_DATA resource.
  const unsigned char* package = nullptr;
  std::size_t package_size = 0;
  // The install folder as typed, read afresh for every entry.
  std::function<std::string()> install_path;
  // "106" and "112" leave out the entries zdCtl.dll and ZdWebget.exe.
  std::string area_id;
  // The stop flag, looked at once per entry before its progress is shown.
  std::function<bool()> aborted;
  // The percent shown for each entry.
  std::function<void(int)> progress;
  // Lets pending window messages run: once at the start and once per entry.
  std::function<void()> process_messages;
  // Owner of the message box for a file that cannot be written.
  HWND owner = nullptr;
  // Shows that message; when empty, a modal box owned by owner with the
  // caption "系统提示", an OK button and the exclamation icon.
  std::function<void(const std::string& text)> show_failure;
};

// True when every entry was gone through and Install.log written; false when
// the digest does not match, the list is empty, or the stop flag was found
// set (no log then). Throws for a package that cannot be read (a layout that
// does not fit, a line that cannot be parsed, sizes that do not add up to the
// inflated size, a damaged stream or one that yields more or fewer bytes),
// for an empty base folder, and for a log that cannot be written: files
// already written stay, the one being written when the stream failed is
// removed, and no log is written.
bool ExtractPayload(const ExtractionJob& job);

}  // namespace zandor::engine
