// A window that hosts windowless controls: it owns them and its page
// surfaces and places them at its scale. The jobs around them have their own
// homes: the window procedure (ui/window_thunk.h), the painting and the copy
// to the screen (ui/presenter.h), the mouse (ui/mouse_router.h), the focus
// and Tab order (ui/focus_navigation.h), the screen reader's object
// (ui/accessible_owner.h), and the scale of child windows of other kinds
// (ui/dpi_child.h). Forms and page surfaces are both kinds of it.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/pixel_view.h"
#include "ui/control.h"
#include "ui/events.h"
#include "ui/focus_navigation.h"
#include "ui/graphics.h"
#include "ui/window_thunk.h"
#include "win/dib_buffer.h"

namespace zandor::ui {

class MouseRouter;
class TAccessibleOwner;
class TCanvas;
class TPresenter;
class TSurface;

class TWinControl : public TObject, public TWindowThunk {
 public:
  TWinControl();
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;
  ~TWinControl() override;

  // The pixels per inch the window is drawn at: 96 until it is told
  // otherwise. Changing it places every control again at the new scale,
  // tells each (ScaleChanged) and repaints; the window's own place and size
  // are its owner's to set.
  int Dpi() const { return dpi_; }
  void SetDpi(int dpi);

  // Makes a control of this window; the window owns it. Controls are painted
  // in the order they were made, so a later one lies over an earlier one.
  template <typename T, typename... Args>
  T* CreateControl(Args&&... args) {
    auto control = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = control.get();
    Insert(std::move(control));
    return raw;
  }
  const std::vector<TControl*>& Controls() const { return controls_; }
  // The topmost visible control at a point of the client area; disabled ones
  // only when allowed.
  TControl* ControlAt(POINT at, bool allow_disabled) const;

  // A child window of this one, with controls of its own (a page); its place
  // is the layout's, scaled as the controls' are.
  TSurface* CreateSurface(int left, int top, int width, int height);

  // The background behind the controls.
  TColor Color() const { return color_; }
  void SetColor(TColor colour);

  void Invalidate();
  void InvalidateRect(const PixelRect& rect);
  // Paints now, buffer and screen; a hidden window is only marked for the
  // paint it gets when it is shown.
  void Repaint();
  void RepaintRect(const PixelRect& rect);
  // Many small areas (an animation's changed tiles) painted now and put on
  // the screen in one copy, without asking the system for a paint: no
  // invalidation, paint message or update region goes back and forth.
  void RepaintRects(const std::vector<PixelRect>& rects);

  // The off-screen picture of the client area as last painted (null before
  // the first paint).
  const win::DibBuffer* BackBuffer() const;

  // Where the mouse routing stands: the control under the cursor and the one
  // holding the capture.
  TControl* MouseControl() const;
  TControl* CaptureControl() const;

  // The window of ours behind a handle, or null.
  static TWinControl* FromHandle(HWND window);

  // The keyboard focus among windowless controls (TFocus).
  static TControl* FocusedControl() { return TFocus::Focused(); }
  static void SetFocusedControl(TControl* control) { TFocus::Set(control); }
  // Posted to a window of ours to press one of its controls (lparam) from the
  // message loop: a screen reader's default action.
  static UINT PressMessage();

  // What is on screen inside this window, in reading order (TFocus::Items).
  std::vector<TFocusItem> Items(bool for_tab) const { return TFocus::Items(*this, for_tab); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  // Paints what lies behind the controls; the base fills Color.
  virtual void PaintBackground(TCanvas& canvas, int width, int height);

 private:
  friend class TPresenter;
  void Insert(std::unique_ptr<TControl> control);

  std::vector<std::unique_ptr<TControl>> owned_;
  std::vector<TControl*> controls_;
  struct Child {
    std::unique_ptr<TSurface> surface;
    PixelRect design;
  };
  std::vector<Child> children_;
  std::unique_ptr<TPresenter> presenter_;
  std::unique_ptr<MouseRouter> mouse_;
  std::unique_ptr<TAccessibleOwner> accessible_;
  TColor color_ = clBtnFace;
  int dpi_ = 96;
};

}  // namespace zandor::ui
