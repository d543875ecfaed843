// A skinned progress bar: a track picture with the fill picture drawn over
// it from the left, as wide as the percentage says.
#pragma once

#include <oleacc.h>

#include <string>

#include "core/picture.h"
#include "ui/control.h"

namespace zandor::ui {

class TProgressBar : public TControl {
 public:
  void SetPictures(const Picture& track, const Picture& fill);

  int Percent() const { return percent_; }
  // Clamped to 0..100; repaints at once, so progress shows while the caller
  // keeps the thread busy.
  void SetPercent(int percent);

  long AccessibleRole() const override { return ROLE_SYSTEM_PROGRESSBAR; }
  std::string AccessibleValue() const override { return std::to_string(percent_) + "%"; }

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  Picture track_;
  Picture fill_;
  int percent_ = 0;
};

}  // namespace zandor::ui
