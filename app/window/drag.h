// The left button over the launcher window: presses, tile and tab drags and
// edge resizing, carried out on the window state. The decisions themselves
// are the pure ones of core/drag.h.
#pragma once

#include <windows.h>

#include "app/window/window.h"
#include "core/drag.h"

namespace drag {

// Each gives true when the press state machine took the message.
bool on_button_down(window::WindowState& state, int x, int y);
bool on_mouse_move(window::WindowState& state, int x, int y);
bool on_button_up(window::WindowState& state, int x, int y);

// Esc, or the capture taken by another window. A cancelled edge resize puts
// the grid back to its size at the press: nothing unsaved stays behind.
void cancel(window::WindowState& state);

layout::ResizeEdge edge_cursor(const window::WindowState& state, int x, int y);
void on_ctrl_change(window::WindowState& state);
DragTarget drop_target_at(const window::WindowState& state, int x, int y);
void kill_hold_timer(window::WindowState& state);

}  // namespace drag
