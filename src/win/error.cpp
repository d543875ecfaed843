#include "win/error.h"

#include <iterator>

#include "win/text.h"

namespace zandor::win {

namespace {

// The system's words in UTF-8, like every other text of the model.
std::string Describe(DWORD code) {
  wchar_t buffer[512] = {};
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                   static_cast<DWORD>(std::size(buffer)), nullptr);
  std::string text = Narrow(std::wstring_view(buffer, n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text + " (" + std::to_string(code) + ")";
}

}  // namespace

Win32Error::Win32Error(const std::string& what, DWORD code)
    : std::runtime_error(what + ": " + Describe(code)), code_(code) {}

void ThrowLastError(const std::string& what) { throw Win32Error(what, ::GetLastError()); }

}  // namespace zandor::win
