#include "ui/animated_image.h"

#include <algorithm>
#include <vector>

#include "ui/canvas.h"
#include "ui/win_control.h"

namespace zandor::ui {

namespace {

// The animations of the UI thread, for the window-state notice.
std::vector<TAnimatedImage*>& LiveAnimations() {
  static std::vector<TAnimatedImage*> live;
  return live;
}

}  // namespace

TAnimatedImage::TAnimatedImage() {
  timer_.SetEnabled(false);
  timer_.OnTimer = [this](TObject*) { NextFrame(); };
  LiveAnimations().push_back(this);
}

TAnimatedImage::~TAnimatedImage() { std::erase(LiveAnimations(), this); }

void TAnimatedImage::SetAnimation(std::unique_ptr<GifAnimation> animation) {
  animation_ = std::move(animation);
  SetBounds(Left(), Top(), animation_->Canvas().width, animation_->Canvas().height);
  Invalidate();
  timer_.SetInterval(animation_->DelayMs(animation_->CurrentFrame()));
  SetPlaying(animation_->FrameCount() > 1);
}

void TAnimatedImage::SetPlaying(bool value) {
  playing_ = value;
  Update();
}

void TAnimatedImage::WindowStateChanged(HWND root) {
  for (TAnimatedImage* image : LiveAnimations())
    if (image->Parent() != nullptr && ::GetAncestor(image->Parent()->Handle(), GA_ROOT) == root) image->Update();
}

bool TAnimatedImage::OnScreen() const {
  if (Parent() == nullptr || Parent()->Handle() == nullptr) return false;
  HWND root = ::GetAncestor(Parent()->Handle(), GA_ROOT);
  return ::IsWindowVisible(root) && !::IsIconic(root);
}

void TAnimatedImage::Update() { timer_.SetEnabled(playing_ && animation_ != nullptr && OnScreen()); }

void TAnimatedImage::NextFrame() {
  if (!OnScreen()) {
    // Minimised or hidden without a notice: wait for one.
    timer_.SetEnabled(false);
    return;
  }
  const std::vector<PixelRect>& changed = animation_->Advance();
  timer_.SetInterval(animation_->DelayMs(animation_->CurrentFrame()));
  if (!Visible()) return;
  areas_.clear();
  for (const PixelRect& r : changed)
    areas_.push_back(PixelRect{Left() + r.left, Top() + r.top, Left() + r.right, Top() + r.bottom});
  Parent()->InvalidateRects(areas_);
}

void TAnimatedImage::Paint(TCanvas& canvas) {
  if (animation_ != nullptr) canvas.Draw(0, 0, animation_->Canvas());
}

}  // namespace zandor::ui
