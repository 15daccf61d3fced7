// Which window in front counts as a full-screen program, over which the
// launcher shows without taking the foreground.
#include <gtest/gtest.h>

#include "app/window/fullscreen.h"

namespace {

constexpr wchar_t TEST_CLASS[] = L"VorlapanFullscreenTest";

struct Case {
  const char* what;
  // The window's rectangle and the point, from the monitor's edges.
  int left, top, right_short, bottom_short;
  int x, y;
  bool full_screen;
};

RECT primary_monitor() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

HWND window_at(const RECT& rect) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = TEST_CLASS;
  RegisterClassExW(&wc);
  return CreateWindowExW(WS_EX_TOOLWINDOW, TEST_CLASS, L"full", WS_POPUP, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

TEST(Fullscreen, AWindowCountsOnlyWhenItCoversTheMonitorOfThePoint) {
  const RECT m = primary_monitor();
  const int w = m.right - m.left;
  const int h = m.bottom - m.top;
  const Case cases[] = {
      {"the whole monitor, the point in its middle", 0, 0, 0, 0, w / 2, h / 2, true},
      {"the whole monitor, the point in a corner", 0, 0, 0, 0, 0, 0, true},
      {"two pixels off each edge", 2, 2, 2, 2, w / 2, h / 2, true},
      {"a taskbar's height short", 0, 0, 0, 40, w / 2, h / 2, false},
      {"a window holding the point", 100, 100, w / 2, h / 2, 200, 200, false},
      {"a window beside the point", 100, 100, w / 2, h / 2, w - 10, h - 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT rect{m.left + c.left, m.top + c.top, m.right - c.right_short,
                    m.bottom - c.bottom_short};
    const HWND window = window_at(rect);
    ASSERT_TRUE(window);
    EXPECT_EQ(fullscreen::is_fullscreen_at(window, m.left + c.x, m.top + c.y), c.full_screen);
    DestroyWindow(window);
  }
}

TEST(Fullscreen, TheDesktopAndNoWindowAreNeverFullScreen) {
  const RECT m = primary_monitor();
  EXPECT_FALSE(fullscreen::is_fullscreen_at(GetDesktopWindow(), m.left + 10, m.top + 10));
  EXPECT_FALSE(fullscreen::is_fullscreen_at(nullptr, m.left + 10, m.top + 10));
}

}  // namespace
