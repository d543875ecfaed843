// A window that hosts windowless controls: it owns them, paints them through
// an off-screen 32-bit buffer (the screen gets one copy per paint, so nothing
// flickers), and routes the mouse to them. Forms and page surfaces are both
// kinds of it.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/pixel_view.h"
#include "ui/control.h"
#include "ui/events.h"
#include "ui/graphics.h"
#include "win/dib_buffer.h"

namespace zandor::ui {

class MouseRouter;
class TAccessible;
class TCanvas;
class TSurface;

// One stop of the keyboard and one element for a screen reader: a windowless
// control, or a child window of another kind (the folder box).
struct TFocusItem {
  TControl* control = nullptr;
  HWND window = nullptr;
  bool operator==(const TFocusItem&) const = default;
};

class TWinControl : public TObject {
 public:
  TWinControl();
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;
  ~TWinControl() override;

  HWND Handle() const { return handle_; }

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
  const win::DibBuffer* BackBuffer() const { return buffer_.get(); }

  // Where the mouse routing stands: the control under the cursor and the one
  // holding the capture.
  TControl* MouseControl() const;
  TControl* CaptureControl() const;

  // The window of ours behind a handle, or null.
  static TWinControl* FromHandle(HWND window);

  // The keyboard focus among windowless controls: one for the thread, as the
  // system's focus is. Setting it gives the control's window the system's
  // focus; null only forgets the control.
  static TControl* FocusedControl() { return focused_control_; }
  // Posted to a window of ours to press one of its controls (lparam) from the
  // message loop: a screen reader's default action.
  static UINT PressMessage();
  static void SetFocusedControl(TControl* control);

  // What is on screen inside this window, in reading order (top to bottom,
  // then left to right; by TabOrder first when for_tab): the controls of
  // every visible window of ours in it, this one included, and its visible
  // child windows of other kinds. For Tab: only what can take the focus; for
  // a screen reader: every control with a role.
  std::vector<TFocusItem> Items(bool for_tab) const;

 protected:
  static void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Creates the window; the instance receives its messages from WM_NCCREATE on.
  void CreateWindowHandle(DWORD ex_style, const wchar_t* class_name, const std::wstring& caption, DWORD style, int x,
                          int y, int width, int height, HWND parent);

  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Paints what lies behind the controls; the base fills Color.
  virtual void PaintBackground(TCanvas& canvas, int width, int height);

 private:
  void Insert(std::unique_ptr<TControl> control);
  // Paints the area of the client into the buffer; returns the area painted
  // (all of it when the buffer was just made).
  PixelRect Render(const PixelRect& area);
  void Present(HDC dc, const PixelRect& area) const;
  // The area of the buffer to the screen now, through the window's own DC.
  void PresentNow(const PixelRect& area) const;
  void OnPaint();
  LRESULT GetObject(WPARAM wparam, LPARAM lparam);
  bool HandleMouse(UINT message, WPARAM wparam, LPARAM lparam);
  // Asks the system to tell the window when the mouse leaves it, or stops
  // asking, as the control under the mouse needs.
  void TrackLeave();

  HWND handle_ = nullptr;
  std::vector<std::unique_ptr<TControl>> owned_;
  std::vector<TControl*> controls_;
  struct Child {
    std::unique_ptr<TSurface> surface;
    PixelRect design;
  };
  std::vector<Child> children_;
  std::unique_ptr<win::DibBuffer> buffer_;
  std::unique_ptr<MouseRouter> mouse_;
  TColor color_ = clBtnFace;
  int dpi_ = 96;
  bool tracking_leave_ = false;        // the system tells us when the mouse leaves
  TAccessible* accessible_ = nullptr;  // one reference held while the window lives

  static TControl* focused_control_;
};

}  // namespace zandor::ui
