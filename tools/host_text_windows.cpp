/*
 * Converts through UTF-16 with the Win32 calls, each made twice: once without a buffer to learn
 * the length, then to fill a string of that length.
 */
#include <windows.h>

#include "host_text.h"

namespace zandor::tools {

namespace {

std::string FromWide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n =
      ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::string> NameTo936(const std::filesystem::path& name) {
  const std::wstring& wide = name.native();
  if (wide.empty()) return std::string();
  BOOL used_default = FALSE;
  // With best-fit mapping off, a character without an exact form sets used_default here, so the
  // name is refused before FromWide could put a lookalike in its place.
  const int n = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  return FromWide(936, wide);
}

std::string Utf8From936(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // The strict sizing call gives 0 for a broken sequence; text that passed it converts the same
  // without the flag.
  if (n > 0) {
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return FromWide(CP_UTF8, wide);
  }
  return EscapedBytes(text);
}

std::string Utf8(const std::filesystem::path& path) { return FromWide(CP_UTF8, path.native()); }

}  // namespace zandor::tools
