// What a window of ours shows: its controls painted into an off-screen
// 32-bit buffer, background first, and the buffer copied to the screen, one
// copy per paint, so nothing flickers. A paint message, a repaint asked for
// now, and an animation's scattered tiles all come this way.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "core/pixel_view.h"
#include "win/dib_buffer.h"

namespace zandor::ui {

class TWinControl;

class TPresenter {
 public:
  explicit TPresenter(TWinControl& host) : host_(host) {}
  TPresenter(const TPresenter&) = delete;
  TPresenter& operator=(const TPresenter&) = delete;

  // Paints now, buffer and screen; a hidden window is only marked for the
  // paint it gets when it is shown.
  void RepaintRect(const PixelRect& rect);
  // Many small areas painted now and put on the screen in one copy.
  void RepaintRects(const std::vector<PixelRect>& rects);
  // WM_PAINT.
  void OnPaint();

  // The off-screen picture of the client area as last painted (null before
  // the first paint).
  const win::DibBuffer* BackBuffer() const { return buffer_.get(); }

 private:
  // Paints the area of the client into the buffer; returns the area painted
  // (all of it when the buffer was just made).
  PixelRect Render(const PixelRect& area);
  void Present(HDC dc, const PixelRect& area) const;
  // The area of the buffer to the screen now, through the window's own DC.
  void PresentNow(const PixelRect& area) const;

  TWinControl& host_;
  std::unique_ptr<win::DibBuffer> buffer_;
};

}  // namespace zandor::ui
