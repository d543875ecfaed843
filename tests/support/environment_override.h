// Sets an environment variable of the test process for one scope.
#pragma once

#include <optional>
#include <string>

namespace zandor::test {

class EnvironmentOverride {
 public:
  // nullopt removes the variable for the scope.
  EnvironmentOverride(const std::string& name, const std::optional<std::string>& value);
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
  ~EnvironmentOverride();

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

}  // namespace zandor::test
