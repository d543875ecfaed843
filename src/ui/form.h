// A form: one borderless top-level window that hosts windowless controls.
// Derived forms set their size and caption in their constructor, build their
// content in FormCreate, and override HandleMessage for what they handle.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win_control.h"

namespace zandor::ui {

// Which of the system's window buttons a form offers, a set of bi* flags. A
// borderless form draws none of them, but the system still honours them: the
// system menu (Alt+Space) and minimising, as the taskbar does on a click.
enum TBorderIcon : unsigned { biSystemMenu = 1 << 0, biMinimize = 1 << 1, biMaximize = 1 << 2 };
using TBorderIcons = unsigned;

class TForm : public TWinControl {
 public:
  TForm();

  // Creates the window, centred on the screen and not yet visible, then runs
  // FormCreate.
  void CreateHandle();

  void Show();
  void Hide();
  bool Visible() const;
  // Asks the window to close. Another form hides at once; the main form's
  // close is a request to end the message loop, and the window stays as it is
  // until control is back in the loop (work under way finishes in sight).
  void Close();

  // Set before the window is made.
  TBorderIcons BorderIcons = 0;
  // The window that owns this one (a question's wizard): the form is then
  // centred over it and has no taskbar button of its own.
  HWND Owner = nullptr;

  // Enter and Escape pressed in the form or one of its child windows, before
  // they reach the window with the focus; true when the form acted on it.
  // Called when no control of the form has the keyboard focus.
  virtual bool DialogKey(UINT key) {
    (void)key;
    return false;
  }

  // The keys of the keyboard interface, before they reach the window with the
  // focus: Tab and Shift+Tab move the focus through what is shown; Space and
  // Enter press the focused control; Enter without one, and Escape, go to
  // DialogKey. True when the key was used.
  bool HandleDialogKey(UINT key);
  // Moves the focus to the next (or previous) stop, round the end.
  void SelectNext(bool forward);

  // The size as laid out, at 96 pixels per inch; the window is that size at
  // its own pixels per inch (Dpi).
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizes the window and keeps it centred on the screen.
  void SetSize(int width, int height);

  // The pixels per inch of the monitor a window is on, as the system scales
  // for this process (96 where the system has no such notion).
  static int WindowDpi(HWND window);

  const std::string& Caption() const { return caption_; }  // code page 936
  void SetCaption(const std::string& caption);

 protected:
  virtual void FormCreate() {}
  // After the window moved to a screen of other pixels per inch and was
  // placed and laid out again at the new scale.
  virtual void DpiChanged() {}
  // The class name of the window, for finding it from outside.
  virtual const wchar_t* WindowClassName() const { return L"TForm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND last_focus_ = nullptr;
  int width_ = 320;
  int height_ = 240;
  std::string caption_;
};

}  // namespace zandor::ui
