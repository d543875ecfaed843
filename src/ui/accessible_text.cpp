#include "ui/accessible_text.h"

#include <oleacc.h>

#include "win/unique.h"

namespace zandor::ui {

namespace {

// A BSTR's text, and the BSTR freed.
std::wstring Take(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return out;
}

}  // namespace

std::wstring AccessibleTextOf(HWND window) {
  win::ComPtr<IAccessible> object;
  if (FAILED(
          ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, object.put_void())))
    return {};
  long count = 0;
  if (FAILED(object->get_accChildCount(&count))) return {};
  std::wstring text;
  for (long id = 1; id <= count; ++id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    VARIANT role;
    ::VariantInit(&role);
    BSTR name = nullptr;
    BSTR value = nullptr;
    // A part it cannot tell stays empty.
    object->get_accRole(child, &role);
    object->get_accName(child, &name);
    object->get_accValue(child, &value);
    text.append(std::to_wstring(role.vt == VT_I4 ? role.lVal : 0))
        .append(L"\t")
        .append(Take(name))
        .append(L"\t")
        .append(Take(value))
        .append(L"\n");
    ::VariantClear(&role);
  }
  return text;
}

}  // namespace zandor::ui
