/*
 * Saves a variable's old value on construction, then puts it back, or removes the variable if it
 * was unset, on destruction.
 */
#include "environment_override.h"

#include <windows.h>

#include <vector>

#include "win/text.h"

namespace zandor::test {

EnvironmentOverride::EnvironmentOverride(const std::string& name, const std::optional<std::string>& value)
    : name_(win::Wide(name)) {
  // With no buffer the size includes the terminating null, so an empty variable still gives 1 and
  // is saved.
  const DWORD n = ::GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
  if (n > 0) {
    std::vector<wchar_t> old(n);
    const DWORD got = ::GetEnvironmentVariableW(name_.c_str(), old.data(), n);
    old_ = std::wstring(old.data(), got);
  }
  ::SetEnvironmentVariableW(name_.c_str(), value ? win::Wide(*value).c_str() : nullptr);
}

EnvironmentOverride::~EnvironmentOverride() {
  ::SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr);
}

}  // namespace zandor::test
