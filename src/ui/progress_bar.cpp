/*
 * Draws the track, then a left-hand slice of the fill picture cut to the percentage of the
 * control's width.
 */
#include "ui/progress_bar.h"

#include <algorithm>

#include "ui/canvas.h"

namespace zandor::ui {

void TProgressBar::SetPictures(const Picture& track, const Picture& fill) {
  track_ = track;
  fill_ = fill;
  Invalidate();
}

void TProgressBar::SetPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == percent_) return;
  percent_ = percent;
  if (Visible()) Repaint();
}

void TProgressBar::Paint(TCanvas& canvas) {
  canvas.Draw(0, 0, track_);
  // The division rounds down: 1 percent of 75 pixels is 0, and no fill is drawn.
  const int filled = Width() * percent_ / 100;
  if (filled > 0) canvas.Draw(0, 0, Crop(fill_, filled, Height()));
}

}  // namespace zandor::ui
