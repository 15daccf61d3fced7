// The tray icon, which shows and hides the launcher and offers its menu, and
// the caption menu of the launcher's top bar with the same commands.
#pragma once

#include <windows.h>

#include "app/window/window.h"

namespace tray {

inline constexpr UINT ICON_ID = 1;
inline constexpr char VERSION[] = "1.3.0";

// The application icon (resource 1) at size × size pixels, shared, never to
// be destroyed; null when the module has none.
HICON app_icon(int size);
// Failures are ignored: a missing icon comes back with "TaskbarCreated".
void add(HWND window);
void remove(HWND window);
// WM_APP_TRAY; the mouse message is the low word of lParam.
void on_notify(window::WindowState& state, LPARAM lparam);

}  // namespace tray

namespace window {

// WM_NCRBUTTONUP on the top bar, at a screen point.
void on_caption_menu(WindowState& state, int x, int y);
void open_about(WindowState& state);

}  // namespace window
