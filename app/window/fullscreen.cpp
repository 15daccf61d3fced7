#include "app/window/fullscreen.h"

#include <cstdlib>
#include <string_view>

namespace fullscreen {
namespace {

bool is_desktop_class(HWND window) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  const std::wstring_view cls(name);
  return cls == L"Progman" || cls == L"WorkerW";
}

bool within_two_pixels(LONG a, LONG b) { return std::labs(a - b) <= 2; }

bool covers_point(const RECT& rect, int x, int y) {
  return x >= rect.left - 2 && x < rect.right + 2 && y >= rect.top - 2 && y < rect.bottom + 2;
}

}  // namespace

bool is_fullscreen_at(HWND window, int x, int y) {
  // The desktop window itself covers every monitor; it is in front when
  // nothing else is (Wine gives it after a click on the bare desktop).
  if (!window || window == GetDesktopWindow()) return false;
  // A full-screen window covers the point. Most windows in front do not,
  // and every show asks: one call to the system tells those apart.
  RECT rect;
  if (!GetWindowRect(window, &rect) || !covers_point(rect, x, y) || is_desktop_class(window))
    return false;
  const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
  if (!monitor || monitor != MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST)) return false;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  const RECT& m = info.rcMonitor;
  return within_two_pixels(rect.left, m.left) && within_two_pixels(rect.top, m.top) &&
         within_two_pixels(rect.right, m.right) && within_two_pixels(rect.bottom, m.bottom);
}

}  // namespace fullscreen
