#include "ui/mouse_router.h"

#include <windowsx.h>

#include "ui/control.h"
#include "ui/win_control.h"

namespace zandor::ui {

namespace {

TShiftState ShiftFrom(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  // Mouse messages carry no Alt flag, so it comes from the key state, which is negative while the
  // key is down.
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

bool Contains(const TControl& control, POINT at) {
  // The right and bottom edges are exclusive: Left 10 with Width 20 covers x from 10 to 29.
  return at.x >= control.Left() && at.x < control.Left() + control.Width() && at.y >= control.Top() &&
         at.y < control.Top() + control.Height();
}

}  // namespace

void MouseRouter::TrackLeave() {
  // Only while it matters: a control that shows the hover is under the
  // mouse, or a control holds the capture. Under Wine the system finds out
  // by polling the mouse four times a second while it rests on the window.
  const bool wanted = capture_ != nullptr || (hover_ != nullptr && hover_->ShowsHover());
  if (wanted == tracking_leave_) return;
  TRACKMOUSEEVENT track{sizeof track, static_cast<DWORD>(wanted ? TME_LEAVE : TME_LEAVE | TME_CANCEL), owner_.Handle(),
                        0};
  if (::TrackMouseEvent(&track)) tracking_leave_ = wanted;
}

bool MouseRouter::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_MOUSEMOVE:
      Move(at, wparam);
      if (owner_.Handle() != nullptr) TrackLeave();
      return true;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      Leave();
      return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != owner_.Handle()) CaptureLost();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ButtonDown(mbLeft, at, wparam, message == WM_LBUTTONDBLCLK);
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      ButtonDown(mbRight, at, wparam, message == WM_RBUTTONDBLCLK);
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      ButtonDown(mbMiddle, at, wparam, message == WM_MBUTTONDBLCLK);
      return true;
    case WM_LBUTTONUP:
      ButtonUp(mbLeft, at, wparam);
      return true;
    case WM_RBUTTONUP:
      ButtonUp(mbRight, at, wparam);
      return true;
    case WM_MBUTTONUP:
      ButtonUp(mbMiddle, at, wparam);
      return true;
    default:
      return false;
  }
}

TControl* MouseRouter::Target(POINT at) const {
  if (capture_ != nullptr) return capture_;
  return owner_.ControlAt(at, false);
}

void MouseRouter::UpdateHover(POINT at) { SetHover(owner_.ControlAt(at, true)); }

void MouseRouter::SetHover(TControl* control) {
  if (control == hover_) return;
  TControl* old = hover_;
  hover_ = control;
  if (old != nullptr && (capture_ == nullptr || capture_ == old)) old->MouseLeave();
  if (control != nullptr && (capture_ == nullptr || capture_ == control)) control->MouseEnter();
}

void MouseRouter::Move(POINT at, WPARAM keys) {
  UpdateHover(at);
  // A capturing control can get positions outside itself: with Left 100, a cursor at x 90 arrives
  // as -10.
  if (TControl* target = Target(at)) target->MouseMove(ShiftFrom(keys), at.x - target->Left(), at.y - target->Top());
}

void MouseRouter::ButtonDown(TMouseButton button, POINT at, WPARAM keys, bool double_click) {
  UpdateHover(at);
  TControl* target = Target(at);
  if (target == nullptr) return;
  TShiftState shift = ShiftFrom(keys);
  if (double_click) shift |= ssDouble;
  if (button == mbLeft) {
    ::SetCapture(owner_.Handle());  // the previous holder, if any, is told by the system
    capture_ = target;
    clicked_ = !double_click;
    if (double_click) target->DblClick();
  }
  target->MouseDown(button, shift, at.x - target->Left(), at.y - target->Top());
}

void MouseRouter::ButtonUp(TMouseButton button, POINT at, WPARAM keys) {
  UpdateHover(at);
  TControl* target = Target(at);
  if (target == nullptr) return;
  const TShiftState shift = ShiftFrom(keys);
  if (button == mbLeft && capture_ == target) {
    capture_ = nullptr;
    // Decided before ReleaseCapture, which sends WM_CAPTURECHANGED at once; held in a local, the
    // click survives the reset of clicked_.
    const bool click = clicked_ && Contains(*target, at);
    clicked_ = false;
    ::ReleaseCapture();  // fails only when the capture was already gone
    if (click) target->Click();
  }
  target->MouseUp(button, shift, at.x - target->Left(), at.y - target->Top());
}

void MouseRouter::Leave() {
  if (capture_ == nullptr) SetHover(nullptr);
}

void MouseRouter::CaptureLost() {
  capture_ = nullptr;
  clicked_ = false;
}

}  // namespace zandor::ui
