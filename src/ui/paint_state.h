// Which look an image control shows: the picture, or the frame of a
// four-frame strip (left to right in this order), that is drawn.
#pragma once

#include <cstdint>

namespace zandor::ui {

enum PaintState : std::uint8_t { psNormal = 0, psDown = 1, psOver = 2, psDisabled = 3 };

}  // namespace zandor::ui
