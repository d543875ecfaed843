// An animated picture on the parent's surface: a GIF played by a timer of the
// message loop, each frame shown for its own delay, looping. Only the part of
// the picture a frame changes is painted again.
#pragma once

#include <memory>

#include "ui/control.h"
#include "ui/timer.h"
#include "win/gif_animation.h"

namespace zandor::ui {

class TAnimatedImage : public TControl {
 public:
  TAnimatedImage();

  // Takes the animation, sizes the control to it and starts playing.
  void SetAnimation(std::unique_ptr<win::GifAnimation> animation);
  const win::GifAnimation* Animation() const { return animation_.get(); }

  // Off: the current frame stays.
  bool Playing() const { return timer_.Enabled(); }
  void SetPlaying(bool value);

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  void NextFrame();

  std::unique_ptr<win::GifAnimation> animation_;
  TTimer timer_;
};

}  // namespace zandor::ui
