/*
 * Wraps registry keys in an owning RegKey and converts names and texts between UTF-8 and UTF-16 at
 * each call. Opening and creating report failure as an empty key, so callers test the key before
 * using it. Reads answer nullopt for a missing value or a wrong type, while writes throw.
 * Deletions count an entry that was already absent as success.
 */
#include "win/registry.h"

#include "win/error.h"
#include "win/text.h"

namespace zandor::win {

std::wstring RegistryPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  return Wide(path);
}

RegKey RegKey::Open(HKEY root, std::string_view path, REGSAM access) {
  HKEY key = nullptr;
  // The reason for a failure is dropped here: a missing key and a refused access both give an
  // empty RegKey.
  if (::RegOpenKeyExW(root, RegistryPath(path).c_str(), 0, access, &key) != ERROR_SUCCESS) return RegKey(nullptr);
  return RegKey(key);
}

RegKey RegKey::Create(HKEY root, std::string_view path, REGSAM access) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, RegistryPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return RegKey(nullptr);
  return RegKey(key);
}

std::optional<std::string> RegKey::ReadString(std::string_view name) const {
  const std::wstring wname = Wide(name);
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and only learns the type and the size in bytes.
  if (::RegQueryValueExW(get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // Stored text may lack its terminator, so one character is added. For abc stored with its
  // terminator, 8 bytes give 5 characters of room; the second query returns 8 bytes, the resize
  // leaves 4 characters and the trim 3.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  // A value that outgrew this room since the first query fails here and reads as nullopt.
  if (::RegQueryValueExW(get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.resize(size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return Narrow(value);
}

std::optional<DWORD> RegKey::ReadDword(std::string_view name) const {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  // The buffer holds four bytes, so a longer value fails the query itself; a short value of
  // another type is caught by the type test.
  if (::RegQueryValueExW(get(), Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

bool RegKey::HasValue(std::string_view name) const {
  // With no type, data or size asked for, the query tests presence alone, whatever the value's
  // type.
  return ::RegQueryValueExW(get(), Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void RegKey::WriteString(std::string_view name, std::string_view text) const {
  const std::wstring value = Wide(text);
  // The size is in bytes and includes the terminator: abc takes (3 + 1) * 2 = 8.
  const LSTATUS status =
      ::RegSetValueExW(get(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  // Registry functions return their error instead of setting the thread's last error, so the
  // status goes into the exception directly.
  if (status != ERROR_SUCCESS) throw Win32Error("cannot write registry value " + std::string(name), status);
}

void RegKey::WriteDword(std::string_view name, DWORD value) const {
  const LSTATUS status =
      ::RegSetValueExW(get(), Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  if (status != ERROR_SUCCESS) throw Win32Error("cannot write registry value " + std::string(name), status);
}

// The bytes are stored as given, with size counted in bytes and no terminator added.
void RegKey::WriteBinary(std::string_view name, const void* data, DWORD size) const {
  const LSTATUS status =
      ::RegSetValueExW(get(), Wide(name).c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data), size);
  if (status != ERROR_SUCCESS) throw Win32Error("cannot write registry value " + std::string(name), status);
}

std::vector<std::string> RegKey::ValueNames() const {
  std::vector<std::string> names;
  DWORD longest = 0;
  if (::RegQueryInfoKeyW(get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The longest name is reported without its terminator, but the enumeration needs room for it.
  std::wstring name(longest + 1, L'\0');
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the length of the name it found, so it must be set back to
    // the full room on each pass.
    DWORD length = static_cast<DWORD>(name.size());
    // Running out of values ends the loop, and so does any other error; the names gathered until
    // then are returned.
    if (::RegEnumValueW(get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(Narrow(std::wstring_view(name.data(), length)));
  }
  return names;
}

bool RegKey::DeleteValue(std::string_view name) const {
  const LSTATUS status = ::RegDeleteValueW(get(), Wide(name).c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteKeyTree(HKEY root, std::string_view path) {
  const std::wstring key = RegistryPath(path);
  // RegDeleteTreeW given an empty subkey would delete everything below the root. A path made only
  // of backslashes also ends up empty here.
  if (key.empty()) return false;  // never the root itself
  const LSTATUS status = ::RegDeleteTreeW(root, key.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace zandor::win
