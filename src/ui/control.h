// A windowless control: a rectangle of its parent window that paints itself
// on the parent's off-screen buffer and receives the mouse through the parent.
// The parent owns its controls and keeps them in creation order, which is
// also the painting order (later ones lie on top).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/pixel_view.h"
#include "ui/events.h"
#include "ui/graphics.h"

namespace zandor::win {
class DibBuffer;
}

namespace zandor::ui {

class TCanvas;
class TWinControl;

class TControl : public TObject {
 public:
  TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TWinControl* Parent() const { return parent_; }

  // The place on the parent in the window's pixels: the design place
  // (laid out for 96 pixels per inch) at the parent's scale.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelRect BoundsRect() const { return PixelRect{left_, top_, left_ + width_, top_ + height_}; }
  // The place as laid out, at 96 pixels per inch.
  PixelRect DesignBounds() const { return design_; }
  void SetBounds(int left, int top, int width, int height);

  // The pixels per inch the control is drawn at (its parent's), and a length
  // of the layout in those pixels.
  int Dpi() const;
  int Scaled(int design_length) const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::string& Caption() const { return caption_; }  // code page 936
  void SetCaption(const std::string& caption);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  int Tag = 0;

  // Keyboard: a control with TabStop takes the focus on Tab and Shift+Tab
  // while it is visible and enabled; Space and Enter then press it (Click).
  // Tab goes by TabOrder, then top to bottom and left to right.
  bool TabStop = false;
  int TabOrder = 0;
  // The control holds the keyboard focus: it is the focused control of its
  // window, and that window has the system's focus.
  bool Focused() const;
  // Gives the control the keyboard focus (false when it cannot take it).
  bool SetFocus();
  bool CanFocus() const;

  // What a screen reader is told about the control. The name is the caption
  // unless AccessibleName is set (code page 936); a role of 0 (an MSAA
  // ROLE_SYSTEM_* value) leaves the control out, as the pictures are.
  std::string AccessibleName;
  virtual long AccessibleRole() const { return 0; }
  // STATE_SYSTEM_* flags of the control's own (checked, pressed); the
  // framework adds focus and availability.
  virtual long AccessibleState() const { return 0; }
  // The value text (UTF-8), such as a progress bar's percentage.
  virtual std::string AccessibleValue() const { return {}; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Paint later, with the next paint of the parent.
  void Invalidate();
  // Paint now: the parent's buffer and the screen show the control's current
  // look before this returns.
  void Repaint();

  // The click notification, as the framework delivers it for a left release
  // over the control; fires OnClick.
  virtual void Click();

  // Paints the control alone into a buffer, its top-left corner at (x, y).
  void PaintTo(win::DibBuffer& buffer, int x, int y);

  // Whether the control's look follows the mouse coming and going (a button
  // lit under it): while such a control is under the mouse, its window asks
  // to be told when the mouse leaves it.
  virtual bool ShowsHover() const { return false; }

  // Whether its paint covers every pixel of its bounds with opaque colour:
  // what lies under it is then not drawn at all.
  virtual bool Opaque() const { return false; }

 protected:
  virtual void Paint(TCanvas& canvas);

  // Notifications from the parent's mouse routing; the base versions fire the
  // matching events.
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick();
  // After Enabled, Caption or Font changed; the base versions invalidate.
  virtual void EnabledChanged();
  virtual void TextChanged();
  virtual void FontChanged();
  // After the parent's pixels per inch changed and the place was scaled
  // again; the base invalidates.
  virtual void ScaleChanged();

  // Sets the bounds of a form description: the given ones, the current
  // values for the rest.
  void LoadBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width, std::optional<int> height);

 private:
  friend class TWinControl;
  friend class MouseRouter;
  friend class TPresenter;

  // Scales the design place to the parent's pixels per inch.
  void PlaceAtScale();

  TWinControl* parent_ = nullptr;
  PixelRect design_{};
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  TFont font_;
};

// Sets a property of a form description when the description gives it.
template <typename T, typename Setter>
void LoadProperty(const std::optional<T>& value, Setter set) {
  if (value) set(*value);
}

}  // namespace zandor::ui
