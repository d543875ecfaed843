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

// One line of the finish page naming a file left unwritten, or how many more.
constexpr WizardControl FinishLine(const char* name, int row) {
  return {.name = name, .kind = kLabel, .page = 3, .place = {82, 278 + 17 * row, 520, 17},
          .text = {nullptr, -12, false, 0xF0D2D2}};
}

// Page 1 follows the form's description but for its picture; the pictures
// of every page lie at (2, 2), so they cover the window exactly (a page starts 2 pixels above
// and left of the window's corner).
constexpr WizardControl kLayout[] = {
    // Page 1: the start page.
    // At (2, 2) like the other pages' pictures, so it covers the window
    // exactly and its edge line shows one pixel wide all round.
    {.name = "Image2", .kind = kAnimation, .page = 0, .place = {2, 2, kWizardWidth, kWizardHeight},
     .skin = {"PAGE1_BACKGROUND"}, .action = kDragWindow},
    {.name = "QzButton1", .kind = kButton, .page = 0, .place = {168, 384, 270, 68},
     .skin = {"BUTTON_MAIN"}, .text = {.caption = texts::kOneClickCaption, .font_height = -16, .bold = true, .outline = kAmberOutline, .outline_width = 2}, .action = kInstallOrCustomStart},
    {.name = "QzButton2", .kind = kButton, .page = 0, .place = {441, 419, 56, 24},
     .skin = {"BUTTON_SMALL"}, .text = {.caption = texts::kCustomCaption, .font_height = -13, .outline = kGlassOutline}, .action = kToggleCustom},
    // The custom layout: the folder box with its label and browse button,
    // and under it the folder the files will go to and the room on its drive
    // (or why the folder cannot be used), above the buttons.
    {.name = "Label5", .kind = kLabel, .page = 0, .place = {106, 318, 56, 26},
     .text = {texts::kInstallPathLabel, -13, false, 0xFFFFFF, true}},
    {.name = "SetupPath_edt", .kind = kEdit, .page = 0, .place = {168, 318, 206, 26},
     .accessible_name = texts::kInstallPathName},
    {.name = "QzButton3", .kind = kButton, .page = 0, .place = {382, 319, 56, 24},
     .skin = {"BUTTON_SMALL"}, .text = {.caption = texts::kBrowseCaption, .font_height = -13, .outline = kGlassOutline}, .action = kBrowse},
    {.name = "Label6", .kind = kLabel, .page = 0, .place = {168, 347, 480, 17},
     .text = {nullptr, -12, false, 0xF0D2D2, true}},
    {.name = "Label18", .kind = kLabel, .page = 0, .place = {168, 364, 480, 17},
     .text = {nullptr, -12, false, 0xF0D2D2, true}},
    // The installing layout: the step and its percent above the bar, the
    // sizes beside them, the time left below; over a repair, why it runs.
    {.name = "Repair_lbl", .kind = kLabel, .page = 0, .place = {120, 364, 0, 0},
     .text = {texts::kRepairingText, -13}},
    {.name = "Phase_lbl", .kind = kLabel, .page = 0, .place = {120, 388, 0, 0},
     .text = {texts::kPhaseVerifyingText, -13}},
    {.name = "Size_lbl", .kind = kLabel, .page = 0, .place = {340, 388, 220, 20},
     .text = {.caption = "", .font_height = -13, .right_aligned = true}},
    {.name = "RzProgressBar1", .kind = kProgressBar, .page = 0, .place = {120, 412, 440, 12},
     .skin = {"PROGRESS_TRACK", "PROGRESS_FILL"}, .accessible_name = texts::kPhaseVerifyingText},
    {.name = "TimeLeft_lbl", .kind = kLabel, .page = 0, .place = {340, 430, 220, 20},
     .text = {.caption = "", .font_height = -13, .right_aligned = true}},
    // The corner close button cancels, so it also stops an install under way.
    CloseButton("QzButton8", 0, kCancel),

    // Page 3: a checked custom install under way. Text and progress lie on
    // the background's glass plate.
    {.name = "Image3", .kind = kPicture, .page = 2, .place = {2, 2, kWizardWidth, kWizardHeight},
     .skin = {"PAGE3_BACKGROUND", nullptr, 2}},
    {.name = "Label3", .kind = kLabel, .page = 2, .place = {122, 248, 0, 0},
     .text = {texts::kPhaseVerifyingText, -14}},
    {.name = "Size2_lbl", .kind = kLabel, .page = 2, .place = {342, 248, 220, 20},
     .text = {.caption = "", .font_height = -14, .right_aligned = true}},
    {.name = "RzProgressBar2", .kind = kProgressBar, .page = 2, .place = {122, 278, 440, 12},
     .skin = {"PROGRESS_TRACK", "PROGRESS_FILL"}, .accessible_name = texts::kPhaseVerifyingText},
    {.name = "TimeLeft2_lbl", .kind = kLabel, .page = 2, .place = {342, 298, 220, 20},
     .text = {.caption = "", .font_height = -14, .right_aligned = true}},
    {.name = "QzButton6", .kind = kButton, .page = 2, .place = {282, 402, 120, 40},
     .skin = {"BUTTON_MEDIUM", nullptr, 2}, .text = {.caption = texts::kCancelCaption, .font_height = -14, .outline = kGlassOutline}, .action = kCancel},
    CloseButton("QzButton9", 2, kCancel),

    // Page 4: the finish page.
    {.name = "Image4", .kind = kPicture, .page = 3, .place = {2, 2, kWizardWidth, kWizardHeight},
     .skin = {"PAGE4_BACKGROUND", nullptr, 3}},
    // What happened, drawn as text on the picture's dark ground: "安装完成",
    // or with files left unwritten, a title that says so, what to do, the
    // first of them and how many more (the wizard fills and shows those).
    {.name = "Label11", .kind = kLabel, .page = 3, .place = {2, 248, kWizardWidth, 60},
     .text = {texts::kInstallDoneText, -44, true, 0x89D8FF}},
    {.name = "Label17", .kind = kLabel, .page = 3, .place = {2, 222, kWizardWidth, 34},
     .text = {texts::kFinishUnwrittenTitle, -24, true, 0x6EBEFF}},
    FinishLine("Label12", 0), FinishLine("Label13", 1), FinishLine("Label14", 2), FinishLine("Label15", 3),
    {.name = "Label16", .kind = kLabel, .page = 3, .place = {42, 256, 600, 18},
     .text = {texts::kFinishUnwrittenAdvice, -12, false, 0xECB9B4}},
    // The box and its caption centred on the window (its bounds end with
    // the caption).
    {.name = "RzCheckBox1", .kind = kCheckBox, .page = 3, .place = {286, 352, 114, 18},
     .skin = {"CHECKBOX", "CHECKBOX_CHECKED", 3}, .text = {texts::kAutoRunCaption, -13}},
    {.name = "QzButton5", .kind = kButton, .page = 3, .place = {207, 386, 270, 68},
     .skin = {"BUTTON_MAIN", nullptr, 3}, .text = {.caption = texts::kStartGameCaption, .font_height = -16, .bold = true, .outline = kAmberOutline, .outline_width = 2}, .action = kFinish},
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
