// A page: a child window of a form (or of another surface) with windowless
// controls of its own, painted through its own off-screen buffer.
#pragma once

#include "ui/win_control.h"

namespace zandor::ui {

class TSurface : public TWinControl {
 public:
  // Made by TWinControl::CreateSurface, which owns it.
  void CreateHandle(TWinControl& parent, int left, int top, int width, int height);
  // A page of a window that is not one of ours (a page control's).
  void CreateHandle(HWND parent, int left, int top, int width, int height);

  void Show();
  void Hide();
  bool Visible() const;
  void SetBounds(int left, int top, int width, int height);
};

}  // namespace zandor::ui
