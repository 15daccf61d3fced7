// The tip texts of the tiles: one tooltip control of the main window with a
// tool for each cell on the screen, whose text is asked for only when it is
// about to show, so that changing tiles needs no new tools. A tab shown as
// a list has none.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <optional>

#include "core/layout.h"

namespace window {
struct WindowState;
void on_tooltip_text(WindowState& state, NMTTDISPINFOW& info);
}  // namespace window

namespace tooltip {

// The tooltip window of the main window; null when none can be made.
HWND create(HWND main_window);

// The tool of a cell: row × cols + col, in 32 bits, which hold every cell of
// the largest grid.
UINT_PTR tool_id(std::uint16_t row, std::uint16_t col, std::uint16_t cols);
std::optional<layout::Cell> cell_of_tool(UINT_PTR id, std::uint16_t cols);

// A tool for each cell of the grid that lies in the window's client area.
void rebuild(window::WindowState& state);
void remove_all(window::WindowState& state);
// Tools while the current tab is a grid, none while it is a list.
void follow_tab(window::WindowState& state);

}  // namespace tooltip
