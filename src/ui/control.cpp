#include "ui/control.h"

#include "ui/canvas.h"
#include "ui/win_control.h"
#include "win/dib_buffer.h"

namespace zandor::ui {

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControl::LoadBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                          std::optional<int> height) {
  SetBounds(left.value_or(left_), top.value_or(top_), width.value_or(width_), height.value_or(height_));
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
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
  TCanvas canvas(buffer, PixelRect{x, y, x + width_, y + height_}, PixelRect{0, 0, buffer.width(), buffer.height()});
  Paint(canvas);
}

}  // namespace zandor::ui
