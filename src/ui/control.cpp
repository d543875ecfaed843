/*
 * Keeps a windowless control's state and turns changes of it into painting by the parent window.
 * The setters return early when the value is the same; otherwise they store it, and for the
 * enabled state, caption and font they call a virtual notification whose base version invalidates.
 * The place is stored in layout units and scaled through the parent's Dpi, so without a parent it
 * stays at the design scale and nothing is invalidated.
 */
#include "ui/control.h"

#include "ui/canvas.h"
#include "ui/scale.h"
#include "ui/win_control.h"
#include "win/dib_buffer.h"

namespace zandor::ui {

void TControl::SetBounds(int left, int top, int width, int height) {
  const PixelRect design{left, top, left + width, top + height};
  if (design == design_) return;
  design_ = design;
  PlaceAtScale();
}

int TControl::Dpi() const { return parent_ != nullptr ? parent_->Dpi() : kDesignDpi; }

int TControl::Scaled(int design_length) const { return ScaleLength(design_length, Dpi()); }

void TControl::PlaceAtScale() {
  const PixelRect placed = ScaleRect(design_, Dpi());
  if (placed == BoundsRect()) return;
  // Marks the old place while the fields still hold it; the second call marks the new one. Without
  // this one a moved control would leave its picture behind.
  Invalidate();
  left_ = placed.left;
  top_ = placed.top;
  width_ = placed.right - placed.left;
  height_ = placed.bottom - placed.top;
  Invalidate();
}

void TControl::ScaleChanged() { Invalidate(); }

// With a design place of left 10, top 20, width 100 and height 30, giving only a width of 60 calls
// SetBounds(10, 20, 60, 30).
void TControl::LoadBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                          std::optional<int> height) {
  SetBounds(left.value_or(design_.left), top.value_or(design_.top), width.value_or(design_.right - design_.left),
            height.value_or(design_.bottom - design_.top));
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Asks the parent directly, because Invalidate skips a control that is not visible and hiding
  // would leave the old picture on screen.
  if (parent_ != nullptr) parent_->InvalidateRect(BoundsRect());
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  TextChanged();
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  FontChanged();
}

void TControl::Invalidate() {
  if (parent_ != nullptr && visible_) parent_->InvalidateRect(BoundsRect());
}

void TControl::Repaint() {
  if (parent_ != nullptr && visible_) parent_->RepaintRect(BoundsRect());
}

bool TControl::Focused() const {
  // GetFocus returns null when no window of this thread has the focus, which would equal the
  // handle of a parent without a window; the last test rules that out.
  return parent_ != nullptr && TWinControl::FocusedControl() == this && ::GetFocus() == parent_->Handle() &&
         parent_->Handle() != nullptr;
}

bool TControl::CanFocus() const {
  return TabStop && visible_ && enabled_ && parent_ != nullptr && parent_->Handle() != nullptr &&
         ::IsWindowVisible(parent_->Handle()) && ::IsWindowEnabled(parent_->Handle());
}

bool TControl::SetFocus() {
  if (!CanFocus()) return false;
  TWinControl::SetFocusedControl(this);
  return true;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::EnabledChanged() { Invalidate(); }
void TControl::TextChanged() { Invalidate(); }
void TControl::FontChanged() { Invalidate(); }

void TControl::Paint(TCanvas&) {}

void TControl::PaintTo(win::DibBuffer& buffer, int x, int y) {
  TCanvas canvas(buffer, PixelRect{x, y, x + width_, y + height_}, PixelRect{0, 0, buffer.width(), buffer.height()},
                 Dpi());
  Paint(canvas);
}

}  // namespace zandor::ui
