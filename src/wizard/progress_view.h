// What the installing views say while a run goes on: the step, its percent,
// the bytes done of the total and, once it can be told, the time left, in
// labels over the skin (so screen readers read them too), and the same
// progress on the taskbar button. Both installing views (page 1's and the
// custom path's page) show the same; the figures come from ProgressEstimate.
#pragma once

#include <string>
#include <vector>

#include "core/progress_estimate.h"
#include "engine/install_sequence.h"
#include "ui/label.h"
#include "ui/progress_bar.h"
#include "ui/taskbar_progress.h"

namespace zandor::ui {

// The step as the installing view names it (code page 936).
const char* PhaseViewText(engine::InstallPhase phase);

class ProgressView {
 public:
  using Clock = ProgressEstimate::Clock;

  // One installing view's controls; the bar's and the labels' texts are set
  // here. A view may lack the size and time labels.
  struct Face {
    TLabel* phase = nullptr;
    TProgressBar* bar = nullptr;
    TLabel* size = nullptr;
    TLabel* time_left = nullptr;
  };

  ProgressView(std::vector<Face> faces, TTaskbarProgress& taskbar) : faces_(std::move(faces)), taskbar_(taskbar) {}

  // A run begins, or begins again after a failed one: nothing is known.
  void Begin();
  void PhaseBegun(engine::InstallPhase phase);
  // The step's bytes, as the worker last told them at `now`.
  void Advanced(std::uint64_t done, std::uint64_t total, Clock::time_point now);
  // The run waits for the player (the cancel question), or goes on again.
  void Held(bool held);
  // The run has ended: with a failure the button shows it until the next
  // run, otherwise it shows nothing.
  void Ended(bool failed);

  // The step's line the views show now (code page 936).
  const std::string& PhaseLine() const { return phase_line_; }

 private:
  void Show();

  std::vector<Face> faces_;
  TTaskbarProgress& taskbar_;
  ProgressEstimate estimate_;
  engine::InstallPhase phase_ = engine::InstallPhase::kVerifying;
  std::string phase_line_;
  std::string size_line_;
  std::string time_line_;
  int percent_ = 0;
};

}  // namespace zandor::ui
