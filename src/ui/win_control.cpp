#include "ui/win_control.h"

#include <windowsx.h>

#include <exception>

#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/mouse_router.h"
#include "ui/surface.h"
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

}  // namespace

TWinControl::TWinControl() : mouse_(std::make_unique<MouseRouter>(*this)) {}

TWinControl::~TWinControl() {
  if (handle_ != nullptr) {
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
  wc.style = CS_DBLCLKS;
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
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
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

LRESULT TWinControl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (HandleMouse(message, wparam, lparam)) return 0;
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_NCDESTROY: {
      HWND window = handle_;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      return ::DefWindowProcW(handle_, message, wparam, lparam);
  }
}

bool TWinControl::HandleMouse(UINT message, WPARAM wparam, LPARAM lparam) {
  const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_MOUSEMOVE:
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        tracking_leave_ = ::TrackMouseEvent(&track) != FALSE;
      }
      mouse_->Move(at, wparam);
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
  children_.push_back(std::move(surface));
  raw->CreateHandle(*this, left, top, width, height);
  return raw;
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
  const PixelRect painted = Render(rect);
  if (painted.Empty()) return;
  if (::IsWindowVisible(handle_)) {
    HDC dc = ::GetDC(handle_);
    if (dc != nullptr) {
      Present(dc, painted);
      ::ReleaseDC(handle_, dc);
    }
  }
  const RECT done = ToRect(painted);
  ::ValidateRect(handle_, &done);  // the screen is current there: no second paint
}

void TWinControl::OnPaint() {
  PaintScope paint(handle_);
  if (paint.dc() == nullptr) return;
  const PixelRect painted = Render(ToPixelRect(paint.area()));
  if (!painted.Empty()) Present(paint.dc(), painted);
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
  {
    TCanvas canvas(*buffer_, ToPixelRect(client), todo);
    PaintBackground(canvas, client.right, client.bottom);
  }
  for (TControl* control : controls_) {
    if (!control->Visible() || Intersect(control->BoundsRect(), todo).Empty()) continue;
    TCanvas canvas(*buffer_, control->BoundsRect(), todo);
    control->Paint(canvas);
  }
  return todo;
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
