#include "core/drag.h"

#include <gtest/gtest.h>

namespace {

using drag::DragTarget;
using drag::TargetCell;
using drag::TargetNone;
using drag::TargetTab;

TEST(DragTargetOfHit, TabsCellsAndTheRest) {
  struct Case {
    layout::Hit hit;
    bool list_view;
    DragTarget expected;
  };
  const Case cases[] = {
      {layout::HitTab{2}, false, TargetTab{2}},
      {layout::HitTab{0}, true, TargetTab{0}},
      {layout::HitCell{3, 4}, false, TargetCell{3, 4, 1}},
      {layout::HitCell{3, 4}, true, TargetTab{1}},  // a list page takes the tile as a whole
      {layout::HitTopBar{}, false, TargetNone{}},
      {layout::HitButton{}, false, TargetNone{}},
      {layout::HitNothing{}, false, TargetNone{}},
  };
  for (const Case& c : cases) EXPECT_EQ(drag::target_of_hit(c.hit, 1, c.list_view), c.expected);
}

TEST(DragFilterTarget, CopiesNeverLandOnTilesNorMovesOnTheirOwnTab) {
  struct Case {
    DragTarget target;
    bool ctrl;
    bool cell_has_tile;
    DragTarget expected;
  };
  const DragTarget cell = TargetCell{1, 1, 0};
  const Case cases[] = {
      {cell, true, true, TargetNone{}},  // a copy onto a tile
      {cell, true, false, cell},
      {cell, false, true, cell},                   // a move onto a tile swaps
      {TargetTab{0}, false, false, TargetNone{}},  // a move to its own tab
      {TargetTab{0}, true, false, TargetTab{0}},   // a copy into its own tab's free cell
      {TargetTab{3}, false, false, TargetTab{3}},
      {TargetNone{}, true, true, TargetNone{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drag::filter_target(c.target, c.ctrl, c.cell_has_tile, 0), c.expected);
}

TEST(DragCellTarget, WhatTheEditingOperationsTake) {
  EXPECT_EQ(drag::cell_target(TargetCell{2, 3, 1}), (edit::CellTarget{1, false, 2, 3}));
  EXPECT_EQ(drag::cell_target(TargetTab{4}), (edit::CellTarget{4, true, 0, 0}));
  EXPECT_EQ(drag::cell_target(TargetNone{}), std::nullopt);
}

TEST(DragBox, AMoveOfExactlyTheBoxIsNoDrag) {
  EXPECT_FALSE(drag::beyond_drag_box(3, 0, 4, 4));
  EXPECT_FALSE(drag::beyond_drag_box(4, -4, 4, 4));
  EXPECT_TRUE(drag::beyond_drag_box(5, 0, 4, 4));
  EXPECT_TRUE(drag::beyond_drag_box(0, -5, 4, 4));
  EXPECT_TRUE(drag::beyond_drag_box(INT32_MIN, 0, 4, 4));
}

TEST(DragTabDragAt, OnlySlotsThatChangeTheOrderMove) {
  // The first of three tabs: slots 0 and 1 keep it where it is.
  EXPECT_FALSE(drag::tab_drag_at(0, 0).moves);
  EXPECT_FALSE(drag::tab_drag_at(1, 0).moves);
  EXPECT_FALSE(drag::tab_drag_at(std::nullopt, 0).moves);
  const drag::DraggingTab last = drag::tab_drag_at(3, 0);
  EXPECT_TRUE(last.moves);
  EXPECT_EQ(last.slot, 3u);
  EXPECT_EQ(last.source_tab, 0u);
  EXPECT_TRUE(drag::tab_drag_at(0, 2).moves);
  EXPECT_FALSE(drag::tab_drag_at(3, 2).moves);
}

TEST(DragResizedGrid, EachEdgeChangesItsOwnDimensionWithinTheRoom) {
  model::Settings settings;  // cell 64, gap 6, margin 12 at 96 dpi
  const layout::Layout start = layout::build(settings, 6, 5, 96);
  const int room = 4000;
  struct Case {
    std::int32_t dx, dy;
    layout::ResizeEdge edge;
    layout::GridSize expected;
  };
  const Case cases[] = {
      {32, 0, layout::ResizeEdge::right, {7, 5}},  // half a cell rounds up
      {31, 0, layout::ResizeEdge::right, {6, 5}},
      {200, 200, layout::ResizeEdge::right, {9, 5}},  // rows never change
      {200, 200, layout::ResizeEdge::bottom, {6, 8}},
      {200, 200, layout::ResizeEdge::bottom_right, {9, 8}},
      {-5000, -5000, layout::ResizeEdge::bottom_right, {1, 1}},
      {0, 0, layout::ResizeEdge::bottom_right, {6, 5}},
  };
  for (const Case& c : cases) {
    const layout::GridSize g =
        drag::resized_grid(start, layout::window_size(start), c.dx, c.dy, room, room, c.edge);
    EXPECT_EQ(g.cols, c.expected.cols) << c.dx << "," << c.dy;
    EXPECT_EQ(g.rows, c.expected.rows) << c.dx << "," << c.dy;
  }
  // The room limits the grid: 414 pixels of room fit the current six columns.
  const layout::GridSize limited = drag::resized_grid(start, layout::window_size(start), 1000, 0,
                                                      414, room, layout::ResizeEdge::right);
  EXPECT_EQ(limited.cols, 6);
}

// A 40 × 30 grid is 2590 × 1988 pixels; its window, kept inside a work area
// of 1024 × 740 at (0, 0), is that large. Its edge follows the pointer from
// where the window really ends, not from where the layout would.
TEST(DragResizedGrid, AWindowKeptInsideTheWorkAreaShrinksFromItsRealEdge) {
  model::Settings settings;
  const layout::Layout start = layout::build(settings, 40, 30, 96);
  const layout::Size shown{1024, 740};
  struct Case {
    std::int32_t dx, dy;
    layout::ResizeEdge edge;
    layout::GridSize expected;
  };
  const Case cases[] = {
      {-320, 0, layout::ResizeEdge::right, {11, 30}},
      {0, -200, layout::ResizeEdge::bottom, {40, 7}},
      {-320, -200, layout::ResizeEdge::bottom_right, {11, 7}},
      {5, 5, layout::ResizeEdge::bottom_right, {15, 10}},  // the most the room holds
  };
  for (const Case& c : cases) {
    const layout::GridSize g =
        drag::resized_grid(start, shown, c.dx, c.dy, shown.width, shown.height, c.edge);
    EXPECT_EQ(g.cols, c.expected.cols) << c.dx << "," << c.dy;
    EXPECT_EQ(g.rows, c.expected.rows) << c.dx << "," << c.dy;
  }
}

TEST(DragWheelTurn, WholeNotchesStepAndDirectionChangesDropTheRest) {
  struct Case {
    std::int32_t remainder, delta;
    drag::WheelTurn expected;
  };
  const Case cases[] = {
      {0, 60, {60, 0}},    {60, 60, {0, -1}},  // two half notches away: one tab earlier
      {60, -60, {-60, 0}},                     // the direction changed: the remainder is dropped
      {0, -240, {0, 2}},   {0, 120, {0, -1}},    {-100, -50, {-30, 1}},
      {0, 119, {119, 0}},  {0, -119, {-119, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drag::wheel_turn(c.remainder, c.delta), c.expected) << c.remainder << "," << c.delta;
}

}  // namespace
