// The exceptions that Win32 and COM failures are raised as: a clear text
// naming what failed, with the system's own description of the error, in
// UTF-8, the text model of the program's paths and messages (win/text.h).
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

// A failed COM call, its HRESULT kept as it was returned.
class ComError : public std::runtime_error {
 public:
  ComError(const std::string& what, HRESULT result);
  HRESULT result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

// Throws Win32Error(what, GetLastError()).
[[noreturn]] void ThrowLastError(const std::string& what);

// Throws ComError(what, result) when result is a failure.
void ThrowIfFailed(HRESULT result, const std::string& what);

// The system's own text for a Win32 error code or an HRESULT, taken from the
// wide message table and given in UTF-8; empty when it has none.
std::string SystemErrorText(DWORD code);

}  // namespace zandor::win
