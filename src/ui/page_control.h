// A page control: a real tab control window whose pages are surfaces laid
// over its display area, one shown at a time. Its window procedure is a
// replaceable method (WindowProc), so a form can hook the control's messages
// and hand the rest on to the procedure it replaced.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/pixel_view.h"
#include "ui/dpi_child.h"
#include "ui/events.h"
#include "ui/surface.h"

namespace zandor::ui {

// One window message and its answer.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage& message)>;

class TPageControl : public TObject, public TDpiChild {
 public:
  TPageControl() = default;
  TPageControl(const TPageControl&) = delete;
  TPageControl& operator=(const TPageControl&) = delete;
  ~TPageControl() override;

  // Makes the tab control as a child of parent, with no tabs. The place is
  // the layout's, at 96 pixels per inch; the control is made at the scale of
  // its parent (a window of ours) and follows it (SetDpi).
  void CreateHandle(HWND parent, int left, int top, int width, int height);
  HWND Handle() const { return handle_; }
  // The page control behind a window handle, or null.
  static TPageControl* FromHandle(HWND window);

  // Places the control and its pages again for dpi pixels per inch.
  void SetDpi(int dpi) override;

  // Every message of the control passes through it; it starts as the tab
  // control's own procedure.
  TWndMethod WindowProc;

  // A new page at the end, laid over the display area and hidden.
  TSurface* AddPage();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TSurface* Page(int index) const { return pages_[index].get(); }

  // Shows that page and hides the others.
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index);

  // Measures the display area again through WindowProc and lays every page
  // over it; the area in the control's client coordinates. The area is
  // measured on the layout's 96-pixels-per-inch size (so what WindowProc
  // adds to it is in the layout's pixels too) and then scaled.
  void Realign();
  PixelRect DisplayRect() const { return display_; }

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void DefaultWindowProc(TMessage& message);

  HWND handle_ = nullptr;
  WNDPROC tab_procedure_ = nullptr;
  std::vector<std::unique_ptr<TSurface>> pages_;
  int active_ = -1;
  PixelRect design_{};
  int dpi_ = 96;
  PixelRect display_;
};

}  // namespace zandor::ui
