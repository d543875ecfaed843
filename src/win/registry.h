// Registry keys and values; key paths, value names and texts are UTF-8 and
// reach the registry through the W functions, so they read back the same on
// any Windows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/unique.h"

namespace zandor::win {

class RegKey {
 public:
  // Opens an existing key; an empty RegKey when it cannot be opened.
  static RegKey Open(HKEY root, std::string_view path, REGSAM access = KEY_ALL_ACCESS);
  // Opens a key, creating it and its missing parents; empty when that fails.
  static RegKey Create(HKEY root, std::string_view path, REGSAM access = KEY_ALL_ACCESS);

  explicit operator bool() const noexcept { return static_cast<bool>(key_); }
  HKEY get() const noexcept { return key_.get(); }

  // A string value's text; nullopt when the value is absent or not a string.
  std::optional<std::string> ReadString(std::string_view name) const;
  std::optional<DWORD> ReadDword(std::string_view name) const;
  bool HasValue(std::string_view name) const;

  // Each throws a Win32Error naming the value when it cannot be written.
  void WriteString(std::string_view name, std::string_view text) const;
  void WriteDword(std::string_view name, DWORD value) const;
  void WriteBinary(std::string_view name, const void* data, DWORD size) const;

  // The names of the key's values, in the registry's order.
  std::vector<std::string> ValueNames() const;
  // True when the value is gone afterwards (also when it was never there).
  bool DeleteValue(std::string_view name) const;

 private:
  explicit RegKey(HKEY key) : key_(key) {}
  UniqueRegKey key_;
};

// Deletes a key with everything below it; true when it is gone afterwards
// (also when it was never there).
bool DeleteKeyTree(HKEY root, std::string_view path);

// A key path with any leading backslash removed: the registry takes paths
// relative to the root it is given.
std::wstring RegistryPath(std::string_view path);

}  // namespace zandor::win
