#include "wizard/wizard_layout.h"

#include "core/texts.h"

namespace zandor::ui {

namespace {

using enum WizardControlKind;
using enum WizardAction;

// The table reads as a table: one control to a row or two.
// clang-format off

// Each page's corner close button: 15 x 15 at (661, 8), reached by Tab after
// the page's other controls.
constexpr WizardControl CloseButton(const char* name, int page, WizardAction action) {
  return {.name = name, .kind = kButton, .page = page, .place = {661, 8, 15, 15}, .skin = {"BUTTON_CLOSE"},
          .accessible_name = texts::kCloseName, .tab_order = 1, .action = action};
}

// Page 1 follows the form's description; the pictures of pages 3 and 4 lie
// at (2, 2), so they cover the window exactly (a page starts 2 pixels above
// and left of the window's corner).
constexpr WizardControl kLayout[] = {
    // Page 1: the start page.
    {.name = "Image2", .kind = kAnimation, .page = 0, .place = {2, 0, kWizardWidth, kWizardHeight},
     .skin = {"PAGE1_BACKGROUND"}, .action = kDragWindow},
    {.name = "QzButton1", .kind = kButton, .page = 0, .place = {168, 384, 270, 68},
     .skin = {"BUTTON_MAIN"}, .text = {texts::kOneClickCaption, -16, true}, .action = kInstallOrCustomStart},
    {.name = "QzButton2", .kind = kButton, .page = 0, .place = {441, 419, 56, 24},
     .skin = {"BUTTON_SMALL"}, .text = {texts::kCustomCaption, -13}, .action = kToggleCustom},
    // The custom layout: the folder box and its browse button above the buttons.
    {.name = "SetupPath_edt", .kind = kEdit, .page = 0, .place = {168, 346, 206, 24},
     .accessible_name = texts::kInstallPathName},
    {.name = "QzButton3", .kind = kButton, .page = 0, .place = {382, 346, 56, 24},
     .skin = {"BUTTON_SMALL"}, .text = {texts::kBrowseCaption, -13}, .action = kBrowse},
    // The installing layout: the step and its percent above the bar, the
    // sizes beside them, the time left below; over a repair, why it runs.
    {.name = "Repair_lbl", .kind = kLabel, .page = 0, .place = {120, 364, 0, 0},
     .text = {texts::kRepairingText, -13}},
    {.name = "Phase_lbl", .kind = kLabel, .page = 0, .place = {120, 388, 0, 0},
     .text = {texts::kPhaseVerifyingText, -13}},
    {.name = "Size_lbl", .kind = kLabel, .page = 0, .place = {340, 388, 220, 20},
     .text = {"", -13, false, true}},
    {.name = "RzProgressBar1", .kind = kProgressBar, .page = 0, .place = {120, 412, 440, 12},
     .skin = {"PROGRESS_TRACK", "PROGRESS_FILL"}, .accessible_name = texts::kPhaseVerifyingText},
    {.name = "TimeLeft_lbl", .kind = kLabel, .page = 0, .place = {340, 430, 220, 20},
     .text = {"", -13, false, true}},
    // The corner close button cancels, so it also stops an install under way.
    CloseButton("QzButton8", 0, kCancel),

    // Page 3: a checked custom install under way. Text and progress lie on
    // the background's glass plate.
    {.name = "Image3", .kind = kPicture, .page = 2, .place = {2, 2, kWizardWidth, kWizardHeight},
     .skin = {"PAGE3_BACKGROUND", nullptr, 2}},
    {.name = "Label3", .kind = kLabel, .page = 2, .place = {122, 248, 0, 0},
     .text = {texts::kPhaseVerifyingText, -14}},
    {.name = "Size2_lbl", .kind = kLabel, .page = 2, .place = {342, 248, 220, 20},
     .text = {"", -14, false, true}},
    {.name = "RzProgressBar2", .kind = kProgressBar, .page = 2, .place = {122, 278, 440, 12},
     .skin = {"PROGRESS_TRACK", "PROGRESS_FILL"}, .accessible_name = texts::kPhaseVerifyingText},
    {.name = "TimeLeft2_lbl", .kind = kLabel, .page = 2, .place = {342, 298, 220, 20},
     .text = {"", -14, false, true}},
    {.name = "QzButton6", .kind = kButton, .page = 2, .place = {282, 402, 120, 40},
     .skin = {"BUTTON_MEDIUM", nullptr, 2}, .text = {texts::kCancelCaption, -14}, .action = kCancel},
    CloseButton("QzButton9", 2, kCancel),

    // Page 4: the finish page.
    {.name = "Image4", .kind = kPicture, .page = 3, .place = {2, 2, kWizardWidth, kWizardHeight},
     .skin = {"PAGE4_BACKGROUND", nullptr, 3}},
    {.name = "RzCheckBox1", .kind = kCheckBox, .page = 3, .place = {277, 352, 140, 18},
     .skin = {"CHECKBOX", "CHECKBOX_CHECKED", 3}, .text = {texts::kAutoRunCaption, -13}},
    {.name = "QzButton5", .kind = kButton, .page = 3, .place = {207, 386, 270, 68},
     .skin = {"BUTTON_MAIN", nullptr, 3}, .text = {texts::kStartGameCaption, -16, true}, .action = kFinish},
    CloseButton("QzButton10", 3, kClose),
};
// clang-format on

}  // namespace

std::span<const WizardControl> WizardLayout() { return kLayout; }

const WizardControl* FindWizardControl(std::string_view name) {
  for (const WizardControl& control : kLayout)
    if (name == control.name) return &control;
  return nullptr;
}

}  // namespace zandor::ui
