#include "ui/qz_button.h"

#include <string>

#include "ui/canvas.h"
#include "ui/halo_text.h"
#include "ui/scale.h"
#include "ui/win_control.h"
#include "win/module.h"
#include "win/wic_picture.h"

namespace zandor::ui {

namespace {

constexpr int kBadgeMargin = 10;  // between the badge and the right edge
constexpr int kBadgeShift = 10;   // a centred caption moves left of the badge
// The number is centred in a cell of this width from the badge's left edge, whatever the picture's
// width.
constexpr int kBadgeCellWidth = 18;
constexpr int kBadgeFontPoints = 9;

}  // namespace

TQzButton::TQzButton(HMODULE resources)
    : badge_bytes_(win::LoadRcData(resources != nullptr ? resources : ::GetModuleHandleW(nullptr), "Qz_Btn_Number")) {
  SetBounds(Left(), Top(), 75, 25);
  TabStop = true;
}

// A latched button reads as pressed even when hovering has changed its picture.
long TQzButton::AccessibleState() const { return state_ == psDown || down_ ? STATE_SYSTEM_PRESSED : 0; }

// SetDown does nothing on a disabled button, so Down is applied before Enabled; a button stored as
// down and disabled then keeps its flag.
void TQzButton::Load(const Properties& p) {
  LoadBounds(p.Left, p.Top, p.Width, p.Height);
  LoadProperty(p.TextShadow, [this](bool v) { SetTextShadow(v); });
  LoadProperty(p.Visible, [this](bool v) { SetVisible(v); });
  LoadProperty(p.Tag, [this](int v) { Tag = v; });
  LoadProperty(p.ButtonLayout, [this](TU8ButtonLayout v) { SetButtonLayout(v); });
  LoadProperty(p.ButtonStyle, [this](TU8ButtonStyle v) { SetButtonStyle(v); });
  LoadProperty(p.Down, [this](bool v) { SetDown(v); });
  if (p.ImageDown != nullptr) SetImageDown(*p.ImageDown);
  if (p.ImageNormal != nullptr) SetImageNormal(*p.ImageNormal);
  if (p.ImageDisabled != nullptr) SetImageDisabled(*p.ImageDisabled);
  if (p.ImageOver != nullptr) SetImageOver(*p.ImageOver);
  if (p.Image != nullptr) SetImage(*p.Image);
  LoadProperty(p.ShowCaption, [this](bool v) { SetShowCaption(v); });
  LoadProperty(p.GroupID, [this](std::int32_t v) { SetGroupID(v); });
  LoadProperty(p.Alignment, [this](TAlignment v) { SetAlignment(v); });
  LoadProperty(p.Font, [this](const TFont& v) { SetFont(v); });
  LoadProperty(p.Caption, [this](const std::string& v) { SetCaption(v); });
  LoadProperty(p.Enabled, [this](bool v) { SetEnabled(v); });
  LoadProperty(p.Number, [this](std::int32_t v) { SetNumber(v); });
  if (p.OnClick) OnClick = p.OnClick;
  if (p.OnDblClick) OnDblClick = p.OnDblClick;
  LoadProperty(p.OneImage, [this](bool v) { SetOneImage(v); });
  if (p.OnMouseDown) OnMouseDown = p.OnMouseDown;
  if (p.OnMouseMove) OnMouseMove = p.OnMouseMove;
  if (p.OnMouseUp) OnMouseUp = p.OnMouseUp;
  if (p.OnMouseEnter) OnMouseEnter = p.OnMouseEnter;
  if (p.OnMouseExit) OnMouseExit = p.OnMouseExit;
  LoadProperty(p.ShowNumber, [this](bool v) { SetShowNumber(v); });
}

void TQzButton::SetButtonLayout(TU8ButtonLayout value) {
  layout_ = value;
  Repaint();
}

void TQzButton::SetButtonStyle(TU8ButtonStyle value) {
  style_ = value;
  Repaint();
}

void TQzButton::SetDown(bool value) {
  if (!Enabled() || value == down_) return;
  if (group_id_ != 0) ReleaseGroup(group_id_);
  down_ = value;
  state_ = value ? psDown : psNormal;
  Repaint();
}

void TQzButton::ReleaseGroup(std::int32_t group_id) {
  if (Parent() == nullptr) return;
  for (TControl* control : Parent()->Controls()) {
    auto* sibling = dynamic_cast<TQzButton*>(control);
    // The cast skips the parent's other kinds of control, and SetDown leaves a disabled sibling as
    // it is.
    if (sibling != nullptr && sibling != this && sibling->GroupID() == group_id) sibling->SetDown(false);
  }
}

void TQzButton::AssignPicture(Picture& own, const Picture& picture) {
  own = picture;
  Repaint();
}

void TQzButton::SetImageDown(const Picture& picture) { AssignPicture(image_down_, picture); }
void TQzButton::SetImageNormal(const Picture& picture) { AssignPicture(image_normal_, picture); }
void TQzButton::SetImageDisabled(const Picture& picture) { AssignPicture(image_disabled_, picture); }
void TQzButton::SetImageOver(const Picture& picture) { AssignPicture(image_over_, picture); }
void TQzButton::SetImage(const Picture& picture) { AssignPicture(image_, picture); }

void TQzButton::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

void TQzButton::SetNumber(std::int32_t value) {
  if (value == number_) return;
  number_ = value;
  Invalidate();
}

void TQzButton::MouseEnter() {
  // A disabled or locked button keeps its look and OnMouseEnter is not called; otherwise the
  // handler runs first and still reads the earlier State().
  if (!Enabled() || Locked()) return;
  if (OnMouseEnter) OnMouseEnter(this);
  state_ = psOver;
  Repaint();
}

void TQzButton::MouseLeave() {
  if (!Enabled() || Locked()) return;
  if (OnMouseExit) OnMouseExit(this);
  // Leaving during a press drops psDown, so under blDownImage a Click that follows does nothing.
  state_ = psNormal;
  Repaint();
}

void TQzButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Other mouse buttons, and presses on a locked button, are not passed to the base class.
  if (button != mbLeft || Locked()) return;
  state_ = psDown;
  ReleaseGroup(group_id_);
  Repaint();
  TControl::MouseDown(button, shift, x, y);
}

void TQzButton::Click() {
  // blImage accepts a click from any state and shows the hover picture; blDownImage needs psDown,
  // set by a press or by SetDown(true).
  if (layout_ == blImage) {
    state_ = psOver;
  } else if (state_ != psDown) {
    return;
  }
  Repaint();
  TControl::Click();
}

void TQzButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // After a blImage click the state is already psOver and stays so; a press that ended without one
  // goes back to normal.
  if (!Locked() && state_ == psDown) {
    state_ = psNormal;
    Repaint();
  }
  TControl::MouseUp(button, shift, x, y);
}

void TQzButton::EnabledChanged() {
  TControl::EnabledChanged();
  state_ = Enabled() ? psNormal : psDisabled;
  Repaint();
}

void TQzButton::Paint(TCanvas& canvas) {
  PaintPicture(canvas);
  if (style_ == bsDefault) canvas.Frame3D(RECT{0, 0, Width(), Height()}, clBtnHighlight, clBtnShadow);
  if (show_caption_) PaintCaption(canvas);
  if (number_ > 0 && show_number_) PaintBadge(canvas);
}

void TQzButton::PaintPicture(TCanvas& canvas) {
  if (one_image_) {
    // A fresh transparent picture of the button's size takes the state's
    // frame; whatever the frame does not cover stays transparent.
    const int frame_width = image_.width / 4;
    Picture frame = Picture::Blank(Width(), Height());
    // The PaintState value picks the frame: in a strip 1080 wide a frame is 270, and psOver (2)
    // starts at 540.
    CopyFrame(image_, frame, state_ * frame_width, 0, 0, 0, frame_width, Height());
    canvas.Draw(0, 0, frame);
    return;
  }
  switch (state_) {
    case psNormal:
      canvas.Draw(0, 0, image_normal_);
      break;
    case psDown:
      canvas.Draw(0, 0, image_down_);
      break;
    case psOver:
      canvas.Draw(0, 0, image_over_);
      break;
    case psDisabled:
      canvas.Draw(0, 0, image_disabled_);
      break;
  }
}

void TQzButton::SetCaptionOutline(std::optional<TColor> value, int width) {
  caption_outline_ = value;
  caption_outline_width_ = width;
  Invalidate();
}

void TQzButton::PaintCaption(TCanvas& canvas) {
  canvas.Font() = Font();
  const SIZE extent = canvas.TextExtent(Caption());
  const int tw = extent.cx;
  const int th = extent.cy;
  canvas.BrushStyle = bsClear;
  const int shift = show_number_ && number_ > 0 ? Scaled(kBadgeShift) : 0;

  if (!text_shadow_) {
    int x = 1;
    if (alignment_ == taRightJustify) x = Width() - tw - 1;
    if (alignment_ == taCenter) x = (Width() - tw) / 2 - shift;
    const int y = (Height() - th) / 2;
    if (caption_outline_) {
      const TColor colour = canvas.Font().Color;
      canvas.Font().Color = *caption_outline_;
      const int d = Scaled(caption_outline_width_);
      for (int dy = -d; dy <= d; ++dy)
        for (int dx = -d; dx <= d; ++dx)
          if (dx != 0 || dy != 0) canvas.TextOut(x + dx, y + dy, Caption());
      canvas.Font().Color = colour;
    }
    canvas.TextOut(x, y, Caption());
    return;
  }
  RECT r{0, 0, Width(), Height()};
  if (alignment_ == taRightJustify) r.left = Width() - tw - 1;
  if (alignment_ == taCenter) {
    r.left = (Width() - tw) / 2 - shift;
    r.top = (Height() - th) / 2;
  }
  // The halo's width grows with the text.
  const THaloStyle halo{clWhite, static_cast<std::int8_t>(Scaled(3)), 160};
  // Without an off-screen surface the caption is left out of this paint.
  DrawHaloText(canvas.Handle(), canvas.FontHandle(), Caption().c_str(), -1, r, DT_LEFT | DT_TOP | DT_END_ELLIPSIS,
               nullptr, &halo);
}

void TQzButton::PaintBadge(TCanvas& canvas) {
  if (badge_.Empty()) badge_ = win::DecodePicture(badge_bytes_.data, badge_bytes_.size);
  // After PaintCaption the canvas still holds the button's font; the size and colour are changed
  // here and the rest is kept.
  canvas.Font().SetSize(kBadgeFontPoints);
  // The badge picture has one size: it is stretched to the window's scale.
  const int width = ScaleLength(badge_.width, Dpi());
  // A 75-pixel button with an 18-pixel badge at 96 dpi gives 75 - 18 - 10 = 47.
  const int left = Width() - width - Scaled(kBadgeMargin);
  const int top = Scaled(1);
  if (Dpi() == kDesignDpi) {
    canvas.Draw(left, top, badge_);
  } else {
    canvas.StretchDraw(left, top, width, ScaleLength(badge_.height, Dpi()), badge_);
  }
  canvas.Font().Color = clWhite;
  canvas.BrushStyle = bsClear;
  canvas.DrawText(std::to_string(number_), RECT{left, top, left + Scaled(kBadgeCellWidth), Scaled(19)},
                  DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace zandor::ui
