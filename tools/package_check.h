// Verifying a package file and listing what it holds.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace zandor::tools {

// Checks the digest, the layout, every line of the list (four fields, a
// size, a real date, a name that stays in its folder and names no device, no
// name twice) and that the stream inflates to exactly the stated size and
// then ends, with no byte after it. FILE is a package, or a built installer
// whose appended package is checked. Lists the entries on out and returns 0;
// or says on err what is wrong and returns 1.
int CheckPackage(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace zandor::tools
