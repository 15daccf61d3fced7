/*
 * Finds where a focus or selection moves to with saturating unsigned arithmetic. Two small
 * helpers, one stopping at 0 and one at a given last index, do most of the work, and the public
 * steps add a clamp where a stale position may come in. Nothing is remembered between calls: the
 * current position comes in as an argument and the new one goes out as the result.
 */
#include "core/nav.h"

#include <algorithm>
#include <cstdint>

namespace nav {
namespace {

std::uint64_t back(std::uint64_t value, std::uint64_t by) { return value < by ? 0 : value - by; }

// Compares before adding, so the sum cannot wrap; by > last comes first because last - by would
// otherwise wrap. With last 5, value 4 and by 3, 4 > 2 gives 5.
std::uint64_t on(std::uint64_t value, std::uint64_t by, std::uint64_t last) {
  return by > last || value > last - by ? last : value + by;
}

// The last index of a run of count, taken as 0 for an empty run.
std::uint64_t last_of(std::uint64_t count) { return count == 0 ? 0 : count - 1; }

std::uint16_t narrow(std::uint64_t value) { return static_cast<std::uint16_t>(value); }

}  // namespace

std::uint64_t step_index(std::uint64_t index, std::uint64_t count, std::int32_t delta) {
  if (count == 0) return 0;
  // Widened to 64 bits before the negation, since the smallest int32 has no positive counterpart
  // in 32 bits.
  const auto magnitude = static_cast<std::uint64_t>(delta < 0 ? -std::int64_t{delta} : delta);
  // back guards just the lower end, so min brings in a stale index: index 9, count 3, delta -1
  // gives 8, then 2.
  if (delta < 0) return std::min(back(index, magnitude), count - 1);
  return on(index, magnitude, count - 1);
}

layout::Cell step_cell(std::optional<layout::Cell> focus, Direction direction, std::uint16_t cols,
                       std::uint16_t rows) {
  if (!focus) return {0, 0};
  layout::Cell cell = *focus;
  switch (direction) {
    case Direction::up:
      cell.row = narrow(back(cell.row, 1));
      break;
    case Direction::down:
      // Cut to the last row before narrowing, so the cast loses nothing; with no rows it lands on
      // row 0.
      cell.row = narrow(std::min<std::uint64_t>(cell.row + 1u, last_of(rows)));
      break;
    case Direction::left:
      cell.col = narrow(back(cell.col, 1));
      break;
    case Direction::right:
      cell.col = narrow(std::min<std::uint64_t>(cell.col + 1u, last_of(cols)));
      break;
  }
  return cell;
}

std::optional<std::uint64_t> step_list(std::optional<std::uint64_t> focus, Direction direction,
                                       std::uint64_t count, std::uint64_t per_col) {
  if (count == 0) return std::nullopt;
  if (!focus) return 0;
  const std::uint64_t last = count - 1;
  // Clamped before the step, unlike step_index: with 3 entries a stale focus of 9 counts as 2, and
  // up then gives 1.
  const std::uint64_t i = std::min(*focus, last);
  switch (direction) {
    case Direction::up:
      return back(i, 1);
    case Direction::down:
      return on(i, 1, last);
    case Direction::left:
      return back(i, per_col);
    case Direction::right:
      return on(i, per_col, last);
  }
  return i;
}

}  // namespace nav
