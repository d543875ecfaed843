#include "win/error.h"

#include <cstdio>

#include "win/text.h"
#include "win/unique.h"

namespace zandor::win {

namespace {

std::string HexCode(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::string WithDescription(const std::string& what, DWORD code, const std::string& code_text) {
  const std::string text = SystemErrorText(code);
  // Code 5 gives "what: text (5)" when the system has a text and "what: error 5" when it has none,
  // so the number is shown either way.
  return what + ": " + (text.empty() ? "error " + code_text : text + " (" + code_text + ")");
}

}  // namespace

namespace {

std::wstring MessageTableText(DWORD code) {
  UniqueLocalMemory<wchar_t> buffer;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the text's address goes where the
  // buffer would.
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
  std::wstring wide(buffer ? buffer.get() : L"", buffer ? n : 0);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.pop_back();
  return wide;
}

}  // namespace

std::string SystemErrorText(DWORD code) {
  std::wstring text = MessageTableText(code);
  // An HRESULT that wraps a Win32 code reads as that code where the system
  // keeps no text for the HRESULT itself.
  const auto result = static_cast<HRESULT>(code);
  // For 0x80070005 the facility is Win32 and the low 16 bits are 5, so code 5 is looked up
  // instead. A plain 5 is no failure HRESULT and gets no second lookup.
  if (text.empty() && FAILED(result) && HRESULT_FACILITY(result) == FACILITY_WIN32)
    text = MessageTableText(HRESULT_CODE(result));
  return Narrow(text);
}

Win32Error::Win32Error(const std::string& what, DWORD code)
    : std::runtime_error(WithDescription(what, code, std::to_string(code))), code_(code) {}

ComError::ComError(const std::string& what, HRESULT result)
    : std::runtime_error(WithDescription(what, static_cast<DWORD>(result), HexCode(result))), result_(result) {}

void ThrowLastError(const std::string& what) { throw Win32Error(what, ::GetLastError()); }

void ThrowIfFailed(HRESULT result, const std::string& what) {
  if (FAILED(result)) throw ComError(what, result);
}

}  // namespace zandor::win
