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
  // A box to be skinned (SetSkin) is made without the system's border.
  void CreateHandle(HWND parent, int left, int top, int width, int height, bool bordered = true);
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

  // The box drawn in the page's skin instead of the system's white box: its
  // ground, text and a rim one layout pixel wide, the text centred in the
  // box's height and kept clear of the rim, at every scale.
  struct Skin {
    TColor ground;
    TColor text;
    TColor rim;
  };
  void SetSkin(const Skin& skin);
  bool Skinned() const { return skinned_; }
  // For the WM_CTLCOLOREDIT its parent receives: sets the colours on dc and
  // gives the ground's brush.
  HBRUSH Colour(HDC dc) const;
  // The room the rim and the centring take from each side, in the window's
  // pixels (left, top, right, bottom).
  RECT Insets() const;

  // After the text changed, by the player or by SetText.
  TNotifyEvent OnChange;
  // Places the box and sizes its font again for dpi pixels per inch.
  void SetDpi(int dpi) override;

 private:
  void ApplyFont();
  static LRESULT CALLBACK SkinProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                   DWORD_PTR self);
  void PaintFrame() const;
  RECT Insets(int height) const;

  HWND handle_ = nullptr;
  PixelRect design_{};
  int dpi_ = 96;
  TFont font_description_;
  bool has_font_ = false;
  win::UniqueGdiObject font_;
  int line_height_ = 0;  // of the font at the box's scale
  bool skinned_ = false;
  Skin skin_{};
  win::UniqueGdiObject ground_brush_;
};

}  // namespace zandor::ui
