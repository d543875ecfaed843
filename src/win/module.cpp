/*
 * Asks the loader for the program's path and for raw resources, throwing when a call fails; only
 * the optional lookup treats a missing resource as a normal answer.
 */
#include "win/module.h"

#include <vector>

#include "win/error.h"
#include "win/text.h"

namespace zandor::win {

std::string ModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) ThrowLastError("GetModuleFileName");
    // A cut-off path returns the full buffer size, so only a smaller count proves it whole;
    // otherwise the buffer grows from 260 to 520, 1040 and so on.
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

ResourceBytes LoadRcData(HMODULE module, const char* name) {
  HRSRC info = ::FindResourceA(module, name, MAKEINTRESOURCEA(10));
  if (info == nullptr) ThrowLastError(std::string("resource ") + name + " not found");
  HGLOBAL loaded = ::LoadResource(module, info);
  if (loaded == nullptr) ThrowLastError(std::string("resource ") + name + " cannot be loaded");
  const void* data = ::LockResource(loaded);
  if (data == nullptr) ThrowLastError(std::string("resource ") + name + " cannot be locked");
  // The pointer leads into the module's own image, so the caller must not free it.
  return ResourceBytes{static_cast<const unsigned char*>(data), ::SizeofResource(module, info)};
}

std::optional<ResourceBytes> FindRcData(HMODULE module, const char* name) {
  // Only absence gives nullopt; a resource that is found but cannot be loaded still throws.
  if (::FindResourceA(module, name, MAKEINTRESOURCEA(10)) == nullptr) return std::nullopt;
  return LoadRcData(module, name);
}

}  // namespace zandor::win
