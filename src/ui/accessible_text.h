// What a screen reader reads in one of our windows, as text: for tools
// outside the process that cannot reach the accessible objects themselves
// (Wine does not marshal them between processes).
#pragma once

#include <windows.h>

#include <string>

namespace zandor::ui {

// Each child of the window's client object in reading order, one line each:
// its MSAA role number, name and value, separated by tabs. Empty when the
// window has no object.
std::wstring AccessibleTextOf(HWND window);

}  // namespace zandor::ui
