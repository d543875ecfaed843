// A one-line text box: a real Win32 EDIT window, child of a page, whose text
// is UTF-8 (the text model) on our side and UTF-16 in the window.
#pragma once

#include <windows.h>

#include <string>

#include "core/pixel_view.h"
#include "ui/dpi_child.h"
#include "ui/events.h"
#include "ui/graphics.h"
#include "win/unique.h"

namespace zandor::ui {

class TEdit : public TObject, public TDpiChild {
 public:
  TEdit() = default;
  TEdit(const TEdit&) = delete;
  TEdit& operator=(const TEdit&) = delete;
  ~TEdit() override;

  // The place is the layout's, at 96 pixels per inch; the box is made at the
  // scale of its parent (a window of ours) and follows it (SetDpi).
  void CreateHandle(HWND parent, int left, int top, int width, int height);
  HWND Handle() const { return handle_; }
  // The box behind a window handle, or null.
  static TEdit* FromHandle(HWND window);

  // What a screen reader calls the box (code page 936).
  std::string AccessibleName;

  std::string Text() const;  // UTF-8
  void SetText(const std::string& text);

  bool Visible() const;
  void SetVisible(bool visible);
  void SetFont(const TFont& font);
  // Places the box and sizes its font again for dpi pixels per inch.
  void SetDpi(int dpi) override;

 private:
  void ApplyFont();

  HWND handle_ = nullptr;
  PixelRect design_{};
  int dpi_ = 96;
  TFont font_description_;
  bool has_font_ = false;
  win::UniqueGdiObject font_;
};

}  // namespace zandor::ui
