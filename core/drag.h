// The pure decisions of the left button over the launcher window: what a
// press starts, when a move becomes a drag, where a dragged tile would land,
// which slot a dragged tab takes, the grid size while an edge is dragged,
// and how wheel turns become tab steps. The window carries them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "core/edit.h"
#include "core/layout.h"

namespace drag {

// Where a dragged tile would land.
struct TargetCell {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  std::size_t tab = 0;
  bool operator==(const TargetCell&) const = default;
};
struct TargetTab {  // the first free cell of that tab
  std::size_t tab = 0;
  bool operator==(const TargetTab&) const = default;
};
struct TargetNone {
  bool operator==(const TargetNone&) const = default;
};
using DragTarget = std::variant<TargetCell, TargetTab, TargetNone>;

// What the left button is doing.
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct PressedTile {
  std::int32_t x = 0, y = 0;  // the press point, client coordinates
  std::uint16_t row = 0, col = 0;
  bool operator==(const PressedTile&) const = default;
};
struct DraggingTile {
  DragTarget target = TargetNone{};
  std::size_t source_tab = 0;
  std::uint16_t source_row = 0, source_col = 0;
  std::int32_t last_x = 0, last_y = 0;
  bool operator==(const DraggingTile&) const = default;
};
struct PressedTab {
  std::size_t tab = 0;
  std::int32_t x = 0, y = 0;
  bool operator==(const PressedTab&) const = default;
};
struct DraggingTab {
  bool moves = false;      // dropping at `slot` would change the order
  std::uint64_t slot = 0;  // meaningless while `moves` is false
  std::size_t source_tab = 0;
  bool operator==(const DraggingTab&) const = default;
};
struct ResizingEdge {
  std::int32_t x = 0, y = 0;
  std::uint16_t start_cols = 0, start_rows = 0;
  layout::ResizeEdge edge = layout::ResizeEdge::none;
  layout::Size start_size;  // the client size at the press
  bool operator==(const ResizingEdge&) const = default;
};
using PressState =
    std::variant<Idle, PressedTile, DraggingTile, PressedTab, DraggingTab, ResizingEdge>;

// A Cell or Tab target as the editing operations take it.
std::optional<edit::CellTarget> cell_target(const DragTarget& target);

// The target under a plain grid hit: a tab header is that tab, a cell is the
// cell of the current tab (the current tab itself when it is a list).
DragTarget target_of_hit(const layout::Hit& hit, std::size_t current_tab, bool list_view);

// A copy never lands on a tile, and a tile is not moved to its own tab's
// first free cell.
DragTarget filter_target(const DragTarget& target, bool ctrl_down, bool target_cell_has_tile,
                         std::size_t source_tab);

// Whether a pointer this far from the press point has left the drag box (a
// move of exactly the box size is still no drag).
bool beyond_drag_box(std::int32_t dx, std::int32_t dy, std::int32_t box_x, std::int32_t box_y);

// The tab drag at an insertion slot (none when the pointer is not over the
// strip): it moves only when the slot is neither the tab's own place nor the
// place right after it.
DraggingTab tab_drag_at(std::optional<std::uint64_t> slot, std::size_t source_tab);

// The grid while an edge is dragged: `start` is the layout at the press
// (the grid size then) and `start_size` the window's client size then, which
// is smaller than the layout's when the window was kept inside its work
// area; (dx, dy) is the pointer's way since the press, so the edge follows
// the pointer from where it really was. `room` is the space from the
// window's top-left corner to the work area's right and bottom edges. The
// right edge changes only columns, the bottom edge only rows, the corner both.
layout::GridSize resized_grid(const layout::Layout& start, layout::Size start_size, std::int32_t dx,
                              std::int32_t dy, std::int32_t room_width, std::int32_t room_height,
                              layout::ResizeEdge edge);

// Wheel turns: a remainder of the same direction carries over, a change of
// direction drops it; every whole 120 is one tab step, away from the user
// towards earlier tabs.
struct WheelTurn {
  std::int32_t remainder = 0;
  std::int64_t steps = 0;  // negative: earlier tabs
  bool operator==(const WheelTurn&) const = default;
};
WheelTurn wheel_turn(std::int32_t remainder, std::int32_t delta);

}  // namespace drag
