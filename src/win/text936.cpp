/*
 * Both directions call the API first for the length, then to fill a string of that length; an
 * empty text, one longer than INT_MAX and a failed conversion all come back as an empty string.
 */
#include "win/text936.h"

#include <windows.h>

#include <climits>

namespace zandor::win {

namespace {
constexpr UINT kCodePage = 936;
}

std::wstring Wide936(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  // A two-byte character counts once: the bytes D6 D0 give n = 1.
  const int n = ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (n > 0) ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow936(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n =
      ::WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0)
    ::WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace zandor::win
