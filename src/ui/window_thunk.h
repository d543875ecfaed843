// The bridge from the system's window procedure to an object: a window made
// through CreateWindowHandle knows its object from WM_NCCREATE on, and every
// message goes to the object's HandleMessage with the UI lock held, no
// exception crossing the system's frames. The object forgets the window at
// WM_NCDESTROY, and the window forgets the object when the object goes first.
#pragma once

#include <windows.h>

#include <string>

namespace zandor::ui {

class TWindowThunk {
 public:
  TWindowThunk(const TWindowThunk&) = delete;
  TWindowThunk& operator=(const TWindowThunk&) = delete;

  HWND Handle() const { return handle_; }

  // The object behind a window made here, or null.
  static TWindowThunk* FromHandle(HWND window);

 protected:
  TWindowThunk() = default;
  // The window must be gone by now (DestroyWindowHandle).
  virtual ~TWindowThunk() = default;

  static void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Creates the window; the instance receives its messages from WM_NCCREATE on.
  void CreateWindowHandle(DWORD ex_style, const wchar_t* class_name, const std::wstring& caption, DWORD style, int x,
                          int y, int width, int height, HWND parent);
  // Destroys the window, its last messages going to the default procedure:
  // the object is on its way out. For the destructor of the class that
  // handles the messages, before its members go.
  void DestroyWindowHandle();

  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) = 0;

 private:
  void Forget();

  HWND handle_ = nullptr;
};

}  // namespace zandor::ui
