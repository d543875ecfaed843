// WOW64 file-system redirection, kept off only where it is safe. A 32-bit
// installer on 64-bit Windows turns it off so the package's files land where
// their path says, the native system folder included. While it is off the
// system cannot load DLLs that live in the system folder, so it is off only
// around the engine's own file operations, on the thread doing them, and
// never while code may be loaded: LoadLibrary, COM object creation, shell
// dialogs and ShellExecute.
//
// Each thread keeps a record of its scope, whatever the system: the calls
// that load code and the engine's file operations check it, and every call
// made on the wrong side is counted (and logged), so the rule can be tested
// on a machine without WOW64.
#pragma once

#include <cstdint>

namespace zandor::win {

// Redirection off for the calling thread while the object lives (a real
// switch only in a process under WOW64), back to what it was at its end.
// Scopes nest.
class FileRedirectionOff {
 public:
  FileRedirectionOff();
  FileRedirectionOff(const FileRedirectionOff&) = delete;
  FileRedirectionOff& operator=(const FileRedirectionOff&) = delete;
  ~FileRedirectionOff();

 private:
  void* previous_ = nullptr;
  bool switched_ = false;
};

// True while a FileRedirectionOff lives on the calling thread.
bool FileRedirectionIsOff();

// Called before a call that may load code into the process.
void ExpectRedirectionOn(const char* call);
// Called by the engine's file operations on the package's files.
void ExpectRedirectionOff(const char* operation);

struct RedirectionChecks {
  std::uint64_t code_loads = 0;       // calls that may load code, checked
  std::uint64_t file_operations = 0;  // file operations, checked
  std::uint64_t misplaced = 0;        // of both, those on the wrong side
};

// What the checks have counted in this process so far.
RedirectionChecks CountedRedirectionChecks();

}  // namespace zandor::win
