#include "core/temporary_name.h"

namespace zandor {

namespace {

constexpr std::wstring_view kPrefix = L"~zd";
constexpr std::wstring_view kSuffix = L".tmp";

std::wstring Hex(std::uint64_t value) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

bool IsHex(std::wstring_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (const wchar_t c : text)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  return true;
}

}  // namespace

std::wstring TemporaryPrefixOf(std::uint32_t process_id, std::uint64_t run) {
  return std::wstring(kPrefix) + Hex(process_id) + L"-" + Hex(run) + L"-";
}

std::wstring TemporaryNameOf(std::wstring_view prefix, std::uint32_t number) {
  return std::wstring(prefix) + Hex(number) + std::wstring(kSuffix);
}

bool IsTemporaryName(std::wstring_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  std::wstring_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Two or three hex fields between dashes.
  int fields = 0;
  for (;;) {
    const std::size_t dash = middle.find(L'-');
    if (!IsHex(middle.substr(0, dash))) return false;
    ++fields;
    if (dash == std::wstring_view::npos) break;
    middle = middle.substr(dash + 1);
  }
  return fields == 2 || fields == 3;
}

}  // namespace zandor
