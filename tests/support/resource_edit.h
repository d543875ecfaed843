// Rewrites resources of a copied program, so tests can make installers and
// clients with other settings, packages and versions from one build.
#pragma once

#include <string>
#include <string_view>

namespace zandor::test {

// Replaces (or adds) the RT_RCDATA resource `name` of exe with bytes.
void SetRcData(const std::string& exe, std::string_view name, const std::string& bytes);

// Sets the file and product version in the fixed part of exe's version
// resource; each text is "a.b.c.d".
void SetFileVersion(const std::string& exe, const std::string& file_version, const std::string& product_version);

}  // namespace zandor::test
