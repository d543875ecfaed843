// Appending a package to a linked installer: the package's bytes go after
// the program's image and the SETUP_DATA record is set to their size
// (src/core/appended_package.h).
#pragma once

#include <filesystem>
#include <iosfwd>

namespace zandor::tools {

// Appends the package file to the installer in place, replacing whatever
// followed the image before (a package attached earlier), and says on out
// how large the installer became. The installer is written beside and
// renamed over the old one only when whole. First the package is checked as
// CheckPackage checks it (its faults said on err); unless verify is false
// (tests of the installer's own refusals attach damaged packages on purpose).
// Throws a ToolError when the package is damaged, or the installer is no
// program, is signed (the signature must come after the package, to cover
// it), keeps symbols after its sections or has no record.
void AttachPackage(const std::filesystem::path& package, const std::filesystem::path& installer, bool verify,
                   std::ostream& out, std::ostream& err);

}  // namespace zandor::tools
