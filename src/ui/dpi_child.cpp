#include "ui/dpi_child.h"

namespace zandor::ui {

namespace {

constexpr wchar_t kDpiChildProperty[] = L"zandor.TDpiChild";

}  // namespace

void TDpiChild::Notify(HWND parent, int dpi) {
  if (parent == nullptr) return;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (auto* follower = static_cast<TDpiChild*>(::GetPropW(child, kDpiChildProperty))) follower->SetDpi(dpi);
  }
}

void TDpiChild::RegisterDpiChild(HWND window) { ::SetPropW(window, kDpiChildProperty, this); }

void TDpiChild::UnregisterDpiChild(HWND window) { ::RemovePropW(window, kDpiChildProperty); }

}  // namespace zandor::ui
