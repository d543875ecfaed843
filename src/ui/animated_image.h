// An animated picture on the parent's surface: a GIF played by a frame clock
// (frame_clock.h), each frame shown for its own delay, looping. Only the tiles a
// frame changes are painted again, and nothing runs while the picture cannot
// be seen: a hidden page, a minimised or hidden window. The animation may be
// drawn at 2x (for screens of more pixels per inch): it is shown at the
// window's scale, its own size at 2x, scaled down between 1x and 2x.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "core/gif_animation.h"
#include "ui/control.h"
#include "ui/frame_clock.h"

namespace zandor::ui {

class TAnimatedImage : public TControl {
 public:
  TAnimatedImage();
  ~TAnimatedImage() override;

  // Takes the animation, drawn art_scale times the layout's size (1 or 2),
  // sizes the control to it and starts playing.
  void SetAnimation(std::unique_ptr<GifAnimation> animation, int art_scale = 1);
  int ArtScale() const { return art_scale_; }
  const GifAnimation* Animation() const { return animation_.get(); }

  // Whether the animation is meant to play; off: the current frame stays.
  // While the window is minimised or hidden its clock stops, and it goes on
  // when the window is back (see WindowStateChanged).
  bool Playing() const { return playing_; }
  void SetPlaying(bool value);
  // Whether the clock runs now.
  bool Running() const { return clock_.Running(); }

  // Called by a form whose window was minimised, restored, shown or hidden:
  // every animation inside it starts or stops its clock.
  static void WindowStateChanged(HWND root);

  bool Opaque() const override { return animation_ != nullptr && animation_->Opaque(); }

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  // Shows the next frame; returns how long it stays.
  unsigned NextFrame();
  bool OnScreen() const;
  void Update();

  std::unique_ptr<GifAnimation> animation_;
  TFrameClock clock_;
  bool playing_ = false;
  int art_scale_ = 1;
  std::vector<PixelRect> areas_;  // kept: no allocation a frame
};

}  // namespace zandor::ui
