// Routes a window's mouse messages to its windowless controls, in the order
// the controls rely on:
// - enter and leave: the control under the cursor (disabled ones included)
//   is tracked; while a control holds the capture, only it is told that the
//   mouse left or came back;
// - a left press captures the mouse for the control under the cursor (or the
//   one holding the capture) and gives it the press;
// - the left release gives the capturing control the click first, when the
//   press was its own and the cursor is still over it, then the release; a
//   release elsewhere gives the release alone;
// - the second press of a double click gives the double-click notification,
//   then a press flagged ssDouble; the release after it gives no click;
// - right and middle buttons give press and release only, without capture.
// Mouse buttons pass disabled controls by (to whatever enabled control lies
// below), unless a control holds the capture.
#pragma once

#include <windows.h>

#include "ui/events.h"

namespace zandor::ui {

class TControl;
class TWinControl;

class MouseRouter {
 public:
  explicit MouseRouter(TWinControl& owner) : owner_(owner) {}

  // A mouse message of the owner's window, routed; false for any other
  // message.
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void Move(POINT at, WPARAM keys);
  void ButtonDown(TMouseButton button, POINT at, WPARAM keys, bool double_click);
  void ButtonUp(TMouseButton button, POINT at, WPARAM keys);
  // The cursor left the window.
  void Leave();
  // Another window took the capture: the pending click is forgotten.
  void CaptureLost();

  TControl* Hover() const { return hover_; }
  TControl* Capture() const { return capture_; }

 private:
  void UpdateHover(POINT at);
  void SetHover(TControl* control);
  TControl* Target(POINT at) const;
  // Asks the system to tell the window when the mouse leaves it, or stops
  // asking, as the control under the mouse needs.
  void TrackLeave();

  TWinControl& owner_;
  TControl* hover_ = nullptr;
  TControl* capture_ = nullptr;
  bool clicked_ = false;
  bool tracking_leave_ = false;  // the system tells us when the mouse leaves
};

}  // namespace zandor::ui
