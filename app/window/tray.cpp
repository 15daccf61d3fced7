#include "app/window/tray.h"

#include <shellapi.h>

#include "app/window/menus.h"
#include "app/window/settings_apply.h"

namespace tray {
namespace {

NOTIFYICONDATAW icon_data(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = ICON_ID;
  return data;
}

bool can_open_settings(const window::WindowState& state) {
  return static_cast<bool>(state.modals.settings);
}

bool can_open_about(const window::WindowState& state) {
  return static_cast<bool>(state.modals.about);
}

// The theme the entry named when the menu opened; a theme changed meanwhile
// is left as it is.
void switch_theme(window::WindowState& state, model::Theme to) {
  if (state.config.settings.theme == to) return;
  state.change_config().settings.theme = to;
  window::repaint(state);
  window::save_config(state);
}

void tray_menu(window::WindowState& state) {
  const POINT at = window::cursor_pos();
  const model::Theme named = menu::other_theme(state.config.settings.theme);
  const unsigned chosen =
      window::popup_menu(state, at,
                         menu::tray_entries(state.config.settings.theme, can_open_settings(state),
                                            can_open_about(state)));
  if (chosen >= menu::tray_cmd::FIRST_PAGE &&
      chosen < menu::tray_cmd::FIRST_PAGE + settings::PAGE_COUNT)
    return window::run_settings(state, chosen - menu::tray_cmd::FIRST_PAGE);
  switch (chosen) {
    case menu::tray_cmd::SHOW:
      return window::show_at(state, at.x, at.y);
    case menu::tray_cmd::THEME:
      return switch_theme(state, named);
    case menu::tray_cmd::ABOUT:
      return window::open_about(state);
    case menu::tray_cmd::QUIT:
      return window::quit(state);
    default:
      return;
  }
}

}  // namespace

HICON app_icon(int size) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       size, size, LR_SHARED));
}

void add(HWND window) {
  NOTIFYICONDATAW data = icon_data(window);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = window::WM_APP_TRAY;
  data.hIcon = app_icon(GetSystemMetrics(SM_CXSMICON));
  if (!data.hIcon) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wcscpy_s(data.szTip, L"Vorlapan");
  Shell_NotifyIconW(NIM_ADD, &data);
}

void remove(HWND window) {
  NOTIFYICONDATAW data = icon_data(window);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void on_notify(window::WindowState& state, LPARAM lparam) {
  switch (LOWORD(lparam)) {
    case WM_LBUTTONUP: {
      const POINT at = window::cursor_pos();
      return window::toggle_at(state, at.x, at.y);
    }
    case WM_RBUTTONUP:
      return tray_menu(state);
    default:
      return;
  }
}

}  // namespace tray

namespace window {

void on_caption_menu(WindowState& state, int x, int y) {
  const unsigned chosen = popup_menu(
      state, POINT{x, y},
      menu::caption_entries(tray::can_open_settings(state), tray::can_open_about(state)));
  if (chosen >= menu::caption_cmd::FIRST_PAGE &&
      chosen < menu::caption_cmd::FIRST_PAGE + settings::PAGE_COUNT)
    return run_settings(state, chosen - menu::caption_cmd::FIRST_PAGE);
  if (chosen == menu::caption_cmd::ABOUT) return open_about(state);
  if (chosen == menu::caption_cmd::QUIT) quit(state);
}

void open_about(WindowState& state) {
  if (!state.modals.about || !may_open_dialog(state)) return;
  {
    const ModalScope modal(state);
    state.modals.about(state.hwnd, tray::VERSION);
  }
  // The pointer may have left the window while the box was up.
  state.tracking_mouse = false;
  arm_auto_hide(state);
}

}  // namespace window
