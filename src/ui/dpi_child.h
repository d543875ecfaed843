// A child window of another kind (a system control: the folder box, the page
// control) that a window of ours holds and that follows its scale: the
// window tells each of its children that registered here, without knowing
// what kind it is.
#pragma once

#include <windows.h>

namespace zandor::ui {

class TDpiChild {
 public:
  // Lays the child out again at dpi pixels per inch.
  virtual void SetDpi(int dpi) = 0;

  // Tells every direct child window of parent that registered.
  static void Notify(HWND parent, int dpi);

 protected:
  TDpiChild() = default;
  TDpiChild(const TDpiChild&) = delete;
  TDpiChild& operator=(const TDpiChild&) = delete;
  ~TDpiChild() = default;

  // From the child's creation to its destruction.
  void RegisterDpiChild(HWND window);
  static void UnregisterDpiChild(HWND window);
};

}  // namespace zandor::ui
