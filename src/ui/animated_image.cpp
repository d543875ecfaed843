#include "ui/animated_image.h"

#include "ui/canvas.h"
#include "ui/win_control.h"

namespace zandor::ui {

TAnimatedImage::TAnimatedImage() {
  timer_.SetEnabled(false);
  timer_.OnTimer = [this](TObject*) { NextFrame(); };
}

void TAnimatedImage::SetAnimation(std::unique_ptr<win::GifAnimation> animation) {
  animation_ = std::move(animation);
  SetBounds(Left(), Top(), animation_->Canvas().width, animation_->Canvas().height);
  Invalidate();
  timer_.SetInterval(animation_->DelayMs(animation_->CurrentFrame()));
  SetPlaying(animation_->FrameCount() > 1);
}

void TAnimatedImage::SetPlaying(bool value) { timer_.SetEnabled(value && animation_ != nullptr); }

void TAnimatedImage::NextFrame() {
  const PixelRect changed = animation_->Advance();
  timer_.SetInterval(animation_->DelayMs(animation_->CurrentFrame()));
  if (changed.Empty() || !Visible() || Parent() == nullptr) return;
  Parent()->InvalidateRect(
      PixelRect{Left() + changed.left, Top() + changed.top, Left() + changed.right, Top() + changed.bottom});
}

void TAnimatedImage::Paint(TCanvas& canvas) {
  if (animation_ != nullptr) canvas.Draw(0, 0, animation_->Canvas());
}

}  // namespace zandor::ui
