// The answer of a window of ours to WM_GETOBJECT for its client: one
// TAccessible for the window's life, made on the first request and held by a
// COM owner. A screen reader may keep the object longer than the window
// lives: the window going disconnects it, and it answers no more.
#pragma once

#include <windows.h>

#include "win/unique.h"

namespace zandor::ui {

class TAccessible;
class TWinControl;

class TAccessibleOwner {
 public:
  explicit TAccessibleOwner(TWinControl& host);
  TAccessibleOwner(const TAccessibleOwner&) = delete;
  TAccessibleOwner& operator=(const TAccessibleOwner&) = delete;
  ~TAccessibleOwner();

  // WM_GETOBJECT's result.
  LRESULT Answer(WPARAM wparam, LPARAM lparam);

 private:
  TWinControl& host_;
  win::ComPtr<TAccessible> object_;
};

}  // namespace zandor::ui
