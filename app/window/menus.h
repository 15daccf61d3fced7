// The context menus of the launcher window: on a tab header, on a tile (or a
// line of a list tab) and on an empty cell, with what each command does to
// the library and what it does with the answer of the dialog it opens.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/props/props.h"
#include "app/window/menu.h"
#include "app/window/window.h"
#include "core/edit.h"
#include "core/layout.h"

namespace window {

// A right button released at a point of the client area.
void on_right_button_up(WindowState& state, int x, int y);
// `entry` names the tile of a Cell hit by its position in the current tab;
// none for an empty cell. The menu opens at the screen point.
void on_context_menu(WindowState& state, const layout::Hit& hit, std::optional<std::size_t> entry,
                     POINT at);
// The tile under a client point, by its position in the current tab: a line
// of a list tab names its own tile, a cell the first tile naming it.
std::optional<std::size_t> entry_at(const WindowState& state, int x, int y);

props::PropsContext props_context(const WindowState& state, const model::Item& item);
// The selection when it holds the tile at the cell, else that tile alone.
std::vector<edit::CellRef> style_targets(const WindowState& state, std::uint16_t row,
                                         std::uint16_t col);

// Shows a menu over the window, counted as one of its modal loops; the
// chosen id, 0 for none.
unsigned popup_menu(WindowState& state, POINT at, const std::vector<menu::MenuEntry>& entries);

}  // namespace window
