/*
 * Holds the arithmetic and decisions of dragging, resizing and wheel turning as functions without
 * state of their own. A hit becomes a DragTarget in target_of_hit, filter_target turns drops that
 * are not allowed into TargetNone, and cell_target translates what is left for the edit code.
 */
#include "core/drag.h"

#include <cstdlib>

namespace drag {

std::optional<edit::CellTarget> cell_target(const DragTarget& target) {
  if (const auto* cell = std::get_if<TargetCell>(&target))
    return edit::CellTarget{cell->tab, false, cell->row, cell->col};
  if (const auto* tab = std::get_if<TargetTab>(&target))
    return edit::CellTarget{tab->tab, true, 0, 0};
  return std::nullopt;
}

// In list view a hit on a cell stands for the whole current tab, as its row and column are
// dropped.
DragTarget target_of_hit(const layout::Hit& hit, std::size_t current_tab, bool list_view) {
  if (const auto* tab = std::get_if<layout::HitTab>(&hit))
    return TargetTab{static_cast<std::size_t>(tab->index)};
  if (const auto* cell = std::get_if<layout::HitCell>(&hit)) {
    if (list_view) return TargetTab{current_tab};
    return TargetCell{cell->row, cell->col, current_tab};
  }
  return TargetNone{};
}

// Two drops are refused: with Ctrl onto a cell that has a tile, and without Ctrl onto the tab the
// drag came from. With Ctrl that same tab stays a target.
DragTarget filter_target(const DragTarget& target, bool ctrl_down, bool target_cell_has_tile,
                         std::size_t source_tab) {
  if (std::holds_alternative<TargetCell>(target) && ctrl_down && target_cell_has_tile)
    return TargetNone{};
  if (const auto* tab = std::get_if<TargetTab>(&target);
      tab && !ctrl_down && tab->tab == source_tab)
    return TargetNone{};
  return target;
}

// The limit itself is still inside: with a box of 4, a distance of 4 is no drag and 5 is. Widening
// first keeps the absolute value of the smallest int32 defined.
bool beyond_drag_box(std::int32_t dx, std::int32_t dy, std::int32_t box_x, std::int32_t box_y) {
  return std::llabs(static_cast<long long>(dx)) > box_x ||
         std::llabs(static_cast<long long>(dy)) > box_y;
}

DraggingTab tab_drag_at(std::optional<std::uint64_t> slot, std::size_t source_tab) {
  DraggingTab drag;
  drag.source_tab = source_tab;
  // Slots are the gaps around tabs, so tab 2 lies between slots 2 and 3 and dropping it at either
  // changes nothing.
  if (slot && *slot != source_tab && *slot != std::uint64_t{source_tab} + 1) {
    drag.moves = true;
    drag.slot = *slot;
  }
  return drag;
}

layout::GridSize resized_grid(const layout::Layout& start, layout::Size start_size, std::int32_t dx,
                              std::int32_t dy, std::int32_t room_width, std::int32_t room_height,
                              layout::ResizeEdge edge) {
  // Adds in 64 bits and clamps to the int32 range, so an extreme drag cannot overflow.
  const auto add = [](std::int32_t a, std::int32_t b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(sum > INT32_MAX   ? INT32_MAX
                                     : sum < INT32_MIN ? INT32_MIN
                                                       : sum);
  };
  const layout::GridSize most = layout::max_grid_size(start, room_width, room_height);
  const layout::GridSize wanted = layout::grid_size_for_client(
      start, add(start_size.width, dx), add(start_size.height, dy), 1, 1, most.cols, most.rows);
  // The dimension the dragged edge doesn't control stays as it was at the start.
  switch (edge) {
    case layout::ResizeEdge::right:
      return layout::GridSize{wanted.cols, start.rows};
    case layout::ResizeEdge::bottom:
      return layout::GridSize{start.cols, wanted.rows};
    case layout::ResizeEdge::bottom_right:
      return wanted;
    default:
      return layout::GridSize{start.cols, start.rows};
  }
}

WheelTurn wheel_turn(std::int32_t remainder, std::int32_t delta) {
  // A remainder counts only while the direction stays the same. 80 left and a delta of 60 make
  // 140: one step, 20 kept, returned as -1. With a delta of -60 the 80 is dropped, leaving -60 and
  // no step.
  const bool same_direction = (remainder < 0) == (delta < 0) && remainder != 0;
  const std::int64_t total = std::int64_t{same_direction ? remainder : 0} + delta;
  const std::int64_t steps = total / 120;
  return WheelTurn{static_cast<std::int32_t>(total - steps * 120), -steps};
}

}  // namespace drag
