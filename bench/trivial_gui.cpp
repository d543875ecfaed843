// The start-up of a trivial GUI program, for the install benchmark to subtract:
// it makes one window of its own class, as an installer's hidden form does,
// handles what is queued, and ends with exit code 0.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TrivialGui";
  if (::RegisterClassW(&wc) == 0) return 1;
  HWND window = ::CreateWindowExW(0, L"TrivialGui", L"Trivial GUI", WS_POPUP, 0, 0, 680, 480, nullptr, nullptr,
                                  instance, nullptr);
  if (window == nullptr) return 1;
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  ::DestroyWindow(window);
  return 0;
}
