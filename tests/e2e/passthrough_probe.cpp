// A program that middle clicks may pass through to: one plain top-level
// window at the place given on its command line (left top width height),
// whose title counts the middle-button presses and releases it received,
// "probe down=N up=M", for the end-to-end tests to read.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr wchar_t CLASS_NAME[] = L"VorlapanPassThroughProbe";

int downs = 0;
int ups = 0;

void show_counts(HWND window) {
  const std::wstring title =
      L"probe down=" + std::to_wstring(downs) + L" up=" + std::to_wstring(ups);
  SetWindowTextW(window, title.c_str());
}

LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MBUTTONDOWN:
      ++downs;
      show_counts(window);
      return 0;
    case WM_MBUTTONUP:
      ++ups;
      show_counts(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

int argument(wchar_t** args, int count, int i, int fallback) {
  return i < count ? _wtoi(args[i]) : fallback;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  const int left = argument(args, count, 1, 600);
  const int top = argument(args, count, 2, 400);
  const int width = argument(args, count, 3, 200);
  const int height = argument(args, count, 4, 150);
  LocalFree(args);

  WNDCLASSW wc{};
  wc.lpfnWndProc = probe_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = CLASS_NAME;
  RegisterClassW(&wc);
  const HWND window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, CLASS_NAME, L"", WS_POPUP | WS_BORDER, left,
                      top, width, height, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  show_counts(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
