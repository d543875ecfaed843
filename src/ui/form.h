// A form: one borderless top-level window that hosts windowless controls.
// Derived forms set their size and caption in their constructor, build their
// content in FormCreate, and override HandleMessage for what they handle.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win_control.h"

namespace zandor::ui {

class TForm : public TWinControl {
 public:
  TForm();

  // Creates the window, centred on the screen and not yet visible, then runs
  // FormCreate.
  void CreateHandle();

  void Show();
  void Hide();
  bool Visible() const;
  // Asks the window to close; the main form's closing ends the message loop.
  void Close();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizes the window and keeps it centred on the screen.
  void SetSize(int width, int height);

  const std::string& Caption() const { return caption_; }  // code page 936
  void SetCaption(const std::string& caption);

 protected:
  virtual void FormCreate() {}
  // The class name of the window, for finding it from outside.
  virtual const wchar_t* WindowClassName() const { return L"TForm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  int width_ = 320;
  int height_ = 240;
  std::string caption_;
};

}  // namespace zandor::ui
