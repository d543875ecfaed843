#include "ui/accessible.h"

#include <new>
#include <string>

#include "ui/control.h"
#include "ui/edit_box.h"
#include "ui/ui_lock.h"
#include "win/text.h"

namespace zandor::ui {

namespace {

// Hands the text out as a new BSTR, which the caller must free. Empty text gives a null BSTR with
// S_FALSE, the usual answer for a property that has no value.
HRESULT Text(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The buffer has one place more than the reported length, for the null GetWindowTextW writes; the
// resize then cuts it to the characters really copied. "Next" gives a length of 4, a buffer of 5
// and a result of 4; a failed read gives an empty string.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The COM boundary of every IAccessible method: the screen reader's calls
// come from outside the UI lock (through the message loop's wait, or from
// another thread of a client in this process), so each takes it; and no
// exception crosses into the caller, whose frames know nothing of C++.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  const UiLock::Hold hold;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// Child ids, roles and states all go out as VT_I4, which is also the one type Element accepts for
// an incoming id.
VARIANT Long(long value) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

}  // namespace

HRESULT TAccessible::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    // The new reference belongs to the caller, who must release it.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TAccessible::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG TAccessible::Release() {
  // The count is kept in a local because the object, and references_ with it, may be gone when the
  // value is returned.
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT TAccessible::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT TAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT TAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT TAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

// An empty result has two meanings: the window itself when ok is S_OK, otherwise a failure.
// Callers must therefore test ok before the result. After a success they may use host_ without a
// null check, since a disconnected object fails here.
std::optional<TFocusItem> TAccessible::Element(const VARIANT& child, HRESULT& ok) const {
  ok = host_ == nullptr ? RPC_E_DISCONNECTED : S_OK;
  if (host_ == nullptr) return std::nullopt;
  if (child.vt != VT_I4) {
    ok = E_INVALIDARG;
    return std::nullopt;
  }
  if (child.lVal == CHILDID_SELF) return std::nullopt;
  const std::vector<TFocusItem> items = host_->Items(false);
  // With three items, ids 1 to 3 map to indexes 0 to 2, while 4 and -1 are refused. An id a client
  // kept from a longer list can fail here too.
  if (child.lVal < 1 || child.lVal > static_cast<long>(items.size())) {
    ok = E_INVALIDARG;
    return std::nullopt;
  }
  return items[static_cast<std::size_t>(child.lVal - 1)];
}

HRESULT TAccessible::get_accParent(IDispatch** parent) {
  return Guarded([&]() -> HRESULT {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (host_ == nullptr) return RPC_E_DISCONNECTED;
    // The window around the client, as the system describes it.
    return ::CreateStdAccessibleObject(host_->Handle(), OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
  });
}

HRESULT TAccessible::get_accChildCount(long* count) {
  return Guarded([&]() -> HRESULT {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (host_ == nullptr) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(host_->Items(false).size());
    return S_OK;
  });
}

HRESULT TAccessible::get_accChild(VARIANT child, IDispatch** dispatch) {
  return Guarded([&]() -> HRESULT {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    HRESULT ok;
    Element(child, ok);
    // Every child is a simple element, answered through this object.
    return FAILED(ok) ? ok : S_FALSE;
  });
}

HRESULT TAccessible::get_accName(VARIANT child, BSTR* name) {
  return Guarded([&]() -> HRESULT {
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    if (!element) return Text(WindowText(::GetAncestor(host_->Handle(), GA_ROOT)), name);
    if (element->control != nullptr) {
      const TControl& c = *element->control;
      return Text(win::Wide936(c.AccessibleName.empty() ? c.Caption() : c.AccessibleName), name);
    }
    const TEdit* edit = TEdit::FromHandle(element->window);
    return Text(edit != nullptr ? win::Wide936(edit->AccessibleName) : std::wstring{}, name);
  });
}

HRESULT TAccessible::get_accValue(VARIANT child, BSTR* value) {
  return Guarded([&]() -> HRESULT {
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    if (!element) return Text({}, value);
    if (element->control != nullptr) return Text(win::Wide(element->control->AccessibleValue()), value);
    return Text(WindowText(element->window), value);
  });
}

HRESULT TAccessible::get_accDescription(VARIANT, BSTR* text) {
  return Guarded([&]() -> HRESULT { return Text({}, text); });
}
HRESULT TAccessible::get_accHelp(VARIANT, BSTR* text) {
  return Guarded([&]() -> HRESULT { return Text({}, text); });
}
HRESULT TAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  return Guarded([&]() -> HRESULT {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  });
}
HRESULT TAccessible::get_accKeyboardShortcut(VARIANT, BSTR* text) {
  return Guarded([&]() -> HRESULT { return Text({}, text); });
}

HRESULT TAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return Guarded([&]() -> HRESULT {
    if (role == nullptr) return E_POINTER;
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    if (!element)
      *role = Long(ROLE_SYSTEM_CLIENT);
    else if (element->control != nullptr)
      *role = Long(element->control->AccessibleRole());
    else
      *role = Long(ROLE_SYSTEM_TEXT);
    return S_OK;
  });
}

HRESULT TAccessible::get_accState(VARIANT child, VARIANT* state) {
  return Guarded([&]() -> HRESULT {
    if (state == nullptr) return E_POINTER;
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    long flags = 0;
    if (!element) {
      flags = STATE_SYSTEM_FOCUSABLE;
      if (::GetFocus() == host_->Handle() && TWinControl::FocusedControl() == nullptr) flags |= STATE_SYSTEM_FOCUSED;
    } else if (element->control != nullptr) {
      const TControl& c = *element->control;
      flags = c.AccessibleState();
      if (!c.Enabled()) flags |= STATE_SYSTEM_UNAVAILABLE;
      if (c.TabStop) flags |= STATE_SYSTEM_FOCUSABLE;
      if (c.Focused()) flags |= STATE_SYSTEM_FOCUSED;
    } else {
      flags = STATE_SYSTEM_FOCUSABLE;
      if (!::IsWindowEnabled(element->window)) flags |= STATE_SYSTEM_UNAVAILABLE;
      if (::GetFocus() == element->window) flags |= STATE_SYSTEM_FOCUSED;
    }
    *state = Long(flags);
    return S_OK;
  });
}

HRESULT TAccessible::get_accFocus(VARIANT* child) {
  return Guarded([&]() -> HRESULT {
    if (child == nullptr) return E_POINTER;
    ::VariantInit(child);
    if (host_ == nullptr) return RPC_E_DISCONNECTED;
    const std::vector<TFocusItem> items = host_->Items(false);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool focused = items[i].control != nullptr ? items[i].control->Focused() : ::GetFocus() == items[i].window;
      if (focused) {
        *child = Long(static_cast<long>(i + 1));
        return S_OK;
      }
    }
    if (::GetFocus() == host_->Handle()) {
      *child = Long(CHILDID_SELF);
      return S_OK;
    }
    return S_FALSE;  // the focus lies elsewhere
  });
}

HRESULT TAccessible::get_accSelection(VARIANT* children) {
  return Guarded([&]() -> HRESULT {
    if (children == nullptr) return E_POINTER;
    ::VariantInit(children);
    return S_FALSE;
  });
}

HRESULT TAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return Guarded([&]() -> HRESULT {
    HRESULT ok;
    Element(child, ok);
    if (FAILED(ok)) return ok;
    return Text({}, action);
  });
}

HRESULT TAccessible::accSelect(long flags, VARIANT child) {
  return Guarded([&]() -> HRESULT {
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    if ((flags & SELFLAG_TAKEFOCUS) == 0 || !element) return S_FALSE;
    if (element->control != nullptr) return element->control->SetFocus() ? S_OK : S_FALSE;
    TWinControl::SetFocusedControl(nullptr);
    return ::SetFocus(element->window) != nullptr ? S_OK : S_FALSE;
  });
}

RECT TAccessible::ScreenRect(const std::optional<TFocusItem>& element) const {
  RECT r{};
  if (!element) {
    ::GetClientRect(host_->Handle(), &r);
    ::MapWindowPoints(host_->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  } else if (element->control != nullptr) {
    const TControl& c = *element->control;
    // Bounds are relative to the parent's client area, hence the mapping from the parent's window.
    // A control at 10, 20 that is 100 wide and 30 high gives 10, 20, 110, 50 before the move to
    // screen coordinates.
    r = RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
    ::MapWindowPoints(c.Parent()->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  } else {
    ::GetWindowRect(element->window, &r);
  }
  return r;
}

HRESULT TAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  return Guarded([&]() -> HRESULT {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    const RECT r = ScreenRect(element);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  });
}

HRESULT TAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  return Guarded([&]() -> HRESULT {
    if (end == nullptr) return E_POINTER;
    ::VariantInit(end);
    HRESULT ok;
    Element(start, ok);
    if (FAILED(ok)) return ok;
    const long count = static_cast<long>(host_->Items(false).size());
    long to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        to = start.lVal == CHILDID_SELF && count > 0 ? 1 : 0;
        break;
      case NAVDIR_LASTCHILD:
        to = start.lVal == CHILDID_SELF ? count : 0;
        break;
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
      case NAVDIR_RIGHT:
        to = start.lVal != CHILDID_SELF && start.lVal < count ? start.lVal + 1 : 0;
        break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
      case NAVDIR_LEFT:
        to = start.lVal > 1 ? start.lVal - 1 : 0;
        break;
      default:
        return E_INVALIDARG;
    }
    if (to == 0) return S_FALSE;
    *end = Long(to);
    return S_OK;
  });
}

HRESULT TAccessible::accHitTest(long x, long y, VARIANT* child) {
  return Guarded([&]() -> HRESULT {
    if (child == nullptr) return E_POINTER;
    ::VariantInit(child);
    if (host_ == nullptr) return RPC_E_DISCONNECTED;
    const std::vector<TFocusItem> items = host_->Items(false);
    const POINT at{x, y};
    // The last one drawn lies on top.
    for (std::size_t i = items.size(); i-- > 0;) {
      const RECT r = ScreenRect(items[i]);
      if (::PtInRect(&r, at)) {
        *child = Long(static_cast<long>(i + 1));
        return S_OK;
      }
    }
    const RECT self = ScreenRect(std::nullopt);
    if (!::PtInRect(&self, at)) return S_FALSE;
    *child = Long(CHILDID_SELF);
    return S_OK;
  });
}

HRESULT TAccessible::accDoDefaultAction(VARIANT child) {
  return Guarded([&]() -> HRESULT {
    HRESULT ok;
    const auto element = Element(child, ok);
    if (FAILED(ok)) return ok;
    if (!element || element->control == nullptr) return DISP_E_MEMBERNOTFOUND;
    TControl* c = element->control;
    if (!c->Enabled() || c->AccessibleRole() == ROLE_SYSTEM_STATICTEXT ||
        c->AccessibleRole() == ROLE_SYSTEM_PROGRESSBAR)
      return DISP_E_MEMBERNOTFOUND;
    // After the call returns: the press may run long (an install) or end the
    // program, and the screen reader waits for this answer.
    HWND host = c->Parent()->Handle();
    ::PostMessageW(host, TWinControl::PressMessage(), 0, reinterpret_cast<LPARAM>(c));
    return S_OK;
  });
}

HRESULT TAccessible::put_accName(VARIANT, BSTR) {
  return Guarded([&]() -> HRESULT { return E_NOTIMPL; });
}
HRESULT TAccessible::put_accValue(VARIANT, BSTR) {
  return Guarded([&]() -> HRESULT { return E_NOTIMPL; });
}

}  // namespace zandor::ui
