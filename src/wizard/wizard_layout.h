// The wizard's controls as data: each control's name, page, place, pictures,
// caption and what it does, in the order the form makes them (the order they
// lie over each other in). The form builds every control from this table in
// one factory (TMain_Frm::CreateControl) and decodes each control's
// pictures from it.
#pragma once

#include <span>
#include <string_view>

namespace zandor::ui {

enum class WizardControlKind {
  kAnimation,    // TAnimatedImage: the start page's animated background
  kPicture,      // TImage, sized by its picture
  kButton,       // TQzButton
  kCheckBox,     // TQzCheckBox
  kLabel,        // TLabel, sized by its text
  kProgressBar,  // TProgressBar
  kEdit,         // TEdit, a window of its own on the page
};

// What a control does when it is used; the form maps each to its handler.
enum class WizardAction {
  kNone,
  kDragWindow,            // a drag on it moves the window (mouse move)
  kInstallOrCustomStart,  // one-click install, or in the custom layout the checked custom start
  kToggleCustom,          // the custom layout and back
  kBrowse,                // the folder picker
  kFinish,                // the finish action: autorun choice, start the client, close
  kCancel,                // stop a running install and close
  kClose,                 // close the window
};

// A place in a page's coordinates at 96 pixels per inch.
struct WizardPlace {
  int left, top, width, height;
};

// The skin's pictures of a control (RCDATA names; the _2X art beside them is
// found by name): a button's strip, a picture's or animation's art, the check
// box's unchecked box and a progress bar's track; `second` is the checked box
// and the bar's fill. Null: none. `page` is the page whose first showing
// decodes them: 0 for all that the start page decodes before the window is
// first seen.
struct WizardSkin {
  const char* picture = nullptr;
  const char* second = nullptr;
  int page = 0;
};

inline constexpr unsigned kNoOutline = 0xFFFFFFFF;
// The rings of the captions: deep brown on the main action's amber, deep
// indigo on the glass of the other buttons.
inline constexpr unsigned kAmberOutline = 0x00266E;  // RGB 110, 38, 0
inline constexpr unsigned kGlassOutline = 0x461218;  // RGB 24, 18, 70

// A caption (code page 936; centred on a button) in the font height given,
// or none; white unless a colour (0xBBGGRR) is given.
struct WizardText {
  const char* caption = nullptr;
  int font_height = 0;
  bool bold = false;
  unsigned colour = 0xFFFFFF;
  // A label given a size: its line from the left rather than centred.
  bool left = false;
  // A button's caption over a ring of this colour (0xBBGGRR), so it keeps
  // 3:1 against its face; kNoOutline: none.
  unsigned outline = kNoOutline;
  int outline_width = 1;
  // A label given a size: its line against its right edge (a figure that
  // changes as it is read keeps its end in place).
  bool right_aligned = false;
};

struct WizardControl {
  const char* name;  // the component's name in the form
  WizardControlKind kind;
  int page;  // index of the page it lies on
  // A label's size is its text's when its width and height are 0; a label
  // given a size centres its one line in it, a path losing its middle to an
  // ellipsis.
  WizardPlace place;
  WizardSkin skin = {};
  WizardText text = {};
  // What a screen reader calls a control without a caption (code page 936).
  const char* accessible_name = nullptr;
  int tab_order = 0;  // Tab goes by it first, then by place
  WizardAction action = WizardAction::kNone;
};

// The window's client area at 96 pixels per inch, which every page covers.
inline constexpr int kWizardWidth = 680;
inline constexpr int kWizardHeight = 480;

std::span<const WizardControl> WizardLayout();

// The table's row of the control `name`; null for a name it has not.
const WizardControl* FindWizardControl(std::string_view name);

}  // namespace zandor::ui
