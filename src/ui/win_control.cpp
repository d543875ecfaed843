/*
 * Routes a host window's messages to its helpers and keeps its controls and page surfaces placed
 * at the current scale. A message goes to the mouse router first, then is checked against the
 * registered press message, and only then reaches the switch, which hands on painting, focus and
 * accessibility. The order of controls_ decides which control a point hits. Surfaces keep their
 * unscaled layout rectangle, from which every change of scale starts afresh.
 */
#include "ui/win_control.h"

#include "ui/edit_box.h"

#include <algorithm>
#include <vector>

#include "ui/accessible_owner.h"
#include "ui/canvas.h"
#include "ui/dpi_child.h"
#include "ui/mouse_router.h"
#include "ui/presenter.h"
#include "ui/scale.h"
#include "ui/surface.h"

namespace zandor::ui {

TWinControl::TWinControl()
    : presenter_(std::make_unique<TPresenter>(*this)),
      mouse_(std::make_unique<MouseRouter>(*this)),
      accessible_(std::make_unique<TAccessibleOwner>(*this)) {}

TWinControl::~TWinControl() {
  TFocus::Forget(*this);
  // A screen reader may hold the object longer: it answers no more.
  accessible_.reset();
  // Destroyed here and not left to the base class, so the presenter, the mouse router and the
  // controls still exist while the window goes.
  DestroyWindowHandle();
}

UINT TWinControl::PressMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"zandor.press");
  return message;
}

LRESULT TWinControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (mouse_->HandleMessage(message, wparam, lparam)) return 0;
  // The press is posted, so its control may be gone by now: lparam is only compared with the
  // addresses in controls_, never dereferenced.
  if (message == PressMessage()) {
    // Only a control of this window that can still be pressed.
    for (TControl* c : controls_)
      if (reinterpret_cast<LPARAM>(c) == lparam && c->Visible() && c->Enabled()) c->Click();
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      presenter_->OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TFocus::WindowFocusChanged(*this);
      return 0;
    case WM_GETOBJECT:
      return accessible_->Answer(wparam, lparam);
    case WM_CTLCOLOREDIT:
      // A skinned box of ours takes its colours from its skin.
      if (const TEdit* edit = TEdit::FromHandle(reinterpret_cast<HWND>(lparam)); edit != nullptr && edit->Skinned())
        return reinterpret_cast<LRESULT>(edit->Colour(reinterpret_cast<HDC>(wparam)));
      return ::DefWindowProcW(Handle(), message, wparam, lparam);
    case WM_COMMAND:
      // For a control's notification the high word is the code and lparam the control's window;
      // other codes are swallowed.
      if (HIWORD(wparam) == EN_CHANGE)
        if (TEdit* edit = TEdit::FromHandle(reinterpret_cast<HWND>(lparam)); edit != nullptr && edit->OnChange)
          edit->OnChange(edit);
      return 0;
    default:
      return ::DefWindowProcW(Handle(), message, wparam, lparam);
  }
}

TControl* TWinControl::MouseControl() const { return mouse_->Hover(); }
TControl* TWinControl::CaptureControl() const { return mouse_->Capture(); }

const win::DibBuffer* TWinControl::BackBuffer() const { return presenter_->BackBuffer(); }

TWinControl* TWinControl::FromHandle(HWND window) {
  return dynamic_cast<TWinControl*>(TWindowThunk::FromHandle(window));
}

void TWinControl::Insert(std::unique_ptr<TControl> control) {
  control->parent_ = this;
  control->PlaceAtScale();
  controls_.push_back(control.get());
  owned_.push_back(std::move(control));
  // The pointer was moved from above and is null by now, hence controls_.back().
  controls_.back()->Invalidate();
}

TControl* TWinControl::ControlAt(POINT at, bool allow_disabled) const {
  // Back to front, so the control painted last wins. The right and bottom edges are outside: Left
  // 10 and Width 20 take x from 10 to 29. A disabled control that is not allowed is passed over,
  // and one beneath it can be hit.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!c->Enabled() && !allow_disabled)) continue;
    if (at.x >= c->Left() && at.x < c->Left() + c->Width() && at.y >= c->Top() && at.y < c->Top() + c->Height())
      return c;
  }
  return nullptr;
}

TSurface* TWinControl::CreateSurface(int left, int top, int width, int height) {
  auto surface = std::make_unique<TSurface>();
  TSurface* raw = surface.get();
  const PixelRect design{left, top, left + width, top + height};
  children_.push_back(Child{std::move(surface), design});
  // The size comes from the scaled edges: left 10 and width 10 at 120 dpi give edges 13 and 25, so
  // 12 pixels, where scaling the width alone would give 13.
  const PixelRect r = ScaleRect(design, dpi_);
  raw->SetDpi(dpi_);
  raw->CreateHandle(*this, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return raw;
}

void TWinControl::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  for (TControl* control : controls_) {
    control->PlaceAtScale();
    control->ScaleChanged();
  }
  for (const Child& child : children_) {
    child.surface->SetDpi(dpi);
    // Computed from the layout rectangle, not the present bounds, so rounding errors do not add up
    // over repeated changes.
    const PixelRect r = ScaleRect(child.design, dpi);
    child.surface->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // Child windows of other kinds that follow the scale (the folder box, the
  // page control and its pages).
  TDpiChild::Notify(Handle(), dpi);
  Invalidate();
}

void TWinControl::SetColor(TColor colour) {
  if (colour == color_) return;
  color_ = colour;
  Invalidate();
}

void TWinControl::Invalidate() {
  if (Handle() != nullptr) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TWinControl::InvalidateRect(const PixelRect& rect) {
  if (Handle() == nullptr) return;
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  ::InvalidateRect(Handle(), &r, FALSE);
}

void TWinControl::Repaint() {
  RECT client{};
  if (Handle() != nullptr && ::GetClientRect(Handle(), &client))
    RepaintRect(PixelRect{client.left, client.top, client.right, client.bottom});
}

void TWinControl::RepaintRect(const PixelRect& rect) { presenter_->RepaintRect(rect); }

void TWinControl::RepaintRects(const std::vector<PixelRect>& rects) { presenter_->RepaintRects(rects); }

void TWinControl::PaintBackground(TCanvas& canvas, int width, int height) {
  // An override must fill the whole area too, since WM_ERASEBKGND erases nothing.
  canvas.FillRect(RECT{0, 0, width, height}, color_);
}

}  // namespace zandor::ui
