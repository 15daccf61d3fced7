/*
 * Tables of cases drive three stepping functions: one moves an index along a row of tabs, one
 * moves a focused cell in a grid, and one moves a focused entry in a list laid out in columns.
 * Every test compares the result of one call per case with a literal answer, so the cases share no
 * state and can stand in any order. Moves stop at the ends instead of wrapping. The tables also
 * cover positions that are already out of range and sizes near the limits of the integer types.
 */
#include "core/nav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

using layout::Cell;
using nav::Direction;

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
// The cases expect this direction to move nothing: a valid focus stays, a missing one becomes the
// first cell, and a stale list index is only brought into range.
constexpr auto UNKNOWN = static_cast<Direction>(9);

TEST(NavStepIndex, ClampsToTheTabsWithoutWrapping) {
  struct Case {
    std::uint64_t index, count;
    std::int32_t delta;
    std::uint64_t expected;
  };
  // The step is taken before clamping: 10 of 5 by -1 becomes 9 and then 4, where clamping first
  // would give 3. A count of 0 gives 0. I32_MIN has no positive counterpart in 32 bits, yet its
  // whole 2147483648 must be subtracted.
  const Case cases[] = {
      {0, 5, -1, 0},
      {4, 5, 1, 4},
      {2, 5, -1, 1},
      {2, 5, 1, 3},
      {1, 5, -3, 0},  // several wheel notches at once
      {1, 5, 3, 4},
      {3, 5, 0, 3},
      {3, 0, 1, 0},
      {U64_MAX, 0, -1, 0},
      {10, 5, -1, 4},  // a stale index still lands on a tab
      {U64_MAX, U64_MAX, I32_MAX, U64_MAX - 1},
      {U64_MAX, U64_MAX, I32_MIN, U64_MAX - 1 - 2147483647},
      {0, U64_MAX, I32_MIN, 0},
      {5, U64_MAX, I32_MIN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nav::step_index(c.index, c.count, c.delta), c.expected)
        << c.index << " of " << c.count << " by " << c.delta;
  }
}

TEST(NavStepCell, MovesOneCellAndStopsAtTheEdges) {
  struct Case {
    std::optional<Cell> focus;
    Direction direction;
    std::uint16_t cols, rows;
    Cell expected;
  };
  // Cells are {row, col} but the size is given as columns, then rows, so 6, 5 allows rows 0 to 4
  // and columns 0 to 5. Only the axis of the move is clamped, which is why {9, 9} going down keeps
  // column 9.
  const Case cases[] = {
      {std::nullopt, Direction::left, 6, 5, {0, 0}},
      {std::nullopt, Direction::down, 6, 5, {0, 0}},
      {std::nullopt, UNKNOWN, 6, 5, {0, 0}},
      {Cell{0, 3}, Direction::up, 6, 5, {0, 3}},
      {Cell{4, 5}, Direction::right, 6, 5, {4, 5}},
      {Cell{4, 5}, Direction::down, 6, 5, {4, 5}},
      {Cell{2, 0}, Direction::left, 6, 5, {2, 0}},
      {Cell{2, 2}, Direction::up, 6, 5, {1, 2}},
      {Cell{2, 2}, Direction::down, 6, 5, {3, 2}},
      {Cell{2, 2}, Direction::left, 6, 5, {2, 1}},
      {Cell{2, 2}, Direction::right, 6, 5, {2, 3}},
      {Cell{2, 2}, UNKNOWN, 6, 5, {2, 2}},
      // An empty grid keeps the focus at row and column 0.
      {Cell{3, 3}, Direction::right, 0, 0, {3, 0}},
      {Cell{3, 3}, Direction::down, 0, 0, {0, 3}},
      // A focus left outside a grid that has shrunk comes back in one step.
      {Cell{9, 9}, Direction::down, 6, 5, {4, 9}},
      {Cell{9, 9}, Direction::right, 6, 5, {9, 5}},
      // Unsigned coordinates saturate at both ends.
      {Cell{0, 0}, Direction::up, 65535, 65535, {0, 0}},
      {Cell{0, 0}, Direction::left, 65535, 65535, {0, 0}},
      {Cell{65535, 65535}, Direction::down, 65535, 65535, {65534, 65535}},
      {Cell{65535, 65535}, Direction::right, 65535, 65535, {65535, 65534}},
      {Cell{65534, 65534}, Direction::down, 65535, 65535, {65534, 65534}},
      {Cell{65535, 65535}, Direction::up, 65535, 65535, {65534, 65535}},
  };
  for (const Case& c : cases) {
    const Cell got = nav::step_cell(c.focus, c.direction, c.cols, c.rows);
    EXPECT_EQ(got, c.expected) << "direction " << static_cast<int>(c.direction) << " to ("
                               << got.row << ", " << got.col << ")";
  }
}

TEST(NavStepList, MovesByEntryOrByColumn) {
  struct Case {
    std::optional<std::uint64_t> focus;
    Direction direction;
    std::uint64_t count, per_col;
    std::optional<std::uint64_t> expected;
  };
  // Seven entries by three fill the columns 0-2, 3-5 and 6. Left and right move by per_col, so a
  // per_col of 0 moves nothing. Here a stale index is clamped before the step: 9 becomes 6, and
  // left of that is 3.
  const Case cases[] = {
      {1, Direction::right, 7, 3, 4},
      {5, Direction::right, 7, 3, 6},  // from the last column: the last entry
      {2, Direction::left, 7, 3, 0},   // from the first column: entry 0
      {4, Direction::left, 7, 3, 1},
      {6, Direction::down, 7, 3, 6},
      {0, Direction::up, 7, 3, 0},
      {3, Direction::up, 7, 3, 2},  // up and down cross column ends
      {2, Direction::down, 7, 3, 3},
      {9, Direction::up, 7, 3, 5},  // a stale index is first taken as 6
      {9, Direction::down, 7, 3, 6},
      {9, Direction::left, 7, 3, 3},
      {9, UNKNOWN, 7, 3, 6},
      {3, UNKNOWN, 7, 3, 3},
      {std::nullopt, Direction::down, 7, 3, 0},
      {std::nullopt, Direction::left, 7, 3, 0},
      {3, Direction::down, 0, 3, std::nullopt},  // no entries drop the focus
      {std::nullopt, Direction::up, 0, 3, std::nullopt},
      {0, Direction::right, 7, U64_MAX, 6},
      {6, Direction::left, 7, U64_MAX, 0},
      {U64_MAX, Direction::right, U64_MAX, U64_MAX, U64_MAX - 1},
      {U64_MAX, Direction::down, U64_MAX, 1, U64_MAX - 1},
      {3, Direction::left, 7, 0, 3},
      {3, Direction::right, 7, 0, 3},
  };
  for (const Case& c : cases) {
    // In the failure message a missing focus prints as U64_MAX, the same as a focus that really
    // holds that value.
    EXPECT_EQ(nav::step_list(c.focus, c.direction, c.count, c.per_col), c.expected)
        << "from " << c.focus.value_or(U64_MAX) << " direction " << static_cast<int>(c.direction)
        << " in " << c.count << " by " << c.per_col;
  }
}

}  // namespace
