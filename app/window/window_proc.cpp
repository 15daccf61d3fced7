// The window procedure of the launcher window: which handler runs for which
// message and condition, and what the procedure gives back. The handlers
// live beside it, each in its module; the state they share is window.cpp's.
#include <windows.h>

#include <windowsx.h>
#include <wtsapi32.h>

#include "app/backup/backup.h"
#include "app/window/drag.h"
#include "app/window/dragdrop.h"
#include "app/window/foldermenu.h"
#include "app/window/menu_probe.h"
#include "app/window/menus.h"
#include "app/window/settings_apply.h"
#include "app/window/tooltips.h"
#include "app/window/tray.h"
#include "app/window/window.h"

namespace window {
namespace {

WindowState* state_of(HWND hwnd) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void on_left_button_up(WindowState& state, int x, int y) {
  drag::kill_hold_timer(state);
  if (drag::on_button_up(state, x, y)) return;
  const layout::Hit hit = hit_at(state, x, y);
  const std::optional<layout::Hit> previous = state.last_down_hit;
  state.last_down_hit.reset();
  // Presses the state machine does not take click only where they were
  // pressed: the same cell, the same tab, or the same kind of place.
  if (previous && *previous == hit) on_click(state, hit);
}

bool set_edge_cursor(WindowState& state) {
  POINT p = cursor_pos();
  ScreenToClient(state.hwnd, &p);
  const wchar_t* cursor = nullptr;
  switch (drag::edge_cursor(state, p.x, p.y)) {
    case layout::ResizeEdge::right:
      cursor = IDC_SIZEWE;
      break;
    case layout::ResizeEdge::bottom:
      cursor = IDC_SIZENS;
      break;
    case layout::ResizeEdge::bottom_right:
      cursor = IDC_SIZENWSE;
      break;
    default:
      return false;
  }
  SetCursor(LoadCursorW(nullptr, cursor));
  return true;
}

void on_activate(WindowState& state, WPARAM wparam, LPARAM lparam) {
  const HWND other = reinterpret_cast<HWND>(lparam);
  remember_foreign_window(state, other);
  if (LOWORD(wparam) != WA_INACTIVE) return;
  if (other && !is_own_process_window(other)) state.hook_target_hwnd = nullptr;
  if (state.shown && !state.pinned && state.modal_depth == 0 && !state.in_size_move &&
      std::holds_alternative<drag::Idle>(state.press) && !state.ole_drag_active &&
      !state.keep_open_once)
    hide(state);
}

void on_toggle_message(WindowState& state, WPARAM wparam, LPARAM lparam) {
  if (wparam == 1) {
    const int x = GET_X_LPARAM(lparam);
    const int y = GET_Y_LPARAM(lparam);
    const HWND under = state.shown ? nullptr : window_under_point(x, y);
    toggle_at(state, x, y);
    if (under && state.shown) state.hook_target_hwnd = under;
    return;
  }
  const POINT p = cursor_pos();
  toggle_at(state, p.x, p.y);
}

LRESULT on_nc_hit_test(WindowState& state, LPARAM lparam) {
  RECT rect{};
  GetWindowRect(state.hwnd, &rect);
  const layout::Hit hit =
      hit_at(state, GET_X_LPARAM(lparam) - rect.left, GET_Y_LPARAM(lparam) - rect.top);
  return std::holds_alternative<layout::HitTopBar>(hit) ? HTCAPTION : HTCLIENT;
}

void on_destroy(WindowState& state) {
  unregister_open_hotkey(state.hwnd);
  WTSUnRegisterSessionNotification(state.hwnd);
  dragdrop::revoke_target(state.hwnd);
  tray::remove(state.hwnd);
  state.renderer.reset();
  PostQuitMessage(0);
}

void on_size(WindowState& state, LPARAM lparam) {
  if (state.renderer) render::resize(*state.renderer, LOWORD(lparam), HIWORD(lparam));
}

LRESULT dispatch(WindowState& state, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      on_destroy(state);
      return 0;
    case WM_SIZE:
      on_size(state, lparam);
      return 0;
    case WM_ACTIVATE:
      on_activate(state, wparam, lparam);
      break;
    case WM_PAINT:
      on_paint(state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    // A window without a frame has nothing to draw outside its client area;
    // the default would still ask the system for a device context each show.
    case WM_NCPAINT:
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_MOUSEACTIVATE:
      if (!state.no_activate) break;
      if (HIWORD(lparam) == WM_RBUTTONDOWN || HIWORD(lparam) == WM_NCRBUTTONDOWN) {
        state.no_activate = false;
        return MA_ACTIVATE;
      }
      return MA_NOACTIVATE;
    case WM_NOTIFY:
      if (const auto* header = reinterpret_cast<NMHDR*>(lparam);
          header && state.tooltip_hwnd && header->hwndFrom == state.tooltip_hwnd &&
          header->code == TTN_GETDISPINFOW)
        on_tooltip_text(state, *reinterpret_cast<NMTTDISPINFOW*>(lparam));
      return 0;
    case WM_NCHITTEST:
      return on_nc_hit_test(state, lparam);
    case WM_NCMOUSEMOVE:
      track_mouse_leave(state, true);
      break;
    case WM_NCRBUTTONDOWN:
      // The default takes the capture for a caption press, and the release
      // then comes as WM_RBUTTONUP: the caption menu would never open.
      if (wparam == HTCAPTION) return 0;
      break;
    case WM_NCRBUTTONUP:
      if (wparam != HTCAPTION) break;
      on_caption_menu(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_KEYDOWN:
      if (on_key_down(state, wparam)) return 0;
      break;
    case WM_KEYUP:
      if (wparam == VK_CONTROL) drag::on_ctrl_change(state);
      break;
    case WM_TIMER:
      if (wparam == TIMER_HOOK_WATCHDOG) {
        on_hook_watchdog(state);
        return 0;
      }
      if (wparam == TIMER_AUTO_HIDE) {
        on_auto_hide_timer(state);
        return 0;
      }
      if (wparam == TIMER_TAB_HOVER) {
        on_tab_hover_timer(state);
        return 0;
      }
      if (wparam == TIMER_PENDING_RESTORE) {
        on_pending_restore_timer(state);
        return 0;
      }
      if (wparam == TIMER_FOLDER_HOLD) {
        foldermenu::open(state);
        return 0;
      }
      if (wparam == TIMER_FOLDER_POLL) {
        foldermenu::on_poll_timer(state);
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      foldermenu::on_init_popup(state, reinterpret_cast<HMENU>(wparam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && set_edge_cursor(state)) return TRUE;
      break;
    case WM_MOUSEMOVE:
      if (!drag::on_mouse_move(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)))
        on_mouse_hover(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONDOWN:
      if (!drag::on_button_down(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)))
        state.last_down_hit = hit_at(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      foldermenu::on_press(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_LBUTTONUP:
      on_left_button_up(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_RBUTTONUP:
      on_right_button_up(state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_MOUSEWHEEL:
      on_wheel(state, GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != hwnd) drag::cancel(state);
      return 0;
    case WM_POWERBROADCAST:
      if (wparam == PBT_APMRESUMEAUTOMATIC) reinstall_hooks(state.hook_thread_id);
      return TRUE;
    case WM_ENTERSIZEMOVE:
      state.in_size_move = true;
      return 0;
    case WM_EXITSIZEMOVE:
      state.in_size_move = false;
      arm_auto_hide(state);
      return 0;
    case WM_NCMOUSELEAVE:
      state.tracking_nonclient = false;
      arm_auto_hide(state);
      return 0;
    case WM_MOUSELEAVE:
      state.tracking_mouse = false;
      arm_auto_hide(state);
      return 0;
    case WM_WTSSESSION_CHANGE:
      if (wparam == WTS_SESSION_UNLOCK) reinstall_hooks(state.hook_thread_id);
      return 0;
    case WM_DPICHANGED:
      if (const auto* rect = reinterpret_cast<const RECT*>(lparam)) {
        const layout::Size size =
            window_size_in(state, work_area_of(MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST)));
        set_window_pos_dpi(hwnd, rect->left, rect->top, size.width, size.height);
      }
      return 0;
    case WM_GETDPISCALEDSIZE:
      if (auto* size = reinterpret_cast<SIZE*>(lparam)) {
        // The window is asked when most of it is on the new monitor already.
        const layout::Size wanted =
            window_size_in(state, work_area_of(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)));
        size->cx = wanted.width;
        size->cy = wanted.height;
      }
      return TRUE;
    case WM_HOTKEY:
      if (wparam == HOTKEY_OPEN) {
        const POINT p = cursor_pos();
        toggle_at(state, p.x, p.y);
      }
      return 0;
    case WM_APP_TOGGLE:
      on_toggle_message(state, wparam, lparam);
      return 0;
    case WM_APP_LAUNCH_ERROR:
      on_launch_error(state, lparam);
      return 0;
    case WM_APP_PREPARE:
      on_prepare(state);
      return 0;
    case WM_APP_ASK_ICONS:
      on_ask_icons(state);
      return 0;
    case WM_APP_ICON_LOADED:
      on_icon_loaded(state, lparam);
      return 0;
    case WM_APP_PICTURE_LOADED:
      on_picture_loaded(state, lparam);
      return 0;
    case WM_APP_TRAY:
      tray::on_notify(state, lparam);
      return 0;
    case backup::WM_APP_BACKUP_DONE:
      on_backup_done(state, lparam);
      return 0;
    case WM_APP_FOLDER_LISTED:
      foldermenu::on_listing(state, lparam);
      return 0;
    case WM_APP_TILES_ADDED:
      on_tiles_added(state, lparam);
      return 0;
    default:
      if (message == state.taskbar_created_msg && message != 0) {
        tray::add(hwnd);
        return 0;
      }
      if (message == state.menu_probe_msg && message != 0) {
        menu::answer_probe(hwnd, reinterpret_cast<HWND>(wparam));
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* state = static_cast<WindowState*>(create->lpCreateParams);
    state->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  WindowState* state = state_of(hwnd);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (!state) return DefWindowProcW(hwnd, message, wparam, lparam);
  return dispatch(*state, hwnd, message, wparam, lparam);
}

}  // namespace window
