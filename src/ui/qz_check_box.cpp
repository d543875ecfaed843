/*
 * Keeps a check box's value in checked_ and its look in state_, and paints from both. The value
 * picks one of two strips and the look picks a frame within it. Clicks flip the value through
 * Toggle, which does not test Enabled as SetChecked does. Paint also stores the frame size, which
 * FrameWidth and FrameHeight report and the caption's place depends on.
 */
#include "ui/qz_check_box.h"

#include "ui/canvas.h"

namespace zandor::ui {

namespace {

constexpr int kCaptionGap = 4;  // between the picture and the caption
constexpr int kPictureTop = 2;

}  // namespace

TQzCheckBox::TQzCheckBox() {
  SetBounds(Left(), Top(), 100, 24);
  TabStop = true;
}

long TQzCheckBox::AccessibleState() const {
  return (checked_ ? STATE_SYSTEM_CHECKED : 0) | (state_ == psDown ? STATE_SYSTEM_PRESSED : 0);
}

void TQzCheckBox::Load(const Properties& p) {
  LoadBounds(p.Left, p.Top, p.Width, p.Height);
  LoadProperty(p.Visible, [this](bool v) { SetVisible(v); });
  LoadProperty(p.Tag, [this](int v) { Tag = v; });
  LoadProperty(p.Checked, [this](bool v) { SetChecked(v); });
  if (p.CheckImage != nullptr) SetCheckImage(*p.CheckImage);
  if (p.UnCheckImage != nullptr) SetUnCheckImage(*p.UnCheckImage);
  LoadProperty(p.Font, [this](const TFont& v) { SetFont(v); });
  LoadProperty(p.Caption, [this](const std::string& v) { SetCaption(v); });
  LoadProperty(p.Enabled, [this](bool v) { SetEnabled(v); });
  if (p.OnClick) OnClick = p.OnClick;
  if (p.OnDblClick) OnDblClick = p.OnDblClick;
  if (p.OnMouseDown) OnMouseDown = p.OnMouseDown;
  if (p.OnMouseMove) OnMouseMove = p.OnMouseMove;
  if (p.OnMouseUp) OnMouseUp = p.OnMouseUp;
  if (p.OnMouseEnter) OnMouseEnter = p.OnMouseEnter;
  if (p.OnMouseExit) OnMouseExit = p.OnMouseExit;
}

void TQzCheckBox::SetChecked(bool value) {
  if (!Enabled() || value == checked_) return;
  checked_ = value;
  Repaint();
}

void TQzCheckBox::SetCheckImage(const Picture& picture) {
  check_image_ = picture;
  Repaint();
}

void TQzCheckBox::SetUnCheckImage(const Picture& picture) {
  uncheck_image_ = picture;
  Repaint();
}

void TQzCheckBox::Toggle() {
  checked_ = !checked_;
  Repaint();
}

void TQzCheckBox::MouseEnter() {
  if (!Enabled()) return;
  if (OnMouseEnter) OnMouseEnter(this);
  state_ = psOver;
  Repaint();
}

void TQzCheckBox::MouseLeave() {
  if (!Enabled()) return;
  if (OnMouseExit) OnMouseExit(this);
  state_ = psNormal;
  Repaint();
}

void TQzCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != mbLeft) return;
  state_ = psDown;
  Repaint();
  TControl::MouseDown(button, shift, x, y);
}

void TQzCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // A pointer that left during the press has already set psNormal, so a release after that does
  // not bring the hover look back.
  if (state_ == psDown) {
    state_ = psOver;
    Repaint();
  }
  TControl::MouseUp(button, shift, x, y);
}

void TQzCheckBox::Click() {
  // The box is flipped before the base call, so a handler run from there reads the new Checked();
  // DblClick does it the other way round.
  Toggle();
  TControl::Click();
}

void TQzCheckBox::DblClick() {
  TControl::DblClick();
  Toggle();
}

void TQzCheckBox::EnabledChanged() {
  TControl::EnabledChanged();
  state_ = Enabled() ? psNormal : psDisabled;
  Repaint();
}

void TQzCheckBox::Paint(TCanvas& canvas) {
  const Picture& strip = checked_ ? check_image_ : uncheck_image_;
  Picture frame;
  // With no picture set the earlier frame size stays, 0 before the first, and the caption keeps
  // its place.
  if (!strip.Empty()) {
    frame_width_ = strip.width / 4;
    frame_height_ = strip.height;
    // The state's colours inside the normal frame's transparency.
    frame = Crop(strip, frame_width_, frame_height_);
    // In a strip 64 wide a frame is 16, and psDisabled (3) takes its colours from x = 48.
    CopyColour(strip, frame, state_ * frame_width_, 0, frame_width_, frame_height_);
  }
  canvas.BrushStyle = bsClear;
  canvas.Draw(0, Scaled(kPictureTop), frame);
  canvas.Font() = Font();
  const int th = canvas.TextHeight(Caption());
  // With a 16-pixel frame at 96 dpi the caption starts at 16 + 4 = 20; it is centred on the
  // control's height, while the picture keeps its fixed top.
  canvas.TextOut(frame_width_ + Scaled(kCaptionGap), (Height() - th) / 2, Caption());
}

}  // namespace zandor::ui
