// The skin's pictures at the window's scale. Each picture is drawn at 1x (for
// 96 pixels per inch) and, where it shows on screens of more, at 2x (resource
// NAME_2X); a control draws the picture it is given at its own size.
#pragma once

#include <windows.h>

#include "core/picture.h"

namespace zandor::ui {

// The picture `name` (an RCDATA resource) at dpi pixels per inch: the 1x art
// at 96; above it the 2x art, scaled down where the scale is below 2. Art is
// scaled up only when there is none drawn for the scale (no 2x picture, or a
// scale above 2).
Picture LoadSkinPicture(HMODULE module, const char* name, int dpi);

}  // namespace zandor::ui
