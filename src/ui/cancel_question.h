// The question before an install under way is cancelled: one box, the same
// for the close button, Esc, Alt+F4 and the cancel button, with a window or
// in the installing view alone.
#pragma once

#include <windows.h>

namespace zandor::ui {

// "确定要取消安装吗？" with 是 and 否 (否 the default), owned by `owner`;
// true when the player answered 是.
bool ConfirmCancel(HWND owner);

}  // namespace zandor::ui
