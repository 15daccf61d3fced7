#include "app/window/window.h"

#include <wtsapi32.h>

#include <memory>
#include <string>

#include "app/window/dragdrop.h"
#include "app/window/hook.h"
#include "app/window/menu_probe.h"
#include "app/window/settings_apply.h"
#include "app/window/tooltips.h"
#include "app/window/tray.h"
#include "app/store.h"
#include "app/win/util.h"
#include "core/edit.h"

namespace window {
namespace {

static_assert(hook::WM_APP_TOGGLE == WM_APP_TOGGLE, "the hooks post the window's own toggle");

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

// Keys, buttons, the wheel and the pointer moving, as the window takes them,
// and a summon, by the hook, the open key or a second start.
bool is_input(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_HOTKEY ||
         message == WM_APP_TOGGLE;
}

// Milliseconds until the input taken last has rested AHEAD_INPUT_REST.
DWORD input_rest_left(ULONGLONG last_input) {
  const ULONGLONG since = GetTickCount64() - last_input;
  const auto rest = static_cast<ULONGLONG>(AHEAD_INPUT_REST.count());
  return since >= rest ? 0 : static_cast<DWORD>(rest - since);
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
  ULONGLONG last_input = 0;
  for (;;) {
    // Pages are drawn ahead only while nothing waits and the input rests, a
    // slice at a time.
    while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (const DWORD rest = input_rest_left(last_input); rest > 0 && ahead_due(*state)) {
        MsgWaitForMultipleObjectsEx(0, nullptr, rest, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        continue;
      }
      if (!draw_ahead(*state)) break;
    }
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    if (is_input(msg.message)) last_input = GetTickCount64();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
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
