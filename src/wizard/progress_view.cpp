#include "wizard/progress_view.h"

#include "core/texts.h"

namespace zandor::ui {

namespace {

using engine::InstallPhase;

// The steps whose bytes are counted: the package's check and the unpacking.
bool CountsBytes(InstallPhase phase) { return phase == InstallPhase::kVerifying || phase == InstallPhase::kExtracting; }

// After the unpacking every byte is in; the steps left are short.
bool PastUnpacking(InstallPhase phase) {
  return phase != InstallPhase::kVerifying && phase != InstallPhase::kStopping && phase != InstallPhase::kExtracting;
}

}  // namespace

const char* PhaseViewText(InstallPhase phase) {
  switch (phase) {
    case InstallPhase::kVerifying:
      return texts::kPhaseVerifyingText;
    case InstallPhase::kStopping:
    case InstallPhase::kExtracting:
      return texts::kPhaseInstallingText;
    case InstallPhase::kLinking:
      return texts::kPhaseLinkingText;
    case InstallPhase::kRegistering:
    case InstallPhase::kReporting:
    case InstallPhase::kLaunching:
    case InstallPhase::kConfiguring:
    case InstallPhase::kPinning:
    case InstallPhase::kDone:
      break;
  }
  return texts::kPhaseFinishingText;
}

void ProgressView::Begin() {
  taskbar_.Clear();
  PhaseBegun(InstallPhase::kVerifying);
}

void ProgressView::PhaseBegun(InstallPhase phase) {
  phase_ = phase;
  estimate_.Restart();
  Show();
}

void ProgressView::Advanced(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  if (!CountsBytes(phase_) || total == 0) return;
  estimate_.Add(done, total, now);
  Show();
}

void ProgressView::Held(bool held) {
  if (held)
    taskbar_.ShowPaused();
  else
    Show();
}

void ProgressView::Ended(bool failed) {
  if (failed)
    taskbar_.ShowFailed();
  else
    taskbar_.Clear();
}

void ProgressView::Show() {
  const bool known = estimate_.Known();
  percent_ = known ? estimate_.Percent() : PastUnpacking(phase_) ? 100 : 0;
  phase_line_ = PhaseViewText(phase_);
  if (known) phase_line_.append("  ").append(std::to_string(percent_)).append("%");
  size_line_ = known ? SizeDoneText(estimate_.Done(), estimate_.Total()) : std::string();
  const std::optional<std::int64_t> left = estimate_.SecondsLeft();
  time_line_ = left ? TimeLeftText(*left) : std::string();
  for (const Face& face : faces_) {
    face.phase->SetCaption(phase_line_);
    // A screen reader names the bar by the step it shows; its value is the
    // percent.
    face.bar->AccessibleName = PhaseViewText(phase_);
    face.bar->SetPercent(percent_);
    if (face.size != nullptr) face.size->SetCaption(size_line_);
    if (face.time_left != nullptr) face.time_left->SetCaption(time_line_);
  }
  // Stopping the client's programs has no figure: the button moves all the
  // same, so a minimised install is seen to be at work.
  if (phase_ == InstallPhase::kStopping)
    taskbar_.ShowBusy();
  else
    taskbar_.ShowPercent(percent_);
}

}  // namespace zandor::ui
