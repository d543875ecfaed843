// The number badge of the image button: an 18 x 18 RGBA picture, a red box
// with a soft shadow, over which the button writes its number. The program
// carries it as the resource "Qz_Btn_Number" (res/qz_btn_number.png, written
// by tools/mkbadge from this description).
#pragma once

#include "core/picture.h"

namespace zandor {

inline constexpr int kBadgeSize = 18;

Picture BadgePicture();

}  // namespace zandor
