#include "ui/animated_image.h"

#include <algorithm>
#include <vector>

#include "ui/canvas.h"
#include "ui/scale.h"
#include "ui/win_control.h"

namespace zandor::ui {

namespace {

// Time spent decoding frames ahead at a tick of the first pass.
constexpr ULONGLONG kDecodeAheadMs = 8;

// The animations of the UI thread, for the window-state notice.
std::vector<TAnimatedImage*>& LiveAnimations() {
  static std::vector<TAnimatedImage*> live;
  return live;
}

}  // namespace

TAnimatedImage::TAnimatedImage() : clock_([this] { return NextFrame(); }) { LiveAnimations().push_back(this); }

TAnimatedImage::~TAnimatedImage() { std::erase(LiveAnimations(), this); }

void TAnimatedImage::SetAnimation(std::unique_ptr<GifAnimation> animation, int art_scale) {
  animation_ = std::move(animation);
  art_scale_ = art_scale;
  SetBounds(DesignBounds().left, DesignBounds().top, animation_->Canvas().width / art_scale,
            animation_->Canvas().height / art_scale);
  Invalidate();
  clock_.Stop();  // the new animation's first frame gets its own time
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

void TAnimatedImage::Update() {
  if (playing_ && animation_ != nullptr && OnScreen()) {
    clock_.Start(animation_->DelayMs(animation_->CurrentFrame()));
  } else {
    clock_.Stop();
  }
}

unsigned TAnimatedImage::NextFrame() {
  if (!OnScreen()) {
    // Minimised or hidden without a notice: wait for one.
    clock_.Stop();
    return 0;
  }
  const std::vector<PixelRect>& changed = animation_->Advance();
  const unsigned delay = animation_->DelayMs(animation_->CurrentFrame());
  if (!Visible()) return delay;
  areas_.clear();
  const PixelRect at = DesignBounds();
  // Scaled, a pixel's colour also reaches into its neighbours' places.
  const int reach = Dpi() == kDesignDpi * art_scale_ ? 0 : 1;
  const int k = art_scale_;
  for (const PixelRect& r : changed)
    areas_.push_back(
        ScaleRect(PixelRect{at.left + r.left / k - reach, at.top + r.top / k - reach,
                            at.left + (r.right + k - 1) / k + reach, at.top + (r.bottom + k - 1) / k + reach},
                  Dpi()));
  Parent()->RepaintRects(areas_);
  // The first pass decodes the frames to come, a few milliseconds' worth
  // at a tick (at least one frame), so that soon no frame costs more than
  // the pixels it changes and the UI thread is never kept waiting long.
  const ULONGLONG until = ::GetTickCount64() + kDecodeAheadMs;
  while (animation_->DecodeAhead(1) && ::GetTickCount64() < until) {
  }
  return delay;
}

void TAnimatedImage::Paint(TCanvas& canvas) {
  if (animation_ == nullptr) return;
  const Picture& frame = animation_->Canvas();
  // Drawn at its own size where the window's scale is the art's, else scaled.
  if (frame.width == Width() && frame.height == Height()) {
    canvas.Draw(0, 0, frame);
  } else {
    canvas.StretchDraw(0, 0, Width(), Height(), frame);
  }
}

}  // namespace zandor::ui
