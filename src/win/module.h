// The running module: its own path and its embedded resources.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace zandor::win {

// Full path of the running executable, however long.
std::string ModulePath();

// The bytes of a resource as the loader mapped them: no copy is made, and they
// stay valid for the life of the module.
struct ResourceBytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Finds an RT_RCDATA resource by name (matched without regard to letter case)
// and throws a Win32Error naming it when it is missing.
ResourceBytes LoadRcData(HMODULE module, const char* name);
// The same, nothing when the module has no such resource.
std::optional<ResourceBytes> FindRcData(HMODULE module, const char* name);

}  // namespace zandor::win
