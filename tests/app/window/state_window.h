// A hidden window served by the program's window procedure on a state of the
// test's own: the handlers run as in the program, without its services.
#pragma once

#include <windows.h>

#include "app/window/window.h"

namespace test {

// The window of a class of the test's naming; the window procedure finds the
// state from WM_NCCREATE on, as the program's own window does.
inline HWND state_window(const wchar_t* class_name, window::WindowState& state, int width,
                         int height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window::wnd_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name;
  RegisterClassExW(&wc);
  return CreateWindowExW(WS_EX_TOOLWINDOW, class_name, L"", WS_POPUP, 0, 0, width, height, nullptr,
                         nullptr, wc.hInstance, &state);
}

// The state is not the program's: its window goes without the program's
// shut-down.
inline void destroy_state_window(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

}  // namespace test
