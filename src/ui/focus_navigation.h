// The keyboard focus among windowless controls and the order Tab walks: one
// focused control for the thread, as the system's focus is one window, and
// the stops of a window in reading order (by TabOrder first for Tab), which
// a screen reader's list of elements shares.
#pragma once

#include <windows.h>

#include <vector>

namespace zandor::ui {

class TControl;
class TWinControl;

// One stop of the keyboard and one element for a screen reader: a windowless
// control, or a child window of another kind (the folder box).
struct TFocusItem {
  TControl* control = nullptr;
  HWND window = nullptr;
  bool operator==(const TFocusItem&) const = default;
};

class TFocus {
 public:
  static TControl* Focused() { return focused_; }
  // Setting it gives the control's window the system's focus; null only
  // forgets the control.
  static void Set(TControl* control);
  // A window of ours gained or lost the system's focus: its focused
  // control's outline is drawn again.
  static void WindowFocusChanged(const TWinControl& window);
  // A window of ours is going: a control of it is no longer the focus.
  static void Forget(const TWinControl& window);

  // What is on screen inside window, in reading order (top to bottom, then
  // left to right; by TabOrder first when for_tab): the controls of every
  // visible window of ours in it, that one included, and its visible child
  // windows of other kinds. For Tab: only what can take the focus; for a
  // screen reader: every control with a role.
  static std::vector<TFocusItem> Items(const TWinControl& window, bool for_tab);

  // Moves the focus to the next stop of window (or the previous one), round
  // from the last to the first; a box of text gets its whole text selected,
  // as in a dialog, so typing replaces it.
  static void SelectNext(const TWinControl& window, bool forward);

 private:
  static TControl* focused_;
};

}  // namespace zandor::ui
