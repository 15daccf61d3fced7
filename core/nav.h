#pragma once

// Where one step of the keyboard focus or of the tab selection lands. Every
// step saturates: an edge stops it, nothing wraps around, and no input, however
// stale or far outside, makes it overflow.

#include <cstdint>
#include <optional>

#include "core/layout.h"

namespace nav {

// The same codes serve the grid and the list view. A value outside these
// four leaves the focus where it is.
enum class Direction : std::uint8_t { up = 0, down = 1, left = 2, right = 3 };

// index + delta kept within 0..count - 1; 0 when there is nothing to choose.
std::uint64_t step_index(std::uint64_t index, std::uint64_t count, std::int32_t delta);

// One cell in the direction, inside a cols × rows grid; (0, 0) when nothing
// had the focus. Empty cells take the focus like any other.
layout::Cell step_cell(std::optional<layout::Cell> focus, Direction direction, std::uint16_t cols,
                       std::uint16_t rows);

// One entry up or down, or one column (per_col entries) back or on, among
// count list entries; a stale index is first taken as the last entry. No
// entries drop the focus; no focus starts at entry 0.
std::optional<std::uint64_t> step_list(std::optional<std::uint64_t> focus, Direction direction,
                                       std::uint64_t count, std::uint64_t per_col);

}  // namespace nav
