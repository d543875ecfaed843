// The error a package that cannot be read is reported with.
#pragma once

#include <stdexcept>
#include <string>

namespace zandor {

class PackageError : public std::runtime_error {
 public:
  explicit PackageError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zandor
