#pragma once

#include <windows.h>

namespace fullscreen {

// Whether the window covers the whole monitor that holds the point (a game or
// a presentation), the desktop itself excluded.
bool is_fullscreen_at(HWND window, int x, int y);

}  // namespace fullscreen
