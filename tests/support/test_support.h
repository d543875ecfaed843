// Helpers for the Windows tests: temporary folders, the demo programs, real
// processes and the registry keys the installer reads and writes.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "resource_edit.h"

namespace zandor::test {

inline constexpr char kInstallerVersion[] = "1.0.0.5";

// How long a test waits at most for a state a working program reaches in a
// moment: only a hang waits it out. Generous, since the machines of a test
// run share the cores and the i686 ones run under emulation, where starting
// a program alone can take many seconds.
inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::minutes(2);

// Looks at done() every few milliseconds until it holds; false when it did
// not within the bound.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound);

// A Linux path of the build as Wine sees it (drive Z:).
std::string WinePath(const std::string& unix_path);

// The path of a demo client program of this build.
std::string DemoProgram(const std::string& name);

// A symbolic link of the Unix file system below the prefix's drives, made
// with the host's ln: the kind of link this Wine reports as a reparse point
// (FILE_ATTRIBUTE_REPARSE_POINT) and follows, where CreateSymbolicLinkW
// makes nothing. Both paths are Windows paths; false when it was not made.
bool MakeUnixLink(const std::string& link, const std::string& target);
// Removes such a link itself (never what it points to).
bool RemoveUnixLink(const std::string& link);
// The installer of this build.
std::string InstallerProgram();

// A fresh folder below %TEMP%, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Copy(const std::string& from, const std::string& name) const;

 private:
  std::string path_;
};

void RemoveTree(const std::string& path);
std::string ReadFile(const std::string& path);
// The same for a file another process may be appending to (the demo programs'
// start record): read while it stays open for writing.
std::string ReadSharedFile(const std::string& path);

// A started program; it is ended when the owner goes away, if still running.
class RunningProgram {
 public:
  RunningProgram(const std::string& exe, const std::string& arguments, bool stay);
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();

  DWORD pid() const { return pid_; }
  bool Running() const;
  // Waits up to timeout_ms; true when the process has ended.
  bool WaitForExit(DWORD timeout_ms) const;
  DWORD ExitCode() const;

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Deletes a registry key and everything below it; absent keys are fine.
void DeleteRegistryTree(HKEY root, const std::string& path);
// Deletes one value; an absent key or value is fine.
void DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name);

// A registry value exactly as stored: its type and raw bytes.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::string bytes;
};
// Key path and value name are UTF-8; nullopt when either is absent.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& path, const std::string& name);
// The stored form of a REG_SZ text: UTF-16 with its terminating NUL.
RegistryValue TextValue(const std::wstring& text);
bool operator==(const RegistryValue& a, const RegistryValue& b);
void PrintTo(const RegistryValue& value, std::ostream* out);

}  // namespace zandor::test
