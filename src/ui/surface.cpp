/*
 * Creates, shows, hides and places a child window; both forms of CreateHandle end in the one that
 * takes a window handle.
 */
#include "ui/surface.h"

#include "win/error.h"

namespace zandor::ui {

void TSurface::CreateHandle(TWinControl& parent, int left, int top, int width, int height) {
  CreateHandle(parent.Handle(), left, top, width, height);
}

void TSurface::CreateHandle(HWND parent, int left, int top, int width, int height) {
  CreateWindowHandle(0, L"TSurface", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, left, top, width,
                     height, parent);
}

void TSurface::Show() { ::ShowWindow(Handle(), SW_SHOW); }

void TSurface::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

// IsWindowVisible also looks at the parents, so a shown surface in a hidden parent gives false.
bool TSurface::Visible() const { return Handle() != nullptr && ::IsWindowVisible(Handle()); }

void TSurface::SetBounds(int left, int top, int width, int height) {
  if (!::SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE))
    win::ThrowLastError("SetWindowPos");
}

}  // namespace zandor::ui
