// Showing the launcher at the pointer, hiding it, and hiding by itself after
// the pointer has left it.
#include <shellscalingapi.h>

#include <algorithm>
#include <string_view>

#include "app/window/apps.h"
#include "app/window/fullscreen.h"
#include "app/window/tooltips.h"
#include "app/window/window.h"
#include "core/apps.h"
#include "core/edit.h"

namespace window {
namespace {

bool belongs_to_other_process(HWND window) {
  DWORD process_id = 0;
  return window && GetWindowThreadProcessId(window, &process_id) && process_id != 0 &&
         process_id != GetCurrentProcessId();
}

bool has_assigned_tab(const model::Library& library) {
  return std::any_of(library.tabs.begin(), library.tabs.end(),
                     [](const model::Tab& tab) { return tab.app && !tab.app->empty(); });
}

// The tab assigned to the program in front, when it is another than the
// current one. Asking the system which program that is costs every show its
// time, so it is asked only when some tab has a program.
void switch_to_assigned_tab(WindowState& state) {
  if (!has_assigned_tab(state.config.library)) return;
  const HWND fg = GetForegroundWindow();
  DWORD process_id = 0;
  if (!fg || !GetWindowThreadProcessId(fg, &process_id) || process_id == 0) return;
  // The assignment dialog stores the file name; an assignment written by
  // hand as the program's full path is honoured too.
  const auto path = apps::exe_path_of_process(process_id);
  if (!path) return;
  auto tab = edit::find_tab_by_app(state.config.library, apps::exe_file_name(*path));
  if (!tab) tab = edit::find_tab_by_app(state.config.library, *path);
  if (tab) switch_tab(state, *tab);
}

std::uint32_t primary_monitor_dpi() {
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (FAILED(GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) return 96;
  return dpi_x;
}

void press_alt() {
  INPUT inputs[2] = {};
  inputs[0].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = VK_MENU;
  inputs[1].type = INPUT_KEYBOARD;
  inputs[1].ki.wVk = VK_MENU;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

void take_foreground(WindowState& state) {
  SetForegroundWindow(state.hwnd);
  if (GetForegroundWindow() == state.hwnd) return;
  // Windows gives the foreground to a process that saw the last input.
  press_alt();
  SetForegroundWindow(state.hwnd);
}

void activate_or_stay_behind(WindowState& state, int x, int y) {
  const HWND fg = GetForegroundWindow();
  if (is_own_process_window(fg)) {
    state.no_activate = false;
    take_foreground(state);
    return;
  }
  const bool full_screen = fullscreen::is_fullscreen_at(fg, x, y);
  state.no_activate = full_screen;
  if (belongs_to_other_process(fg)) state.foreign_hwnd = fg;
  if (!full_screen) take_foreground(state);
}

void kill_auto_hide(WindowState& state) {
  if (!state.auto_hide_armed) return;
  state.auto_hide_armed = false;
  KillTimer(state.hwnd, TIMER_AUTO_HIDE);
}

UINT auto_hide_delay(const WindowState& state) {
  return std::max<UINT>(100, state.config.settings.close_delay_ms);
}

void arm_timer(WindowState& state) {
  state.auto_hide_armed = true;
  SetTimer(state.hwnd, TIMER_AUTO_HIDE, auto_hide_delay(state), nullptr);
}

bool is_taskbar_or_desktop(HWND root) {
  wchar_t name[64] = {};
  GetClassNameW(root, name, 64);
  const std::wstring_view cls(name);
  return cls == L"Shell_TrayWnd" || cls == L"Shell_SecondaryTrayWnd" || cls == L"Progman" ||
         cls == L"WorkerW";
}

}  // namespace

void on_prepare(WindowState& state) {
  if (state.shown || !state.renderer) return;
  state.dpi = primary_monitor_dpi();
  const layout::Size size = window_size_in(
      state, work_area_of(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  RECT client{};
  GetClientRect(state.hwnd, &client);
  if (client.right != size.width || client.bottom != size.height)
    SetWindowPos(state.hwnd, nullptr, 0, 0, size.width, size.height,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
  if (paint_page(state, {})) PostMessageW(state.hwnd, WM_APP_PREPARE, 0, 0);
}

void toggle_at(WindowState& state, int x, int y) {
  // Hidden under an open menu or dialog, the window would come back on
  // another tab, or with the tile a dialog edits gone from under it.
  if (state.shown && state.modal_depth > 0) return;
  if (state.shown)
    hide(state);
  else
    show_at(state, x, y);
}

void show_at(WindowState& state, int x, int y) {
  state.hook_target_hwnd = nullptr;
  switch_to_assigned_tab(state);
  const layout::Rect area = work_area_of(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST));
  state.dpi = primary_monitor_dpi();
  const layout::Size size = window_size_in(state, area);
  const layout::Point at = layout::place_box(layout::Point{x, y}, size, area);
  SetWindowPos(state.hwnd, HWND_TOPMOST, at.x, at.y, size.width, size.height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  state.shown = true;
  state.keep_open_once = false;
  kill_auto_hide(state);
  state.key_focus.reset();
  state.last_down_hit.reset();
  tooltip::follow_tab(state);
  activate_or_stay_behind(state, x, y);
  // Painted at once rather than after whatever waits in the queue.
  InvalidateRect(state.hwnd, nullptr, FALSE);
  UpdateWindow(state.hwnd);
}

layout::Rect work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return layout::Rect{};
  return layout::Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// A grid from a hand-edited file, or one grown in the settings, can ask for
// a window millions of pixels wide; no window is made larger than the work
// area it is in, whichever of the window's sizings asks.
layout::Size window_size_in(const WindowState& state, const layout::Rect& work_area) {
  return layout::size_within(layout::window_size(layout_metrics(state)), work_area);
}

void hide(WindowState& state) {
  if (!state.shown) return;
  state.shown = false;
  state.keep_open_once = false;
  state.no_activate = false;
  state.key_focus.reset();
  state.hover_tab.reset();
  state.last_down_hit.reset();
  pop_tooltip(state);
  if (state.folder_hold) {
    state.folder_hold.reset();
    KillTimer(state.hwnd, TIMER_FOLDER_HOLD);
  }
  kill_auto_hide(state);
  if (state.tab_hover) {
    state.tab_hover.reset();
    KillTimer(state.hwnd, TIMER_TAB_HOVER);
  }
  state.selection.clear();
  state.tracking_mouse = false;
  state.tracking_nonclient = false;
  ShowWindow(state.hwnd, SW_HIDE);
}

bool auto_hide_applies(const WindowState& state) {
  if (!state.shown || state.pinned || state.modal_depth != 0 || state.in_size_move) return false;
  if (!std::holds_alternative<drag::Idle>(state.press) || state.ole_drag_active) return false;
  RECT rect;
  if (!GetWindowRect(state.hwnd, &rect)) return false;
  const POINT p = cursor_pos();
  return p.x < rect.left || p.x >= rect.right || p.y < rect.top || p.y >= rect.bottom;
}

bool cursor_in_outer_band(const WindowState& state) {
  RECT rect{};
  GetWindowRect(state.hwnd, &rect);
  const POINT p = cursor_pos();
  const layout::Size size{rect.right - rect.left, rect.bottom - rect.top};
  return layout::in_outer_band(layout_metrics(state), size, p.x - rect.left, p.y - rect.top);
}

void arm_auto_hide(WindowState& state) {
  if (!auto_hide_applies(state)) return;
  if (state.config.settings.close_delay_ms == 0 && !cursor_in_outer_band(state)) {
    hide(state);
    return;
  }
  if (!state.auto_hide_armed) arm_timer(state);
}

void on_auto_hide_timer(WindowState& state) {
  kill_auto_hide(state);
  if (!auto_hide_applies(state)) return;
  if (cursor_in_outer_band(state))
    arm_timer(state);
  else
    hide(state);
}

void track_mouse_leave(WindowState& state, bool nonclient) {
  kill_auto_hide(state);
  bool& tracking = nonclient ? state.tracking_nonclient : state.tracking_mouse;
  if (tracking) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = nonclient ? TME_LEAVE | TME_NONCLIENT : TME_LEAVE;
  track.hwndTrack = state.hwnd;
  track.dwHoverTime = 0;
  tracking = TrackMouseEvent(&track) != FALSE;
}

POINT cursor_pos() {
  POINT p{};
  if (!GetCursorPos(&p)) return POINT{};
  return p;
}

void remember_foreign_window(WindowState& state, HWND other) {
  if (belongs_to_other_process(other)) state.foreign_hwnd = other;
}

HWND window_under_point(int x, int y) {
  const HWND root = GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT);
  if (!root || is_own_process_window(root) || is_taskbar_or_desktop(root)) return nullptr;
  return IsWindowEnabled(root) ? root : GetLastActivePopup(root);
}

void bring_to_front(WindowState& state) {
  state.no_activate = false;
  take_foreground(state);
}

}  // namespace window
