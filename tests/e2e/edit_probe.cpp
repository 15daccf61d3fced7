// A program of the tests: one window with a multi-line edit control, which
// takes the foreground when it starts and keeps the keyboard focus in the
// edit. It is the other program that key and text tiles type into; the tests
// read the edit back with WM_GETTEXT. Arguments: x y width height of the
// window (default 40 40 360 240). It runs until it is ended.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t CLASS_NAME[] = L"VorlapanEditProbe";
constexpr int EDIT_ID = 1;

LRESULT CALLBACK probe_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const HWND edit = CreateWindowExW(
          WS_EX_CLIENTEDGE, L"EDIT", L"",
          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0,
          0, 0, hwnd, reinterpret_cast<HMENU>(EDIT_ID), nullptr, nullptr);
      // No length limit: the tests paste large texts.
      SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
      return 0;
    }
    case WM_SIZE:
      MoveWindow(GetDlgItem(hwnd, EDIT_ID), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(hwnd, EDIT_ID));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  int x = 40, y = 40, width = 360, height = 240;
  swscanf(arguments, L"%d %d %d %d", &x, &y, &width, &height);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = probe_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = CLASS_NAME;
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(0, CLASS_NAME, L"Vorlapan edit probe", WS_OVERLAPPEDWINDOW, x,
                                      y, width, height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
