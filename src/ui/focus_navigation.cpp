#include "ui/focus_navigation.h"

#include <algorithm>
#include <functional>

#include "ui/control.h"
#include "ui/win_control.h"

namespace zandor::ui {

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

TControl* TFocus::focused_ = nullptr;

void TFocus::Set(TControl* control) {
  TControl* old = focused_;
  focused_ = control;
  if (old != nullptr && old != control) old->Invalidate();
  if (control == nullptr) return;
  HWND host = control->Parent()->Handle();
  if (::GetFocus() != host) ::SetFocus(host);  // its WM_SETFOCUS paints the outline
  control->Invalidate();
}

void TFocus::WindowFocusChanged(const TWinControl& window) {
  if (focused_ != nullptr && focused_->Parent() == &window) focused_->Invalidate();
}

void TFocus::Forget(const TWinControl& window) {
  if (focused_ != nullptr && focused_->Parent() == &window) focused_ = nullptr;
}

std::vector<TFocusItem> TFocus::Items(const TWinControl& window, bool for_tab) {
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
  walk.add_controls(window);
  if (window.Handle() != nullptr) ::EnumChildWindows(window.Handle(), &VisitChild, reinterpret_cast<LPARAM>(&walk));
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

void TFocus::SelectNext(const TWinControl& window, bool forward) {
  const std::vector<TFocusItem> items = Items(window, true);
  if (items.empty()) return;
  const int count = static_cast<int>(items.size());
  HWND focus = ::GetFocus();
  int at = -1;
  for (int i = 0; i < count; ++i) {
    const TFocusItem& item = items[static_cast<std::size_t>(i)];
    if (item.control != nullptr ? item.control->Focused() : item.window == focus) at = i;
  }
  const int next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
  const TFocusItem& item = items[static_cast<std::size_t>(next)];
  if (item.control != nullptr) {
    item.control->SetFocus();
    return;
  }
  Set(nullptr);
  ::SetFocus(item.window);
  ::SendMessageW(item.window, EM_SETSEL, 0, -1);
}

}  // namespace zandor::ui
