// The shell's folder dialog, as the wizard's browse button opens it.
#pragma once

#include <string>

#include "ui/form.h"

namespace zandor::ui {

// The shell's folder dialog owned by the form, titled, with its new-folder
// button, opened at `start` (UTF-8) or, when that is not there yet, at the
// nearest folder above it that is; the chosen folder's path, or an empty text
// when it was cancelled or the item has no file-system path.
std::string BrowseForFolder(const std::string& title, const std::string& start, TForm& owner);

}  // namespace zandor::ui
