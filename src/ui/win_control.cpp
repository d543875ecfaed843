#include "ui/win_control.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <vector>

#include "ui/accessible.h"
#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/edit_box.h"
#include "ui/mouse_router.h"
#include "ui/page_control.h"
#include "ui/scale.h"
#include "ui/surface.h"
#include "ui/ui_lock.h"
#include "win/error.h"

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

constexpr wchar_t kInstanceProperty[] = L"zandor.TWinControl";

}  // namespace

TControl* TWinControl::focused_control_ = nullptr;

TWinControl::TWinControl() : mouse_(std::make_unique<MouseRouter>(*this)) {}

TWinControl::~TWinControl() {
  if (focused_control_ != nullptr && focused_control_->parent_ == this) focused_control_ = nullptr;
  if (accessible_ != nullptr) {
    // A screen reader may hold the object longer: it answers no more.
    accessible_->Disconnect();
    accessible_->Release();
  }
  if (handle_ != nullptr) {
    ::RemovePropW(handle_, kInstanceProperty);
    // The window's last messages go to the default procedure: this object is
    // already half gone.
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    ::DestroyWindow(handle_);
  }
}

void TWinControl::RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  // A device context of its own per window: the screen copies (an
  // animation's, 15 a second) find it as they left it, with no state to set
  // up again each time. Only the back buffer's copies are drawn to it.
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.lpszClassName = name;
  if (!::RegisterClassExW(&wc)) win::ThrowLastError("RegisterClassEx");
}

void TWinControl::CreateWindowHandle(DWORD ex_style, const wchar_t* class_name, const std::wstring& caption,
                                     DWORD style, int x, int y, int width, int height, HWND parent) {
  RegisterWindowClass(class_name, &TWinControl::StaticWindowProc);
  HWND window = ::CreateWindowExW(ex_style, class_name, caption.c_str(), style, x, y, width, height, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), static_cast<TWinControl*>(this));
  if (window == nullptr) win::ThrowLastError("CreateWindowEx");
}

LRESULT CALLBACK TWinControl::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A message sent from another thread comes while the loop waits, without
  // the UI lock.
  UiLock::Hold hold;
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    ::SetPropW(window, kInstanceProperty, created);
  }
  auto* control = reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  // No exception may cross the system's frames: the application reports it.
  try {
    return control->HandleMessage(message, wparam, lparam);
  } catch (...) {
    HandleCallbackException();
  }
  return 0;
}

UINT TWinControl::PressMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"zandor.press");
  return message;
}

LRESULT TWinControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (HandleMouse(message, wparam, lparam)) return 0;
  if (message == PressMessage()) {
    // Only a control of this window that can still be pressed.
    for (TControl* c : controls_)
      if (reinterpret_cast<LPARAM>(c) == lparam && c->Visible() && c->Enabled()) c->Click();
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (focused_control_ != nullptr && focused_control_->parent_ == this) focused_control_->Invalidate();
      return 0;
    case WM_GETOBJECT:
      return GetObject(wparam, lparam);
    case WM_NCDESTROY: {
      HWND window = handle_;
      ::RemovePropW(window, kInstanceProperty);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      return ::DefWindowProcW(handle_, message, wparam, lparam);
  }
}

void TWinControl::TrackLeave() {
  // Only while it matters: a control that shows the hover is under the
  // mouse, or a control holds the capture. Under Wine the system finds out
  // by polling the mouse four times a second while it rests on the window.
  const TControl* hover = mouse_->Hover();
  const bool wanted = mouse_->Capture() != nullptr || (hover != nullptr && hover->ShowsHover());
  if (wanted == tracking_leave_) return;
  TRACKMOUSEEVENT track{sizeof track, static_cast<DWORD>(wanted ? TME_LEAVE : TME_LEAVE | TME_CANCEL), handle_, 0};
  if (::TrackMouseEvent(&track)) tracking_leave_ = wanted;
}

bool TWinControl::HandleMouse(UINT message, WPARAM wparam, LPARAM lparam) {
  const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_MOUSEMOVE:
      mouse_->Move(at, wparam);
      if (handle_ != nullptr) TrackLeave();
      return true;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      mouse_->Leave();
      return true;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != handle_) mouse_->CaptureLost();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      mouse_->ButtonDown(mbLeft, at, wparam, message == WM_LBUTTONDBLCLK);
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      mouse_->ButtonDown(mbRight, at, wparam, message == WM_RBUTTONDBLCLK);
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      mouse_->ButtonDown(mbMiddle, at, wparam, message == WM_MBUTTONDBLCLK);
      return true;
    case WM_LBUTTONUP:
      mouse_->ButtonUp(mbLeft, at, wparam);
      return true;
    case WM_RBUTTONUP:
      mouse_->ButtonUp(mbRight, at, wparam);
      return true;
    case WM_MBUTTONUP:
      mouse_->ButtonUp(mbMiddle, at, wparam);
      return true;
    default:
      return false;
  }
}

TControl* TWinControl::MouseControl() const { return mouse_->Hover(); }
TControl* TWinControl::CaptureControl() const { return mouse_->Capture(); }

void TWinControl::Insert(std::unique_ptr<TControl> control) {
  control->parent_ = this;
  control->PlaceAtScale();
  controls_.push_back(control.get());
  owned_.push_back(std::move(control));
  controls_.back()->Invalidate();
}

TControl* TWinControl::ControlAt(POINT at, bool allow_disabled) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!c->Enabled() && !allow_disabled)) continue;
    if (at.x >= c->Left() && at.x < c->Left() + c->Width() && at.y >= c->Top() && at.y < c->Top() + c->Height())
      return c;
  }
  return nullptr;
}

TSurface* TWinControl::CreateSurface(int left, int top, int width, int height) {
  auto surface = std::make_unique<TSurface>();
  TSurface* raw = surface.get();
  const PixelRect design{left, top, left + width, top + height};
  children_.push_back(Child{std::move(surface), design});
  const PixelRect r = ScaleRect(design, dpi_);
  raw->SetDpi(dpi_);
  raw->CreateHandle(*this, r.left, r.top, r.right - r.left, r.bottom - r.top);
  return raw;
}

void TWinControl::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  for (TControl* control : controls_) {
    control->PlaceAtScale();
    control->ScaleChanged();
  }
  for (const Child& child : children_) {
    child.surface->SetDpi(dpi);
    const PixelRect r = ScaleRect(child.design, dpi);
    child.surface->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // Child windows of other kinds that follow the scale: the folder box, the
  // page control (and its pages).
  if (handle_ != nullptr) {
    for (HWND child = ::GetWindow(handle_, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (TEdit* edit = TEdit::FromHandle(child)) edit->SetDpi(dpi);
      if (TPageControl* pages = TPageControl::FromHandle(child)) pages->SetDpi(dpi);
    }
  }
  Invalidate();
}

void TWinControl::SetColor(TColor colour) {
  if (colour == color_) return;
  color_ = colour;
  Invalidate();
}

void TWinControl::Invalidate() {
  if (handle_ != nullptr) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::InvalidateRect(const PixelRect& rect) {
  if (handle_ == nullptr) return;
  const RECT r = ToRect(rect);
  ::InvalidateRect(handle_, &r, FALSE);
}

void TWinControl::Repaint() {
  RECT client{};
  if (handle_ != nullptr && ::GetClientRect(handle_, &client)) RepaintRect(ToPixelRect(client));
}

void TWinControl::RepaintRect(const PixelRect& rect) {
  if (handle_ == nullptr) return;
  // A hidden window (a page not shown yet) is painted when it is shown: it
  // makes no back buffer before.
  if (!::IsWindowVisible(handle_)) {
    InvalidateRect(rect);
    return;
  }
  const PixelRect painted = Render(rect);
  if (painted.Empty()) return;
  PresentNow(painted);
  const RECT done = ToRect(painted);
  ::ValidateRect(handle_, &done);  // the screen is current there: no second paint
}

void TWinControl::RepaintRects(const std::vector<PixelRect>& rects) {
  if (handle_ == nullptr || !::IsWindowVisible(handle_)) return;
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

void TWinControl::PresentNow(const PixelRect& area) const {
  HDC dc = ::GetDC(handle_);
  if (dc == nullptr) return;  // the screen keeps its old picture until the next paint
  Present(dc, area);
  // Wine hands a window's drawing to the X server when a drawing call ends
  // more than 50 ms after the first one not handed over yet, or when the UI
  // thread next waits for a message; GdiFlush does nothing there. Copying
  // one pixel again (the same value) starts that batch now, so the next
  // copy, a frame later, goes to the screen at once instead of with the
  // frame after it, while the UI thread sleeps. On Windows it is one more
  // pixel copied.
  ::BitBlt(dc, area.left, area.top, 1, 1, buffer_->dc(), area.left, area.top, SRCCOPY);
  ::ReleaseDC(handle_, dc);
}

void TWinControl::OnPaint() {
  PaintScope paint(handle_);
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

PixelRect TWinControl::Render(const PixelRect& area) {
  RECT client{};
  if (!::GetClientRect(handle_, &client) || client.right <= 0 || client.bottom <= 0) return PixelRect{};
  PixelRect todo = Intersect(area, ToPixelRect(client));
  if (!buffer_ || buffer_->width() != client.right || buffer_->height() != client.bottom) {
    buffer_ = std::make_unique<win::DibBuffer>(client.right, client.bottom);
    todo = ToPixelRect(client);
  }
  if (todo.Empty()) return todo;
  // An opaque control that covers the whole area hides the background and
  // every control under it: the paint starts with it.
  const auto covering = std::find_if(controls_.rbegin(), controls_.rend(), [&](const TControl* c) {
    return c->Visible() && c->Opaque() && Intersect(c->BoundsRect(), todo) == todo;
  });
  auto first = controls_.begin();
  if (covering != controls_.rend()) {
    first = std::prev(covering.base());
  } else {
    TCanvas canvas(*buffer_, ToPixelRect(client), todo, dpi_);
    PaintBackground(canvas, client.right, client.bottom);
  }
  for (auto c = first; c != controls_.end(); ++c) {
    TControl* control = *c;
    if (!control->Visible() || Intersect(control->BoundsRect(), todo).Empty()) continue;
    TCanvas canvas(*buffer_, control->BoundsRect(), todo, dpi_);
    control->Paint(canvas);
    if (control->Focused()) canvas.FocusOutline(RECT{0, 0, control->Width(), control->Height()});
  }
  return todo;
}

TWinControl* TWinControl::FromHandle(HWND window) {
  return window == nullptr ? nullptr : static_cast<TWinControl*>(::GetPropW(window, kInstanceProperty));
}

void TWinControl::SetFocusedControl(TControl* control) {
  TControl* old = focused_control_;
  focused_control_ = control;
  if (old != nullptr && old != control) old->Invalidate();
  if (control == nullptr) return;
  HWND host = control->Parent()->Handle();
  if (::GetFocus() != host) ::SetFocus(host);  // its WM_SETFOCUS paints the outline
  control->Invalidate();
}

namespace {

struct FoundItem {
  TFocusItem item;
  int order;
  POINT at;
};

struct ItemWalk {
  std::function<void(const TWinControl&)> add_controls;
  std::vector<FoundItem>* found;
  bool for_tab;
};

BOOL CALLBACK VisitChild(HWND window, LPARAM data) {
  auto& walk = *reinterpret_cast<ItemWalk*>(data);
  if (TWinControl* ours = TWinControl::FromHandle(window)) {
    walk.add_controls(*ours);
  } else if (::IsWindowVisible(window) && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) != 0 &&
             (!walk.for_tab || ::IsWindowEnabled(window))) {
    RECT r{};
    ::GetWindowRect(window, &r);
    walk.found->push_back(FoundItem{TFocusItem{nullptr, window}, 0, POINT{r.left, r.top}});
  }
  return TRUE;
}

}  // namespace

std::vector<TFocusItem> TWinControl::Items(bool for_tab) const {
  std::vector<FoundItem> found;
  ItemWalk walk{[&found, for_tab](const TWinControl& host) {
                  if (host.Handle() == nullptr || !::IsWindowVisible(host.Handle())) return;
                  for (TControl* c : host.Controls()) {
                    if (for_tab ? !c->CanFocus() : (!c->Visible() || c->AccessibleRole() == 0)) continue;
                    POINT at{c->Left(), c->Top()};
                    ::MapWindowPoints(host.Handle(), HWND_DESKTOP, &at, 1);
                    found.push_back(FoundItem{TFocusItem{c, nullptr}, c->TabOrder, at});
                  }
                },
                &found, for_tab};
  walk.add_controls(*this);
  if (handle_ != nullptr) ::EnumChildWindows(handle_, &VisitChild, reinterpret_cast<LPARAM>(&walk));
  std::stable_sort(found.begin(), found.end(), [for_tab](const FoundItem& a, const FoundItem& b) {
    if (for_tab && a.order != b.order) return a.order < b.order;
    if (a.at.y != b.at.y) return a.at.y < b.at.y;
    return a.at.x < b.at.x;
  });
  std::vector<TFocusItem> items;
  items.reserve(found.size());
  for (const FoundItem& f : found) items.push_back(f.item);
  return items;
}

LRESULT TWinControl::GetObject(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT))
    return ::DefWindowProcW(handle_, WM_GETOBJECT, wparam, lparam);
  if (accessible_ == nullptr) accessible_ = new TAccessible(*this);
  return ::LresultFromObject(IID_IAccessible, wparam, accessible_);
}

void TWinControl::PaintBackground(TCanvas& canvas, int width, int height) {
  canvas.FillRect(RECT{0, 0, width, height}, color_);
}

void TWinControl::Present(HDC dc, const PixelRect& area) const {
  // A copy that fails leaves the old picture on the screen until the next
  // paint; there is nothing better to do about it here.
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer_->dc(), area.left, area.top,
           SRCCOPY);
}

}  // namespace zandor::ui
