// Verifying a package file and listing what it holds.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace zandor::tools {

// Checks the digest, the layout, every line of the list (four fields, a
// size, a real date, a name that stays in its folder and names no device, no
// name twice) and that the stream inflates to exactly the stated size and
// then ends, with no byte after it. FILE is a package, or a built installer
// whose appended package is checked. Lists the entries on out and returns 0;
// or says on err what is wrong and returns 1.
int CheckPackage(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

// Checks that the package (or a built installer's package) holds zandor.exe
// at the top of the install folder with a file version no older than
// version, the installer's own: else every run of the installer would find
// the installed client older and install it again. Says both versions on
// out and returns 0; or says on err what is wrong, naming both, and returns 1.
int RequireClientVersion(const std::filesystem::path& file, std::string_view version, std::ostream& out,
                         std::ostream& err);

}  // namespace zandor::tools
