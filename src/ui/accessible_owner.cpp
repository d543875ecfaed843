#include "ui/accessible_owner.h"

#include <oleacc.h>

#include "ui/accessible.h"
#include "ui/win_control.h"

namespace zandor::ui {

TAccessibleOwner::TAccessibleOwner(TWinControl& host) : host_(host) {}

TAccessibleOwner::~TAccessibleOwner() {
  if (object_) object_->Disconnect();
}

LRESULT TAccessibleOwner::Answer(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != static_cast<LONG>(OBJID_CLIENT))
    return ::DefWindowProcW(host_.Handle(), WM_GETOBJECT, wparam, lparam);
  if (!object_) object_ = win::MakeComObject<TAccessible>(host_);
  return ::LresultFromObject(IID_IAccessible, wparam, static_cast<IAccessible*>(object_.get()));
}

}  // namespace zandor::ui
