// The exception that Win32 failures are raised as: a clear text naming what
// failed, with the system's own description of the error code.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace zandor::win {

class Win32Error : public std::runtime_error {
 public:
  Win32Error(const std::string& what, DWORD code);
  DWORD code() const noexcept { return code_; }

 private:
  DWORD code_;
};

// Throws Win32Error(what, GetLastError()).
[[noreturn]] void ThrowLastError(const std::string& what);

}  // namespace zandor::win
