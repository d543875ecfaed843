#include "ui/presenter.h"

#include <algorithm>
#include <iterator>

#include "ui/canvas.h"
#include "ui/control.h"
#include "ui/win_control.h"
#include "win/unique.h"

namespace zandor::ui {

namespace {

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
PixelRect ToPixelRect(const RECT& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

// BeginPaint and its EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc_ = ::BeginPaint(window, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { ::EndPaint(window_, &ps_); }
  HDC dc() const { return dc_; }
  const RECT& area() const { return ps_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

}  // namespace

void TPresenter::RepaintRect(const PixelRect& rect) {
  HWND window = host_.Handle();
  if (window == nullptr) return;
  // A hidden window (a page not shown yet) is painted when it is shown: it
  // makes no back buffer before.
  if (!::IsWindowVisible(window)) {
    host_.InvalidateRect(rect);
    return;
  }
  const PixelRect painted = Render(rect);
  if (painted.Empty()) return;
  PresentNow(painted);
  const RECT done = ToRect(painted);
  ::ValidateRect(window, &done);  // the screen is current there: no second paint
}

void TPresenter::RepaintRects(const std::vector<PixelRect>& rects) {
  if (host_.Handle() == nullptr || !::IsWindowVisible(host_.Handle())) return;
  // The buffer's lines for all the areas are asked for at once, before any
  // is drawn.
  if (buffer_) {
    const PixelView& pixels = buffer_->Pixels();
    for (const PixelRect& rect : rects) PrefetchPixels(pixels, rect);
  }
  PixelRect painted{};
  for (const PixelRect& rect : rects) {
    const PixelRect done = Render(rect);
    if (done.Empty()) continue;
    painted = painted.Empty() ? done
                              : PixelRect{std::min(painted.left, done.left), std::min(painted.top, done.top),
                                          std::max(painted.right, done.right), std::max(painted.bottom, done.bottom)};
  }
  // The buffer between the areas holds what the screen already shows, so
  // their bounding box goes to the screen in one copy.
  if (!painted.Empty()) PresentNow(painted);
}

void TPresenter::PresentNow(const PixelRect& area) const {
  const win::UniqueWindowDc dc(host_.Handle());
  if (!dc) return;  // the screen keeps its old picture until the next paint
  Present(dc.get(), area);
  // Wine hands a window's drawing to the X server when a drawing call ends
  // more than 50 ms after the first one not handed over yet, or when the UI
  // thread next waits for a message; GdiFlush does nothing there. Copying
  // one pixel again (the same value) starts that batch now, so the next
  // copy, a frame later, goes to the screen at once instead of with the
  // frame after it, while the UI thread sleeps. On Windows it is one more
  // pixel copied.
  ::BitBlt(dc.get(), area.left, area.top, 1, 1, buffer_->dc(), area.left, area.top, SRCCOPY);
}

void TPresenter::OnPaint() {
  PaintScope paint(host_.Handle());
  if (paint.dc() == nullptr) return;
  // Nothing of the window can be seen (its children cover it, as the page
  // control covers the form): no back buffer is made and nothing rendered.
  RECT visible{};
  if (::GetClipBox(paint.dc(), &visible) == NULLREGION) return;
  // The update region's bounding box: the animation's scattered tiles do not
  // come this way (RepaintRects), so a paint is an exposure or a few
  // controls' areas.
  const PixelRect whole = ToPixelRect(paint.area());
  Render(whole);
  // One copy to the screen, clipped to the update region by the paint's
  // device context.
  if (!buffer_) return;  // an empty client area: nothing was rendered
  const PixelRect shown = Intersect(whole, PixelRect{0, 0, buffer_->width(), buffer_->height()});
  if (!shown.Empty()) Present(paint.dc(), shown);
}

PixelRect TPresenter::Render(const PixelRect& area) {
  RECT client{};
  if (!::GetClientRect(host_.Handle(), &client) || client.right <= 0 || client.bottom <= 0) return PixelRect{};
  PixelRect todo = Intersect(area, ToPixelRect(client));
  if (!buffer_ || buffer_->width() != client.right || buffer_->height() != client.bottom) {
    buffer_ = std::make_unique<win::DibBuffer>(client.right, client.bottom);
    todo = ToPixelRect(client);
  }
  if (todo.Empty()) return todo;
  const std::vector<TControl*>& controls = host_.Controls();
  const int dpi = host_.Dpi();
  // An opaque control that covers the whole area hides the background and
  // every control under it: the paint starts with it.
  const auto covering = std::find_if(controls.rbegin(), controls.rend(), [&](const TControl* c) {
    return c->Visible() && c->Opaque() && Intersect(c->BoundsRect(), todo) == todo;
  });
  auto first = controls.begin();
  if (covering != controls.rend()) {
    first = std::prev(covering.base());
  } else {
    TCanvas canvas(*buffer_, ToPixelRect(client), todo, dpi);
    host_.PaintBackground(canvas, client.right, client.bottom);
  }
  for (auto c = first; c != controls.end(); ++c) {
    TControl* control = *c;
    if (!control->Visible() || Intersect(control->BoundsRect(), todo).Empty()) continue;
    TCanvas canvas(*buffer_, control->BoundsRect(), todo, dpi);
    control->Paint(canvas);
    if (control->Focused()) canvas.FocusOutline(RECT{0, 0, control->Width(), control->Height()});
  }
  return todo;
}

void TPresenter::Present(HDC dc, const PixelRect& area) const {
  // A copy that fails leaves the old picture on the screen until the next
  // paint; there is nothing better to do about it here.
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer_->dc(), area.left, area.top,
           SRCCOPY);
}

}  // namespace zandor::ui
