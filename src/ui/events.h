// What the framework's events carry: the sender, the mouse button and the
// shift state. Handlers are plain callables, bound by the form that owns the
// control (for example OnClick = [this](TObject* sender) { QzButton1Click(sender); }).
#pragma once

#include <cstdint>
#include <functional>

namespace zandor::ui {

// The common root of everything that can send an event.
class TObject {
 public:
  virtual ~TObject() = default;
};

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// A set of ssShift, ssAlt, ... flags.
enum TShiftFlag : std::uint8_t {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
  ssDouble = 1 << 6,
};
using TShiftState = std::uint8_t;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

}  // namespace zandor::ui
