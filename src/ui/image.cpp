#include "ui/image.h"

#include "ui/canvas.h"
#include "ui/scale.h"

namespace zandor::ui {

TImage::TImage() { SetBounds(Left(), Top(), 105, 105); }

void TImage::Load(const Properties& p) {
  LoadBounds(p.Left, p.Top, p.Width, p.Height);
  LoadProperty(p.AutoSize, [this](bool v) { SetAutoSize(v); });
  if (p.Picture != nullptr) SetPicture(*p.Picture);
  LoadProperty(p.Visible, [this](bool v) { SetVisible(v); });
  if (p.OnClick) OnClick = p.OnClick;
  if (p.OnMouseDown) OnMouseDown = p.OnMouseDown;
  if (p.OnMouseMove) OnMouseMove = p.OnMouseMove;
  if (p.OnMouseUp) OnMouseUp = p.OnMouseUp;
}

void TImage::SetPicture(const zandor::Picture& picture) {
  picture_ = picture;
  AdjustSize();
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  auto_size_ = value;
  AdjustSize();
}

void TImage::AdjustSize() {
  // The picture is drawn at its own size: at the window's scale it stands
  // for a layout size that much smaller.
  if (auto_size_ && !picture_.Empty())
    SetBounds(DesignBounds().left, DesignBounds().top, ::MulDiv(picture_.width, kDesignDpi, Dpi()),
              ::MulDiv(picture_.height, kDesignDpi, Dpi()));
}

void TImage::Paint(TCanvas& canvas) { canvas.Draw(0, 0, picture_); }

}  // namespace zandor::ui
