/*
 * Each conversion calls the API twice: once without a buffer for the length, then to fill a string
 * of that length. Code page 936 and UTF-8 reach each other through UTF-16. A failed length call
 * gives 0 and so an empty string, which a caller cannot tell from the result for an empty text.
 */
#include "win/text.h"

#include <windows.h>

#include <climits>

namespace zandor::win {

namespace {

constexpr UINT kCodePage936 = 936;

std::wstring ToWide(UINT code_page, std::string_view text) {
  // The API takes its length as an int and fails on 0, so both cases end here.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  // The explicit length keeps a terminating null out of the count: the UTF-8 bytes C3 A9 give n =
  // 1.
  const int n = ::MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (n > 0) ::MultiByteToWideChar(code_page, 0, text.data(), size, out.data(), n);
  return out;
}

// used_default is null for UTF-8, which takes no default character.
std::string FromWide(UINT code_page, DWORD flags, std::wstring_view text, BOOL* used_default) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, used_default);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0) ::WideCharToMultiByte(code_page, flags, text.data(), size, out.data(), n, nullptr, used_default);
  return out;
}

}  // namespace

std::wstring Wide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::string Narrow(std::wstring_view wide) { return FromWide(CP_UTF8, 0, wide, nullptr); }

std::wstring Wide936(std::string_view cp936) { return ToWide(kCodePage936, cp936); }

std::string Utf8From936(std::string_view cp936) { return Narrow(Wide936(cp936)); }

std::optional<std::string> Utf8To936(std::string_view utf8) {
  BOOL used_default = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a look-alike character could be put in and leave used_default
  // FALSE.
  std::string out = FromWide(kCodePage936, WC_NO_BEST_FIT_CHARS, Wide(utf8), &used_default);
  if (used_default) return std::nullopt;
  return out;
}

std::string Utf8To936Lossy(std::string_view utf8) {
  BOOL used_default = FALSE;
  return FromWide(kCodePage936, WC_NO_BEST_FIT_CHARS, Wide(utf8), &used_default);
}

}  // namespace zandor::win
