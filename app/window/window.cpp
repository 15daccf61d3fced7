#include "app/window/window.h"

#include <windowsx.h>
#include <wtsapi32.h>

#include <memory>
#include <string>

#include "app/backup/backup.h"
#include "app/window/drag.h"
#include "app/window/dragdrop.h"
#include "app/window/foldermenu.h"
#include "app/window/hook.h"
#include "app/window/menu_probe.h"
#include "app/window/menus.h"
#include "app/window/settings_apply.h"
#include "app/window/tooltips.h"
#include "app/window/tray.h"
#include "app/store.h"
#include "app/win/util.h"
#include "core/edit.h"

namespace window {
namespace {

static_assert(hook::WM_APP_TOGGLE == WM_APP_TOGGLE, "the hooks post the window's own toggle");

WindowState* state_of(HWND hwnd) {
  return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void register_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = 0;  // no double-click messages
  wc.lpfnWndProc = wnd_proc;
  wc.hInstance = instance;
  wc.hIcon = tray::app_icon(GetSystemMetrics(SM_CXICON));
  wc.hIconSm = tray::app_icon(GetSystemMetrics(SM_CXSMICON));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = CLASS_NAME;
  RegisterClassExW(&wc);
}

bool is_double_ctrl(const model::OpenKey& key) {
  return std::holds_alternative<model::OpenKeyDoubleCtrl>(key);
}

hook::HookConfig hook_config(const model::Settings& settings) {
  return hook::HookConfig{settings.excluded, is_double_ctrl(settings.open_key)};
}

void register_open_hotkey(WindowState& state) {
  const auto* combo = std::get_if<model::OpenKeyCombo>(&state.config.settings.open_key);
  if (!combo) return;
  if (!RegisterHotKey(state.hwnd, HOTKEY_OPEN, combo->modifiers | MOD_NOREPEAT, combo->vk))
    message_box(state, "開くキーの組み合わせはほかのアプリが使っています。設定で変えてください。",
                MB_ICONWARNING);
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

void run(model::Config config, std::filesystem::path data_dir) {
  // The window procedure reaches the state through the window's user data;
  // it lives here until the message loop has ended, so every handler,
  // including one that destroys the window, sees it whole.
  auto state = std::make_unique<WindowState>();
  state->change_config() = std::move(config);
  state->data_dir = std::move(data_dir);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!instance) return;
  register_class(instance);
  state->hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CLASS_NAME, TITLE, WS_POPUP, 0, 0,
                                100, 100, nullptr, nullptr, instance, state.get());
  if (!state->hwnd) return;
  state->launcher.emplace(launch::start(state->hwnd));
  // Without a renderer the window paints nothing for the whole run.
  if (auto renderer = render::create(state->hwnd)) state->renderer = std::move(*renderer);
  state->icon_queue = icons::start_pool(state->hwnd);
  PostMessageW(state->hwnd, WM_APP_PREPARE, 0, 0);
  state->tooltip_hwnd = tooltip::create(state->hwnd);
  dragdrop::register_target(state->hwnd);
  apply_capture_exclusion(*state);
  state->taskbar_created_msg = RegisterWindowMessageW(L"TaskbarCreated");
  tray::add(state->hwnd);
  state->menu_probe_msg = menu::probe_message();
  state->hook_thread_id = hook::start(state->hwnd, hook_config(state->config.settings));
  register_open_hotkey(*state);
  SetTimer(state->hwnd, TIMER_HOOK_WATCHDOG, 2000, nullptr);
  WTSRegisterSessionNotification(state->hwnd, NOTIFY_FOR_THIS_SESSION);

  MSG msg;
  for (;;) {
    // Pages are drawn ahead only while nothing waits, a slice at a time.
    while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && draw_ahead(*state)) {
    }
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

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

void signal_running_instance() {
  const HWND running = FindWindowW(CLASS_NAME, nullptr);
  if (!running) return;
  // Only the running instance may take the foreground, not any process.
  DWORD process_id = 0;
  if (GetWindowThreadProcessId(running, &process_id) && process_id)
    AllowSetForegroundWindow(process_id);
  PostMessageW(running, WM_APP_TOGGLE, 0, 0);
}

bool is_own_process_window(HWND window) {
  DWORD process_id = 0;
  if (!window) return false;
  GetWindowThreadProcessId(window, &process_id);
  return process_id != 0 && process_id == GetCurrentProcessId();
}

layout::Layout layout_metrics(const WindowState& state) {
  const model::Library& library = state.config.library;
  return layout::build(state.config.settings, library.cols, library.rows, state.dpi);
}

std::size_t current_tab(const WindowState& state) {
  return edit::current_tab(state.config.library);
}

const model::Tab* shown_tab(const WindowState& state) {
  const model::Library& library = state.config.library;
  return library.tabs.empty() ? nullptr : &library.tabs[current_tab(state)];
}

bool shown_as_list(const WindowState& state) {
  const model::Tab* tab = shown_tab(state);
  return tab && tab->view == model::View::list;
}

layout::Size client_size(const WindowState& state) {
  RECT rect{};
  GetClientRect(state.hwnd, &rect);
  return layout::Size{rect.right - rect.left, rect.bottom - rect.top};
}

layout::Hit hit_at(const WindowState& state, int x, int y) {
  const layout::Layout metrics = layout_metrics(state);
  const model::Library& library = state.config.library;
  const layout::Hit hit = layout::hit_test(metrics, x, y, library.tabs.size());
  if (!std::holds_alternative<layout::HitCell>(hit) || library.tabs.empty()) return hit;
  const model::Tab& tab = library.tabs[current_tab(state)];
  if (tab.view != model::View::list) return hit;
  const std::vector<edit::Cell> cells = edit::occupied_cells(tab);
  const auto line = layout::list_hit_test(metrics, x, y, cells.size());
  if (!line) return layout::HitNothing{};
  return layout::HitCell{cells[*line].row, cells[*line].col};
}

void save_config(WindowState& state) {
  const auto saved = store::save(state.data_dir, state.config);
  // While the box is up, its loop goes on handling posted messages, and
  // those that change the configuration save again: each would open another
  // box inside this one, without end. The next save after it closes tells
  // what still fails.
  if (saved || state.save_error_shown) return;
  state.save_error_shown = true;
  message_box(state, "設定を保存できません: " + saved.error(), MB_ICONERROR);
  state.save_error_shown = false;
}

int message_box(WindowState& state, std::string_view text, UINT flags) {
  const ModalScope modal(state);
  return state.modals.message_box(state.hwnd, text, flags);
}

bool ask_yes_no(WindowState& state, std::string_view text) {
  return message_box(state, text, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

std::optional<model::Item> clone_tile_at(const WindowState& state, std::uint16_t row,
                                         std::uint16_t col) {
  const model::Library& library = state.config.library;
  if (library.tabs.empty()) return std::nullopt;
  for (const model::Item& item : library.tabs[current_tab(state)].items)
    if (item.row == row && item.col == col) return model::clone_item(item);
  return std::nullopt;
}

void quit(WindowState& state) { DestroyWindow(state.hwnd); }

void on_launch_error(WindowState& state, LPARAM lparam) {
  const auto text = util::take_boxed<std::string>(WM_APP_LAUNCH_ERROR, lparam);
  if (!text) return;
  message_box(state, *text, MB_TOPMOST | MB_SETFOREGROUND | MB_ICONERROR);
}

void reinstall_hooks(std::uint32_t hook_thread_id) {
  PostThreadMessageW(hook_thread_id, hook::WM_APP_HOOK_REINSTALL, 0, 0);
}

void on_hook_watchdog(WindowState& state) {
  hook::WatchdogSample sample;
  sample.mouse_events = hook::MOUSE_EVENTS.load();
  const POINT cursor = cursor_pos();
  sample.cursor_x = cursor.x;
  sample.cursor_y = cursor.y;
  if (is_double_ctrl(state.config.settings.open_key)) {
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    const std::uint32_t kbd_events = hook::KBD_EVENTS.load();
    sample.keyboard = hook::KeyboardSample{kbd_events, GetLastInputInfo(&input) ? input.dwTime : 0};
  }
  if (hook::watchdog_wants_reinstall(state.cursor_watch, state.hook_watch, sample))
    reinstall_hooks(state.hook_thread_id);
}

void send_hook_exclusions(WindowState& state, std::vector<std::string> exclusions) {
  util::post_boxed_to_thread(state.hook_thread_id, hook::WM_APP_HOOK_EXCLUSIONS,
                             hook::Exclusions(std::move(exclusions)));
}

void apply_open_key(WindowState& state, const model::OpenKey& old_key,
                    const model::OpenKey& new_key) {
  if (old_key == new_key) return;
  if (std::holds_alternative<model::OpenKeyCombo>(old_key)) unregister_open_hotkey(state.hwnd);
  if (const auto* combo = std::get_if<model::OpenKeyCombo>(&new_key)) {
    if (!RegisterHotKey(state.hwnd, HOTKEY_OPEN, combo->modifiers | MOD_NOREPEAT, combo->vk))
      message_box(state, "開くキーの組み合わせを登録できませんでした。設定で変えてください。",
                  MB_ICONWARNING);
  }
  PostThreadMessageW(state.hook_thread_id, hook::WM_APP_HOOK_OPEN_KEY,
                     is_double_ctrl(new_key) ? 1 : 0, 0);
}

bool set_window_pos_dpi(HWND window, int x, int y, int width, int height) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

bool unregister_open_hotkey(HWND window) { return UnregisterHotKey(window, HOTKEY_OPEN); }

}  // namespace window
