// The shell's folder dialog, as the wizard's browse button opens it.
#pragma once

#include <string>

#include "ui/form.h"

namespace zandor::ui {

// The shell's folder dialog owned by the form; the chosen folder's path, or an
// empty text when it was cancelled or the item has no file-system path.
std::string BrowseForFolder(const std::string& title, TForm& owner);

}  // namespace zandor::ui
