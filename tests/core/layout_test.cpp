/*
 * Checks the geometry of a tile window: how settings, a grid size and a DPI become pixel lengths,
 * which rectangles follow from them, and what a point hits. Layouts come from default_layout or
 * layout_with, or are written out field by field, and go to the free functions of namespace
 * layout, whose results are compared with tables of worked-out numbers. Two tests instead walk the
 * edges of the rectangles and compare the hit tests with slower definitions written here.
 * Rectangles are half-open: left and top belong to them, right and bottom don't. The tests share
 * only constants and helpers, so their order doesn't matter.
 */
#include "core/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "core/model.h"

namespace layout {

// Readable failure messages; found by GoogleTest through the argument types.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
// These overloads have to stay in namespace layout. Argument-dependent lookup searches the
// namespace of the argument's type, so in the unnamed namespace below they would not be found and
// failures would fall back to GoogleTest's generic output.
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const GridSize& g, std::ostream* os) { *os << g.cols << " x " << g.rows; }
void PrintTo(const HitTopBar&, std::ostream* os) { *os << "TopBar"; }
void PrintTo(const HitButton&, std::ostream* os) { *os << "Button"; }
void PrintTo(const HitTab& t, std::ostream* os) { *os << "Tab " << t.index; }
void PrintTo(const HitCell& c, std::ostream* os) { *os << "Cell " << c.row << ", " << c.col; }
void PrintTo(const HitNothing&, std::ostream* os) { *os << "Nothing"; }

}  // namespace layout

namespace {

using layout::Hit;
using layout::HitButton;
using layout::HitCell;
using layout::HitNothing;
using layout::HitTab;
using layout::HitTopBar;
using layout::Layout;
using layout::Rect;
using layout::ResizeEdge;

// Limits for the saturation cases. Coordinates are signed 32-bit and tab or entry counts unsigned
// 64-bit, so plain sums and products with these values leave the range.
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// The same six DPIs as the rows of METRICS and CELLS. Tests that loop over this list take their
// expectations from the layout itself, so a DPI can be added here without working out a table row.
constexpr std::uint32_t EVERY_DPI[] = {96, 110, 120, 144, 168, 192};

// The first-run settings: cell 64, gap 6, margin 12, on the first-run 6 × 5 grid.
Layout default_layout(std::uint32_t dpi, std::uint16_t cols = 6, std::uint16_t rows = 5) {
  // build takes columns before rows, while cell_rect and HitCell take the row first. Both are
  // 16-bit numbers, so a swapped pair still compiles.
  return layout::build(model::default_settings(), cols, rows, dpi);
}

Layout layout_with(std::uint16_t tile_dip, std::uint8_t gap, std::uint8_t margin,
                   std::uint32_t dpi) {
  // Only three lengths differ from the defaults, given in unscaled DIPs. Values out of range are
  // passed on as they are, because the callers check how build limits them.
  model::Settings settings = model::default_settings();
  settings.tile_dip = tile_dip;
  settings.tile_gap = gap;
  settings.outer_margin = margin;
  return layout::build(settings, 6, 5, dpi);
}

bool holds(const Rect& r, std::int32_t x, std::int32_t y) {
  // Since right and bottom are excluded, a point on the common edge of two neighbours belongs to
  // just one of them, and a rectangle without width or height holds no point. For a cell from 15
  // to 79, x = 78 is inside and 79 is not.
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// --- Building ---------------------------------------------------------------

struct MetricsRow {
  std::uint32_t dpi;
  // Filled as an aggregate, so the order of the fields matters: cell, top bar height and tab strip
  // height come first, dpi is seventh, then follow gap, margin, columns and rows.
  Layout expected;
  layout::Size window;
  // Top bar, left side, right side, bottom. The pieces meet without overlapping: the bar has the
  // full width, the sides run from below it to the window's end, and the bottom piece fits between
  // them, from 6 to 408 at 96 DPI.
  std::array<Rect, 4> frame;
  Rect body;
  // The body without the tab strip: only the top differs, 44 instead of 22 at 96 DPI.
  Rect grid_area;
  // Ends at the inner edge of the right frame and is centred in the top bar, with an odd pixel
  // left below: at 110 DPI 467 − 18 = 449 and (25 − 18) / 2 = 3.
  Rect button;
};

// Worked out by hand from s(v) = (v × dpi + 48) / 96; 110 is a DPI no
// scaling step of Windows gives, so every length rounds differently.
const MetricsRow METRICS[] = {
    {96,
     {64, 22, 22, 6, 16, 6, 96, 6, 12, 6, 5},
     {414, 388},
     {{{0, 0, 414, 22}, {0, 22, 6, 388}, {408, 22, 414, 388}, {6, 382, 408, 388}}},
     {6, 22, 408, 382},
     {6, 44, 408, 382},
     {392, 3, 408, 19}},
    {110,
     {73, 25, 25, 7, 18, 7, 110, 7, 14, 6, 5},
     {474, 444},
     {{{0, 0, 474, 25}, {0, 25, 7, 444}, {467, 25, 474, 444}, {7, 437, 467, 444}}},
     {7, 25, 467, 437},
     {7, 50, 467, 437},
     {449, 3, 467, 21}},
    {120,
     {80, 28, 28, 8, 20, 8, 120, 8, 15, 6, 5},
     {518, 486},
     {{{0, 0, 518, 28}, {0, 28, 8, 486}, {510, 28, 518, 486}, {8, 478, 510, 486}}},
     {8, 28, 510, 478},
     {8, 56, 510, 478},
     {490, 4, 510, 24}},
    {144,
     {96, 33, 33, 9, 24, 9, 144, 9, 18, 6, 5},
     {622, 583},
     {{{0, 0, 622, 33}, {0, 33, 9, 583}, {613, 33, 622, 583}, {9, 574, 613, 583}}},
     {9, 33, 613, 574},
     {9, 66, 613, 574},
     {589, 4, 613, 28}},
    {168,
     {112, 39, 39, 11, 28, 11, 168, 11, 21, 6, 5},
     {726, 681},
     {{{0, 0, 726, 39}, {0, 39, 11, 681}, {715, 39, 726, 681}, {11, 670, 715, 681}}},
     {11, 39, 715, 670},
     {11, 78, 715, 670},
     {687, 5, 715, 33}},
    {192,
     {128, 44, 44, 12, 32, 12, 192, 12, 24, 6, 5},
     {828, 776},
     {{{0, 0, 828, 44}, {0, 44, 12, 776}, {816, 44, 828, 776}, {12, 764, 816, 776}}},
     {12, 44, 816, 764},
     {12, 88, 816, 764},
     {784, 6, 816, 38}},
};

// At 96 DPI the pad is margin 12 − gap 6 / 2 = 9, so the width is 6 × 64 + 2 × 9 + 2 × 6 = 414 and
// the height 22 + 22 + 5 × 64 + 2 × 9 + 6 = 388. Lengths are rounded first and summed afterwards:
// at 110 DPI the height is 444, though scaling 388 directly would give 445.
TEST(LayoutBuild, MetricsFrameAndButtonAtEachDpi) {
  for (const MetricsRow& row : METRICS) {
    SCOPED_TRACE(row.dpi);
    const Layout l = default_layout(row.dpi);
    EXPECT_EQ(l, row.expected);
    EXPECT_EQ(layout::window_size(l), row.window);
    EXPECT_EQ(layout::frame_rects(l), row.frame);
    EXPECT_EQ(layout::body_rect(l), row.body);
    EXPECT_EQ(layout::grid_area_rect(l), row.grid_area);
    EXPECT_EQ(layout::button_rect(l), row.button);
  }
}

// The limits 48 and 128 apply to the DIPs before scaling, so in pixels they move with the DPI: 0
// at 144 DPI counts as 48 and gives 72, and 65535 at 110 DPI counts as 128 and gives (128 × 110 +
// 48) / 96 = 147. build and base_layout have to agree on this.
TEST(LayoutBuild, CellSizeFromAHandEditedFileIsKeptInTheDialogsRange) {
  struct Case {
    std::uint16_t tile_dip;
    std::uint32_t dpi;
    std::int32_t cell;
  };
  const Case cases[] = {
      {0, 96, 48},    {1, 96, 48},       {47, 96, 48},      {48, 96, 48},
      {100, 96, 100}, {128, 96, 128},    {129, 96, 128},    {65535, 96, 128},
      {0, 144, 72},   {65535, 144, 192}, {65535, 110, 147},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile_dip << " at " << c.dpi);
    EXPECT_EQ(layout_with(c.tile_dip, 6, 12, c.dpi).cell, c.cell);
    EXPECT_EQ(layout::base_layout(c.tile_dip, 6, 5, c.dpi).cell, c.cell);
  }
}

// The caps are 20 DIPs for the gap and 40 for the margin. The pad is taken from the scaled pixels
// as margin − gap / 2 and stops at 0: 40 − 20 / 2 = 30, while 5 − 20 / 2 would be negative and
// becomes 0.
TEST(LayoutBuild, GapAndMarginAreCappedThenScaled) {
  struct Case {
    std::uint8_t gap, margin;
    std::uint32_t dpi;
    std::int32_t gap_px, margin_px, pad;
  };
  const Case cases[] = {
      {6, 12, 96, 6, 12, 9},
      {6, 12, 144, 9, 18, 14},  // 9 / 2 = 4 is truncated before it is
                                // taken off
      {30, 50, 96, 20, 40, 30},
      {255, 255, 96, 20, 40, 30},
      {255, 255, 192, 40, 80, 60},
      {20, 5, 96, 20, 5, 0},  // a gap above twice the margin leaves no ring
      {0, 0, 96, 0, 0, 0},
      {1, 0, 96, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The plus promotes an 8-bit value to int; without it the stream would write a character
    // instead of a number.
    SCOPED_TRACE(testing::Message() << +c.gap << " " << +c.margin << " at " << c.dpi);
    const Layout l = layout_with(64, c.gap, c.margin, c.dpi);
    EXPECT_EQ(l.gap, c.gap_px);
    EXPECT_EQ(l.margin, c.margin_px);
    // The pad is measured rather than read from a field: it is what lies between the frame and the
    // first cell.
    EXPECT_EQ(layout::cell_rect(l, 0, 0).left - l.border, c.pad);
  }
}

TEST(LayoutBuild, WithSpacingKeepsEveryOtherFieldAndTheBaseDpi) {
  // The values in base differ from each other, so a field that is lost or swapped on the way shows
  // up. The spacing is scaled with the base's own 144 DPI: (4 × 144 + 48) / 96 = 6.5 is cut to 6,
  // and (7 × 144 + 48) / 96 is exactly 11.
  Layout base{1, 2, 3, 4, 5, 6, 144, 7, 8, 9, 10};
  Layout expected = base;
  expected.gap = 6;      // s(4) at 144
  expected.margin = 11;  // s(7) at 144
  EXPECT_EQ(layout::with_spacing(base, 4, 7), expected);
}

// Half a pixel is added before an integer division, so 80.5 and 20.5 in the notes are the values
// before the cut. Even the largest product, (2^32 − 1)² + 48, fits in an unsigned 64-bit number;
// the quotient is then capped at I32_MAX.
TEST(LayoutBuild, ScaleRoundsHalfUpAndSaturates) {
  struct Case {
    std::uint32_t dip, dpi;
    std::int32_t px;
  };
  const Case cases[] = {
      {64, 120, 80},  // 80.5
      {16, 120, 20},  // 20.5
      {1, 144, 2},    // 1.5 rounds up
      {1, 143, 1},
      {24, 1, 0},
      {0, 96, 0},
      {65535, 0xFFFFFFFFu, I32_MAX},
      {0xFFFFFFFFu, 0xFFFFFFFFu, I32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::scale(c.dip, c.dpi), c.px) << c.dip << " at " << c.dpi;
  }
}

// --- Cells, tiles and list lines -------------------------------------------

struct CellRow {
  std::uint32_t dpi;
  Rect first_cell;  // (0, 0)
  Rect last_cell;   // (4, 5)
  Rect first_tile;  // (0, 0)
  // In these rows the content begins twice the frame width inside the tile: at 144 DPI the frame
  // is 2 wide and 27 + 4 = 31.
  Rect content;     // tile (0, 0) with a 1-DIP frame
  float frame;      // its width
  // The 40 is in pixels and isn't scaled, so the offset within the cell grows with the DPI: (64 −
  // 40) / 2 = 12 at 96 and (128 − 40) / 2 = 44 at 192.
  Rect centered;    // a 40-pixel square in cell (0, 0)
  Rect first_tab;   // of 3
  Rect last_tab;    // of 3
  Rect list_entry;  // entry 0 of 1
  Rect list_icon;
  Rect list_text;
  // Lines per column, then the pixels left over below the last full line. At 110 DPI a line is 28
  // high and the page 437 − 50 = 387, so 13 lines fit and 23 pixels remain.
  layout::ListColumns lines;
  std::int32_t band;  // of the auto-hide wait
};

// The 110 DPI row shows where odd pixels go. The pad is 14 − 7 / 2 = 11, so the first cell runs
// from 7 + 11 = 18 to 18 + 73 = 91. Its tile starts 3 pixels in and is 73 − 7 = 66 wide, which
// leaves 4 pixels on the right. Three tabs share 460 pixels as 153, 153 and 154.
const CellRow CELLS[] = {
    {96,
     {15, 53, 79, 117},
     {335, 309, 399, 373},
     {18, 56, 76, 114},
     {20, 58, 74, 112},
     1,
     {27, 65, 67, 105},
     {6, 22, 140, 44},
     {274, 22, 408, 44},
     {6, 44, 408, 68},
     {10, 48, 26, 64},
     {30, 44, 406, 68},
     {14, 2},
     16},
    {110,
     {18, 61, 91, 134},
     {383, 353, 456, 426},
     {21, 64, 87, 130},
     {23, 66, 85, 128},
     1,
     {34, 77, 74, 117},
     {7, 25, 160, 50},
     {313, 25, 467, 50},
     {7, 50, 467, 78},
     {12, 55, 30, 73},
     {35, 50, 465, 78},
     {13, 23},
     18},
    {120,
     {19, 67, 99, 147},
     {419, 387, 499, 467},
     {23, 71, 95, 143},
     {25, 73, 93, 141},
     1,
     {39, 87, 79, 127},
     {8, 28, 175, 56},
     {342, 28, 510, 56},
     {8, 56, 510, 86},
     {13, 61, 33, 81},
     {38, 56, 507, 86},
     {14, 2},
     20},
    {144,
     {23, 80, 119, 176},
     {503, 464, 599, 560},
     {27, 84, 114, 171},
     {31, 88, 110, 167},
     2,
     {51, 108, 91, 148},
     {9, 33, 210, 66},
     {411, 33, 613, 66},
     {9, 66, 613, 102},
     {15, 72, 39, 96},
     {45, 66, 610, 102},
     {14, 4},
     24},
    {168,
     {27, 94, 139, 206},
     {587, 542, 699, 654},
     {32, 99, 133, 200},
     {36, 103, 129, 196},
     2,
     {63, 130, 103, 170},
     {11, 39, 245, 78},
     {479, 39, 715, 78},
     {11, 78, 715, 120},
     {18, 85, 46, 113},
     {53, 78, 711, 120},
     {14, 4},
     28},
    {192,
     {30, 106, 158, 234},
     {670, 618, 798, 746},
     {36, 112, 152, 228},
     {40, 116, 148, 224},
     2,
     {74, 150, 114, 190},
     {12, 44, 280, 88},
     {548, 44, 816, 88},
     {12, 88, 816, 136},
     {20, 96, 52, 128},
     {60, 88, 812, 136},
     {14, 4},
     32},
};

// What a partial repaint draws: the changed area cut to the window.
TEST(LayoutRects, IntersectionKeepsTheSharedPartAndIsEmptyWhereNone) {
  struct Case {
    Rect a, b;
    std::optional<Rect> shared;  // none: empty
  };
  const Case cases[] = {
      {{0, 0, 100, 80}, {20, 10, 40, 30}, Rect{20, 10, 40, 30}},     // inside
      {{0, 0, 100, 80}, {90, 70, 130, 120}, Rect{90, 70, 100, 80}},  // overhanging
      {{-50, -20, 10, 10}, {0, 0, 100, 80}, Rect{0, 0, 10, 10}},     // from off the window
      {{0, 0, 100, 80}, {100, 0, 140, 80}, std::nullopt},            // touching edges
      {{0, 0, 100, 80}, {200, 200, 210, 210}, std::nullopt},         // apart
      {{0, 0, 100, 80}, {10, 10, 10, 40}, std::nullopt},             // no width
  };
  for (const Case& c : cases) {
    // Both orders are tried because the result must not depend on which area comes first. Where
    // nothing is shared only is_empty is checked; the coordinates of the empty rectangle are left
    // open.
    for (const Rect& shared : {layout::intersection(c.a, c.b), layout::intersection(c.b, c.a)}) {
      EXPECT_EQ(layout::is_empty(shared), !c.shared);
      if (c.shared) EXPECT_EQ(shared, *c.shared);
    }
  }
}

TEST(LayoutRects, CellsTilesTabsAndListLinesAtEachDpi) {
  for (const CellRow& row : CELLS) {
    SCOPED_TRACE(row.dpi);
    const Layout l = default_layout(row.dpi);
    EXPECT_EQ(layout::cell_rect(l, 0, 0), row.first_cell);
    EXPECT_EQ(layout::cell_rect(l, 4, 5), row.last_cell);
    EXPECT_EQ(layout::tile_rect(l, 0, 0), row.first_tile);
    const layout::ContentRect content = layout::tile_content_rect(l, 0, 0, 1);
    EXPECT_EQ(content.rect, row.content);
    EXPECT_EQ(content.frame_width, row.frame);
    EXPECT_EQ(layout::centered_box_in_cell(l, 0, 0, 40), row.centered);
    EXPECT_EQ(layout::tab_rect(l, 0, 3), row.first_tab);
    EXPECT_EQ(layout::tab_rect(l, 2, 3), row.last_tab);
    EXPECT_EQ(layout::list_entry_rect(l, 0, 1), row.list_entry);
    EXPECT_EQ(layout::list_icon_rect(l, 0, 1), row.list_icon);
    EXPECT_EQ(layout::list_text_rect(l, 0, 1), row.list_text);
    EXPECT_EQ(layout::list_column_lines(l), row.lines);
    const layout::Size size = layout::window_size(l);
    // The two x values are the last pixel inside the band and the first one beyond it, 429 and 430
    // at 96 DPI.
    EXPECT_TRUE(layout::in_outer_band(l, size, size.width + row.band - 1, 0));
    EXPECT_FALSE(layout::in_outer_band(l, size, size.width + row.band, 0));
  }
}

// Width and height are cut separately to the extent of the area, wherever it lies: −1920 to −200
// allows 1720 pixels. The extent from I32_MIN to I32_MAX is 2^32 − 1, which doesn't fit in 32
// signed bits, so it has to be taken in a wider type before the comparison.
TEST(LayoutRects, WindowSizeWithinTheWorkArea) {
  struct Case {
    const char* name;
    layout::Size size;
    Rect area;
    layout::Size expected;
  };
  const Case cases[] = {
      {"fits", {414, 388}, {0, 0, 1024, 740}, {414, 388}},
      {"exactly the area", {1024, 740}, {0, 0, 1024, 740}, {1024, 740}},
      {"too wide", {2614, 388}, {0, 0, 1024, 740}, {1024, 388}},
      {"too tall", {414, 2006}, {0, 0, 1024, 740}, {414, 740}},
      {"too large both ways", {2614, 2006}, {0, 0, 1024, 740}, {1024, 740}},
      {"a monitor left of and above the primary",
       {2614, 2006},
       {-1920, -1080, -200, 0},
       {1720, 1080}},
      {"a work area beyond the 32-bit width",
       {I32_MAX, I32_MAX},
       {I32_MIN, I32_MIN, I32_MAX, I32_MAX},
       {I32_MAX, I32_MAX}},
      // A monitor that could not be asked gives an empty area: no clamp
      // rather than a window of one pixel.
      {"no work area", {2614, 2006}, {0, 0, 0, 0}, {2614, 2006}},
      {"an area without height", {2614, 2006}, {0, 100, 1024, 100}, {2614, 2006}},
      {"an area turned inside out", {2614, 2006}, {1024, 740, 0, 0}, {2614, 2006}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::size_within(c.size, c.area), c.expected) << c.name;
  }
}

// The cells fill the page inside the pad ring without gaps or overlaps, each
// tile is cell − gap on a side, and the tab headers fill the strip.
TEST(LayoutRects, CellsAndTabsTileTheirAreasAtEveryDpi) {
  // 137 and 250 have no table row. None is needed, because the loop checks relations between
  // neighbouring rectangles, and these must hold whatever lengths the rounding gives.
  for (std::uint32_t dpi : {96u, 110u, 120u, 137u, 144u, 168u, 192u, 250u}) {
    SCOPED_TRACE(dpi);
    const Layout l = default_layout(dpi);
    const Rect page = layout::grid_area_rect(l);
    // Measured on the left, then demanded of the other three sides. The window is sized from whole
    // rounded cells plus twice the pad, so no remainder can collect on one side.
    const std::int32_t pad = layout::cell_rect(l, 0, 0).left - page.left;
    EXPECT_EQ(layout::cell_rect(l, 0, 0).top - page.top, pad);
    EXPECT_EQ(page.right - layout::cell_rect(l, 0, 5).right, pad);
    EXPECT_EQ(page.bottom - layout::cell_rect(l, 4, 0).bottom, pad);
    for (std::uint16_t r = 0; r < 5; ++r) {
      for (std::uint16_t c = 0; c < 6; ++c) {
        const Rect cell = layout::cell_rect(l, r, c);
        const Rect tile = layout::tile_rect(l, r, c);
        EXPECT_EQ(cell.right - cell.left, l.cell);
        EXPECT_EQ(cell.bottom - cell.top, l.cell);
        if (c + 1 < 6) {
          EXPECT_EQ(layout::cell_rect(l, r, c + 1).left, cell.right);
        }
        if (r + 1 < 5) {
          EXPECT_EQ(layout::cell_rect(l, r + 1, c).top, cell.bottom);
        }
        EXPECT_EQ(tile.right - tile.left, l.cell - l.gap);
        EXPECT_EQ(tile.left - cell.left, l.gap / 2);
      }
    }
    for (std::uint64_t n : {1u, 2u, 3u, 7u}) {
      EXPECT_EQ(layout::tab_rect(l, 0, n).left, page.left);
      EXPECT_EQ(layout::tab_rect(l, n - 1, n).right, page.right);
      for (std::uint64_t i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(layout::tab_rect(l, i, n).right, layout::tab_rect(l, i + 1, n).left);
        // tab_left_x and tab_rect describe the same boundaries. Comparing them at each inner one
        // catches a change to how the remainder is shared out that reaches only one of them.
        EXPECT_EQ(layout::tab_left_x(l, i + 1, n), layout::tab_rect(l, i + 1, n).left);
      }
    }
  }
}

// 3 tabs over an inner width of 400: 133 each, the last one 134.
TEST(LayoutRects, LastTabTakesTheRemainder) {
  // Gap and margin are 0 and there are four columns of 100, so the inner width is exactly 400 and
  // begins after the 6-pixel frame.
  const Layout l{100, 22, 22, 6, 16, 6, 96, 0, 0, 4, 1};
  EXPECT_EQ(layout::tab_rect(l, 0, 3), (Rect{6, 22, 139, 44}));
  EXPECT_EQ(layout::tab_rect(l, 1, 3), (Rect{139, 22, 272, 44}));
  EXPECT_EQ(layout::tab_rect(l, 2, 3), (Rect{272, 22, 406, 44}));
  // Index 0 gives the left end even without tabs, and an index of n or more gives the right end,
  // 406. With U64_MAX tabs a header is 400 / U64_MAX = 0 wide, so even the last one, U64_MAX − 1,
  // starts at 6.
  struct Case {
    std::uint64_t i, n;
    std::int32_t x;
  };
  const Case cases[] = {
      {0, 3, 6},
      {1, 3, 139},
      {2, 3, 272},
      {3, 3, 406},
      {99, 3, 406},
      {0, 0, 6},
      {1, 0, 406},
      {U64_MAX, 3, 406},
      {U64_MAX - 1, U64_MAX, 6},
      {U64_MAX, U64_MAX, 406},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::tab_left_x(l, c.i, c.n), c.x) << c.i << " of " << c.n;
  }
  // With no tabs the strip is one header.
  EXPECT_EQ(layout::tab_rect(l, 0, 0), (Rect{6, 22, 406, 44}));
  // An index far past the end saturates instead of overflowing.
  EXPECT_EQ(layout::tab_rect(l, U64_MAX, 3), (Rect{I32_MAX, 22, 406, 44}));
}

// The width is held to 1..5, scaled, and kept at 1 or more. At 144 DPI 0 counts as 1 and gives
// (144 + 48) / 96 = 2; at 110 DPI 3 gives 378 / 96, cut to 3; at 40 DPI 1 would round to 0 but
// stays 1, as does the result for a DPI of 0.
TEST(LayoutRects, FrameWidthUsesOneToFivePixelsScaled) {
  struct Case {
    std::uint32_t dpi;
    std::uint8_t px;
    float width;
  };
  const Case cases[] = {
      {96, 0, 1},  {96, 1, 1},  {96, 2, 2},  {96, 5, 5},  {96, 6, 5}, {96, 255, 5},
      {144, 0, 2}, {144, 5, 8}, {192, 1, 2}, {110, 3, 3}, {40, 1, 1}, {0, 5, 1},
  };
  for (const Case& c : cases) {
    const Layout l = default_layout(c.dpi);
    EXPECT_EQ(layout::frame_width(l, c.px), c.width) << +c.px << " at " << c.dpi;
    EXPECT_EQ(layout::tile_content_rect(l, 0, 0, c.px).frame_width, c.width);
  }
}

TEST(LayoutRects, CenteredBoxLargerThanTheCellHangsOverEvenly) {
  const Layout l = default_layout(96);
  // off = 9 + (64 − 81) / 2 = 9 − 8 (truncated toward zero)
  EXPECT_EQ(layout::centered_box_in_cell(l, 1, 2, 81), (Rect{135, 109, 216, 190}));
  // A box of the cell's own size gives back the cell: 15 + 2 × 64 = 143 and 53 + 64 = 117. Against
  // that, the box of 81 above hangs over by 8 on the left and top and by 9 on the right and
  // bottom.
  EXPECT_EQ(layout::centered_box_in_cell(l, 1, 2, 64), (Rect{143, 117, 207, 181}));
}

// The block is as high as its lines together, at most as high as the rectangle. The lines are
// limited by count, by max_lines and by the length of the list. The mode then moves the block down
// by none, half or all of the free space: 12 + 14 + 16 = 42 leaves 8, so y is 10, 14 or 18.
// Without lines the height is 0 and the middle is 10 + 50 / 2 = 35.
TEST(LayoutText, AlignTextBlock) {
  const Rect rect{0, 10, 100, 60};  // 50 high
  const std::vector<float> four{12, 14, 16, 18};
  const std::vector<float> tall{30, 30};
  struct Case {
    // Points to one of the two vectors above, which therefore have to outlive the table.
    const std::vector<float>* heights;
    std::size_t count, max_lines;
    std::uint8_t mode;
    layout::TextBlock expected;
  };
  const Case cases[] = {
      {&four, 4, 3, 0, {10, 42}},   {&four, 4, 3, 1, {14, 42}},
      {&four, 4, 3, 2, {18, 42}},   {&four, 4, 3, 7, {18, 42}},  // any other mode is bottom
      {&four, 1, 3, 0, {10, 12}},   {&four, 9, 9, 0, {10, 50}},  // all four lines: 60 > 50, clipped
      {&tall, 2, 3, 2, {10, 50}},                                // too tall: clipped from the top
      {&tall, 1, 3, 2, {30, 30}},   {&four, 0, 3, 1, {35, 0}},
      {&tall, 99, 99, 0, {10, 50}},  // a count beyond the list reads only the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.max_lines << " " << +c.mode);
    const layout::TextBlock block =
        layout::align_text_block(rect, *c.heights, c.count, c.max_lines, c.mode);
    EXPECT_FLOAT_EQ(block.y, c.expected.y);
    EXPECT_FLOAT_EQ(block.height, c.expected.height);
  }
}

// The corner is the point minus half the size, limited first by the far edge and then by the near
// one, so the near edge wins for a box that doesn't fit. 990 − 150 = 840 is past 1000 − 300 = 700
// and becomes 700. The rows with limits need wider sums: I32_MIN − I32_MAX / 2 is below the 32-bit
// range.
TEST(LayoutPlace, BoxIsCentredThenPushedInside) {
  struct Case {
    layout::Point point;
    layout::Size size;
    Rect bounds;
    layout::Point expected;
  };
  const Case cases[] = {
      {{10, 10}, {300, 100}, {0, 0, 1000, 1000}, {0, 0}},
      {{10, 10}, {300, 100}, {0, 0, 200, 200}, {0, 0}},  // too wide: sticks to the left
      {{500, 400}, {300, 200}, {0, 0, 1000, 800}, {350, 300}},
      {{990, 790}, {300, 200}, {0, 0, 1000, 800}, {700, 600}},
      {{0, 0}, {300, 200}, {-1920, 100, 0, 1000}, {-300, 100}},
      {{150, 150}, {300, 300}, {50, 50, 250, 250}, {50, 50}},
      {{I32_MAX, I32_MIN}, {I32_MAX, I32_MAX}, {0, 0, I32_MAX, I32_MAX}, {0, 0}},
      {{I32_MIN, I32_MAX}, {1, 1}, {I32_MIN, I32_MIN, I32_MAX, I32_MAX}, {I32_MIN, I32_MAX - 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::place_box(c.point, c.size, c.bounds), c.expected)
        << c.point.x << ", " << c.point.y;
  }
}

// Here the point is the top-left corner, not the centre as in place_box. Empty bounds leave it
// unchanged, whereas a box larger than real bounds goes to their top-left corner.
TEST(LayoutPlace, BoxStaysWhereItIsUnlessItCrossesAnEdge) {
  struct Case {
    const char* label;
    layout::Point top_left;
    layout::Size size;
    Rect bounds;
    layout::Point expected;
  };
  const Case cases[] = {
      {"inside", {100, 100}, {300, 200}, {0, 0, 1000, 800}, {100, 100}},
      {"past the right edge", {800, 100}, {300, 200}, {0, 0, 1000, 800}, {700, 100}},
      {"past the bottom edge", {100, 700}, {300, 200}, {0, 0, 1000, 800}, {100, 600}},
      {"past both", {900, 750}, {300, 200}, {0, 0, 1000, 800}, {700, 600}},
      {"left of and above", {-50, -20}, {300, 200}, {0, 0, 1000, 800}, {0, 0}},
      {"larger than the bounds", {500, 500}, {1200, 900}, {0, 0, 1000, 800}, {0, 0}},
      {"on a monitor left of the primary", {-100, 100}, {300, 200}, {-1920, 0, 0, 1080},
       {-300, 100}},
      {"empty bounds", {900, 750}, {300, 200}, {0, 0, 0, 0}, {900, 750}},
      {"far out", {I32_MAX, I32_MAX}, {I32_MAX, I32_MAX}, {0, 0, I32_MAX, I32_MAX}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout::keep_box_inside(c.top_left, c.size, c.bounds), c.expected) << c.label;
}

// --- List view ---------------------------------------------------------------

TEST(LayoutList, EntriesRunDownTheColumnsLikeANewspaper) {
  const Layout l = default_layout(96);  // 14 lines of 24 per column, inner width 402
  // An index past the end isn't rejected. Without entries, 20 falls into column 20 / 14 = 1, which
  // would start where the only column ends, so the rectangle has no width. A column far beyond
  // that has its left edge capped at I32_MAX.
  struct Case {
    std::uint64_t i, n;
    Rect expected;
  };
  const Case cases[] = {
      {0, 30, {6, 44, 140, 68}},
      {13, 30, {6, 356, 140, 380}},
      {14, 30, {140, 44, 274, 68}},
      {29, 30, {274, 68, 408, 92}},
      {0, 0, {6, 44, 408, 68}},       // no entries: still one column
      {20, 0, {408, 188, 408, 212}},  // any i gives a rectangle
      {0, 14, {6, 44, 408, 68}},
      {13, 15, {6, 356, 207, 380}},
      {14, 15, {207, 44, 408, 68}},
      {U64_MAX, U64_MAX, {6, 68, 408, 92}},
      {U64_MAX, 30, {I32_MAX, 68, 408, 92}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::list_entry_rect(l, c.i, c.n), c.expected) << c.i << " of " << c.n;
  }
}

// Every x and y at which some rectangle starts or ends, with its neighbours
// on both sides, and the pixels just outside the window.
std::vector<std::int32_t> edges_of(const std::vector<Rect>& rects, bool vertical,
                                   std::int32_t window_end) {
  std::vector<std::int32_t> at{-1, 0, window_end - 1, window_end};
  for (const Rect& r : rects) {
    for (std::int32_t edge : vertical ? std::array{r.top, r.bottom} : std::array{r.left, r.right}) {
      // A wrong comparison at a half-open edge shows only on these three pixels. edge − 1 and edge
      // + 1 would overflow at the 32-bit limits, so rectangles with saturated edges must not be
      // passed in.
      at.insert(at.end(), {edge - 1, edge, edge + 1});
    }
  }
  // std::unique removes only equal neighbours, so the sort has to come first. Duplicates would
  // cost time, since the callers combine each y with each x.
  std::ranges::sort(at);
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

// Compares the hit test with its definition: the first entry whose
// rectangle holds the point.
TEST(LayoutList, HitTestFindsTheFirstEntryUnderThePoint) {
  for (std::uint32_t dpi : EVERY_DPI) {
    const Layout l = default_layout(dpi);
    const layout::Size size = layout::window_size(l);
    for (std::uint64_t n : {0u, 1u, 13u, 14u, 15u, 29u, 30u, 100u}) {
      std::vector<Rect> entries;
      // For n = 0 one rectangle is still added, but only for its edges: the search below stops at
      // n, so the expected answer stays empty.
      for (std::uint64_t i = 0; i < std::max<std::uint64_t>(n, 1); ++i) {
        entries.push_back(layout::list_entry_rect(l, i, n));
      }
      for (std::int32_t y : edges_of(entries, true, size.height)) {
        for (std::int32_t x : edges_of(entries, false, size.width)) {
          std::optional<std::uint64_t> expected;
          for (std::size_t i = 0; i < n && !expected; ++i) {
            if (holds(entries[i], x, y)) expected = i;
          }
          // The comparison runs for a great many points. FAIL returns from the test, so the first
          // mismatch is reported alone instead of being buried under those that follow.
          if (layout::list_hit_test(l, x, y, n) != expected) {
            FAIL() << dpi << " dpi, " << n << " entries at " << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(LayoutList, HitTestWithMoreColumnsThanPixels) {
  const Layout l = default_layout(96);
  // 403 columns share 402 pixels: each is 0 wide but the last, which takes all.
  const std::uint64_t n = 14 * 403;
  EXPECT_EQ(layout::list_hit_test(l, 6, 44, n), 402u * 14);
  EXPECT_EQ(layout::list_hit_test(l, 407, 68, n), 402u * 14 + 1);
  EXPECT_EQ(layout::list_entry_rect(l, 402u * 14, n), (Rect{6, 44, 408, 68}));
  EXPECT_EQ(layout::list_entry_rect(l, 0, n), (Rect{6, 44, 6, 68}));
  // The last column of 2^64 − 1 entries holds just one: U64_MAX − 1.
  EXPECT_EQ(layout::list_hit_test(l, 100, 44, U64_MAX), U64_MAX - 1);
  // One line further down, the same column would give index U64_MAX, which equals the count and so
  // is no entry: the answer has to be none.
  EXPECT_EQ(layout::list_hit_test(l, 100, 68, U64_MAX), std::nullopt);
  EXPECT_EQ(layout::list_hit_test(l, I32_MIN, I32_MIN, U64_MAX), std::nullopt);
  EXPECT_EQ(layout::list_hit_test(l, I32_MAX, I32_MAX, U64_MAX), std::nullopt);
}

// --- Hit testing ---------------------------------------------------------------

TEST(LayoutHit, PointsOfTheWindowAt96Dpi) {
  const Layout l = default_layout(96);  // 414 × 388, XR 408, three tabs 134 wide
  // The rows fix the order of the checks: button before top bar, top bar by y alone, then the
  // frame at the sides, then page or tabs. A y above the window counts as the tab strip, but a y
  // below it hits nothing. The first cell starts at 6 + 9 = 15 and 44 + 9 = 53.
  struct Case {
    std::int32_t x, y;
    std::uint64_t tabs;
    Hit expected;
  };
  const Case cases[] = {
      {392, 3, 3, HitButton{}},
      {407, 18, 3, HitButton{}},
      {391, 3, 3, HitTopBar{}},
      {408, 3, 3, HitTopBar{}},
      {392, 2, 3, HitTopBar{}},
      {392, 19, 3, HitTopBar{}},
      {0, 0, 3, HitTopBar{}},
      {3, 10, 3, HitTopBar{}},  // left of the first tab column, still the top bar
      {413, 21, 3, HitTopBar{}},
      {-50, 10, 3, HitTopBar{}},
      {1000, 21, 3, HitTopBar{}},
      {6, 22, 3, HitTab{0}},
      {139, 43, 3, HitTab{0}},
      {140, 22, 3, HitTab{1}},
      {407, 22, 3, HitTab{2}},
      {5, 30, 3, HitNothing{}},
      {408, 30, 3, HitNothing{}},
      {6, -5, 3, HitTab{0}},    // above the window while the mouse is captured
      {395, -5, 3, HitTab{2}},  // under the pin button too
      {5, -5, 3, HitNothing{}},
      {100, I32_MIN, 3, HitTab{0}},
      {100, 30, 0, HitNothing{}},
      {100, -5, 0, HitNothing{}},
      {100, 30, 1000, HitTab{999}},  // headers of no width: the last one is hit
      {100, 30, U64_MAX, HitTab{U64_MAX - 1}},
      {15, 53, 3, HitCell{0, 0}},
      {78, 116, 3, HitCell{0, 0}},
      {79, 53, 3, HitCell{0, 1}},
      {15, 117, 3, HitCell{1, 0}},
      {398, 372, 3, HitCell{4, 5}},
      {14, 53, 3, HitNothing{}},  // pad ring
      {15, 52, 3, HitNothing{}},
      {15, 44, 3, HitNothing{}},
      {399, 100, 3, HitNothing{}},
      {100, 373, 3, HitNothing{}},
      {100, 385, 3, HitNothing{}},  // bottom frame
      {2, 100, 3, HitNothing{}},    // side frames
      {410, 100, 3, HitNothing{}},
      {100, 388, 3, HitNothing{}},  // below the window
      {100, I32_MAX, 3, HitNothing{}},
      {I32_MAX, I32_MAX, 3, HitNothing{}},
      {I32_MIN, 100, 3, HitNothing{}},
      {I32_MIN, I32_MIN, 3, HitNothing{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::hit_test(l, c.x, c.y, c.tabs), c.expected)
        << c.x << ", " << c.y << " with " << c.tabs << " tabs";
  }
}

// What is hit must be what is drawn there: the pin button, the top bar, the
// cell rectangles, the tab headers, and nothing in the pad ring or frame.
struct DrawnRects {
  // Taken from one Layout and kept, so at() has to be given that same Layout: it uses l.cols to
  // turn a position in cells back into row and column.
  Rect button, top_bar, page;
  std::vector<Rect> cells;  // row-major
  std::vector<Rect> tabs;

  DrawnRects(const Layout& l, std::uint64_t tab_count)
      : button(layout::button_rect(l)),
        top_bar(layout::frame_rects(l)[0]),
        page(layout::grid_area_rect(l)) {
    for (std::uint16_t r = 0; r < l.rows; ++r) {
      for (std::uint16_t c = 0; c < l.cols; ++c) cells.push_back(layout::cell_rect(l, r, c));
    }
    // With a count of 0 the list stays empty, although tab_rect(l, 0, 0) does describe a header: a
    // strip without tabs must not report a tab.
    for (std::uint64_t i = 0; i < tab_count; ++i) tabs.push_back(layout::tab_rect(l, i, tab_count));
  }

  Hit at(const Layout& l, std::int32_t x, std::int32_t y) const {
    // The button lies inside the top bar, so it has to be tested first or it could never be hit.
    if (holds(button, x, y)) return HitButton{};
    if (top_bar.top <= y && y < top_bar.bottom) return HitTopBar{};
    if (x < page.left || x >= page.right) return HitNothing{};
    if (y >= page.top) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (holds(cells[i], x, y)) {
          return HitCell{static_cast<std::uint16_t>(i / l.cols),
                         static_cast<std::uint16_t>(i % l.cols)};
        }
      }
      return HitNothing{};
    }
    // Reached for a y between the top bar and the page, and also for a negative y, which fails the
    // top bar test above. That is why only x is compared: holds would reject the points above the
    // window.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (tabs[i].left <= x && x < tabs[i].right) return HitTab{i};
    }
    return HitNothing{};
  }
};

TEST(LayoutHit, AgreesWithTheDrawnRectanglesAtEveryEdgeAtEveryDpi) {
  for (std::uint32_t dpi : EVERY_DPI) {
    const Layout l = default_layout(dpi);
    const layout::Size size = layout::window_size(l);
    for (std::uint64_t tab_count : {0u, 1u, 3u, 7u}) {
      const DrawnRects drawn(l, tab_count);
      std::vector<Rect> all = drawn.cells;
      all.insert(all.end(), drawn.tabs.begin(), drawn.tabs.end());
      // Page, body and frame bring in the borders of the pad ring and the frame, which the edges
      // of the cells don't mark.
      all.insert(all.end(), {drawn.button, drawn.top_bar, drawn.page, layout::body_rect(l)});
      for (const Rect& frame : layout::frame_rects(l)) all.push_back(frame);
      std::vector<std::int32_t> ys = edges_of(all, true, size.height);
      // Added after edges_of, so the list is no longer sorted, which the loop doesn't need. These
      // points lie above the window and at both ends of the 32-bit range.
      ys.insert(ys.end(), {-5, I32_MIN, I32_MAX});
      for (std::int32_t y : ys) {
        for (std::int32_t x : edges_of(all, false, size.width)) {
          const Hit expected = drawn.at(l, x, y);
          const Hit actual = layout::hit_test(l, x, y, tab_count);
          if (actual != expected) {
            // Runs only after a mismatch: it prints both hits and leaves the test at the first
            // one.
            ASSERT_EQ(actual, expected)
                << dpi << " dpi, " << tab_count << " tabs, at " << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(LayoutHit, CornersOfEveryCellAtEveryDpi) {
  for (std::uint32_t dpi : EVERY_DPI) {
    const Layout l = default_layout(dpi);
    for (std::uint16_t r = 0; r < 5; ++r) {
      for (std::uint16_t c = 0; c < 6; ++c) {
        const Rect cell = layout::cell_rect(l, r, c);
        const Hit here = HitCell{r, c};
        // right − 1 and bottom − 1 are the last pixels of the cell; right and bottom themselves
        // already belong to the next cell or the pad ring.
        EXPECT_EQ(layout::hit_test(l, cell.left, cell.top, 1), here) << dpi;
        EXPECT_EQ(layout::hit_test(l, cell.right - 1, cell.top, 1), here) << dpi;
        EXPECT_EQ(layout::hit_test(l, cell.left, cell.bottom - 1, 1), here) << dpi;
        EXPECT_EQ(layout::hit_test(l, cell.right - 1, cell.bottom - 1, 1), here) << dpi;
      }
    }
  }
}

// The slot changes at the middle of a header: the first one, 6 to 140, has its middle at 73, so 72
// gives slot 0 and 73 gives slot 1. Past the last middle, 341, the slot equals the number of tabs.
// Vertically the reach is two strip heights above and below the strip, but not above the window,
// so 44 + 2 × 22 = 88 is the first y too low.
TEST(LayoutHit, TabDropSlot) {
  const Layout l = default_layout(96);  // headers 6..140..274..408, W 414, strip 22..44
  // Of 1000 headers, 0 to 998 have no width and lie at x = 6, and so do their middles. x = 5 is
  // left of them and gives 0, x = 100 is past them and gives 999, and x = 300 is also past the
  // middle of the last header, 207, and gives 1000.
  struct Case {
    std::int32_t x, y;
    std::uint64_t tabs;
    std::optional<std::uint64_t> slot;
  };
  const Case cases[] = {
      {10, 0, 3, 0},
      {72, 30, 3, 0},
      {73, 30, 3, 1},
      {0, 30, 3, 0},
      {206, 30, 3, 1},
      {207, 30, 3, 2},
      {340, 30, 3, 2},
      {341, 30, 3, 3},
      {413, 30, 3, 3},
      {100, 87, 3, 1},
      {414, 30, 3, {}},
      {-1, 30, 3, {}},
      {100, 88, 3, {}},
      {100, -1, 3, {}},
      {I32_MIN, I32_MIN, 3, {}},
      {I32_MAX, I32_MAX, 3, {}},
      {10, 30, 0, 0},  // no tabs: one header, and no slot past the end
      {300, 30, 0, 0},
      {206, 30, 1, 0},
      {207, 30, 1, 1},
      {100, 30, 1000, 999},  // headers of no width: the last one takes the strip
      {300, 30, 1000, 1000},
      {5, 30, 1000, 0},
      {100, 30, U64_MAX, U64_MAX - 1},
      {300, 30, U64_MAX, U64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::tab_drop_slot(l, c.x, c.y, c.tabs), c.slot)
        << c.x << ", " << c.y << " with " << c.tabs << " tabs";
  }
  // A top bar taller than two strips: the reach starts below its top.
  const Layout tall{64, 50, 10, 6, 16, 6, 96, 6, 12, 6, 5};
  // The strip runs from 50 to 60 here, so the reach goes from 50 − 2 × 10 = 30 up to, but not
  // including, 60 + 2 × 10 = 80.
  EXPECT_EQ(layout::tab_drop_slot(tall, 10, 29, 2), std::nullopt);
  EXPECT_EQ(layout::tab_drop_slot(tall, 10, 30, 2), 0u);
  EXPECT_EQ(layout::tab_drop_slot(tall, 10, 79, 2), 0u);
  EXPECT_EQ(layout::tab_drop_slot(tall, 10, 80, 2), std::nullopt);
}

TEST(LayoutHit, ResizeEdgeAtEveryDpi) {
  // x = W + grips × grip + px; y likewise from H, or from the top bar's bottom.
  struct Case {
    // Offsets in grips plus pixels let one table serve each DPI. At 96 DPI −1 grip and −1 pixel
    // give x = 414 − 6 − 1 = 407, the last column before the right grip.
    std::int32_t x_grips, x_px;
    bool from_topbar;
    std::int32_t y_grips, y_px;
    ResizeEdge edge;
  };
  const Case cases[] = {
      {0, -1, false, 0, -1, ResizeEdge::bottom_right},  // the corner pixel
      {-1, 0, false, -1, 0, ResizeEdge::bottom_right},
      {-1, -1, false, 0, -1, ResizeEdge::bottom},
      {0, -1, false, -1, -1, ResizeEdge::right},
      {-1, -1, false, -1, -1, ResizeEdge::none},
      {-1, 0, true, 0, 0, ResizeEdge::right},
      {0, -1, true, 0, -1, ResizeEdge::none},  // the right grip stops at the top bar
      {0, 0, false, 0, -1, ResizeEdge::none},  // one pixel right of the window
      {0, -1, false, 0, 0, ResizeEdge::none},  // one pixel below it
  };
  for (std::uint32_t dpi : EVERY_DPI) {
    const Layout l = default_layout(dpi);
    const layout::Size size = layout::window_size(l);
    for (const Case& c : cases) {
      const std::int32_t x = size.width + c.x_grips * l.grip + c.x_px;
      const std::int32_t y = (c.from_topbar ? l.topbar : size.height) + c.y_grips * l.grip + c.y_px;
      EXPECT_EQ(layout::resize_edge(l, size, x, y), c.edge) << dpi << " dpi at " << x << ", " << y;
    }
    // The bottom grip reaches to x = 0, under the left frame too; the left side has neither a grip
    // of its own nor a corner.
    EXPECT_EQ(layout::resize_edge(l, size, 0, size.height - 1), ResizeEdge::bottom);
    EXPECT_EQ(layout::resize_edge(l, size, 0, size.height - l.grip - 1), ResizeEdge::none);
    EXPECT_EQ(layout::resize_edge(l, size, -1, size.height - 1), ResizeEdge::none);
    EXPECT_EQ(layout::resize_edge(l, size, size.width - 1, -1), ResizeEdge::none);
    EXPECT_EQ(layout::resize_edge(l, size, I32_MAX, I32_MAX), ResizeEdge::none);
    EXPECT_EQ(layout::resize_edge(l, size, I32_MIN, I32_MIN), ResizeEdge::none);
  }
}

// The band covers x from 0 to 429 and y from 0 to 403 except the window itself, which includes the
// corner at the lower right. It doesn't go on past the left and top edges, so (−1, 390) and (420,
// −1) are outside.
TEST(LayoutHit, OuterBand) {
  const Layout l = default_layout(96);  // 414 × 388, band 16
  struct Case {
    std::int32_t x, y;
    bool inside;
  };
  const Case cases[] = {
      {414, 0, true},      {429, 0, true},      {430, 0, false},   {0, 388, true},
      {0, 403, true},      {0, 404, false},     {413, 387, false}, {429, 403, true},
      {430, 403, false},   {-1, 390, false},    {420, -1, false},  {200, 200, false},
      {I32_MAX, 0, false}, {0, I32_MIN, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::in_outer_band(l, layout::window_size(l), c.x, c.y), c.inside)
        << c.x << ", " << c.y;
  }
}

// A grid larger than the screen: the window is as large as the work area, and
// its grips and outer band lie at the edges it really has, not the layout's.
TEST(LayoutHit, GripsAndBandOfAWindowKeptInsideTheWorkArea) {
  const Layout l = default_layout(96, 40, 30);  // 2590 × 1988
  // 40 × 64 + 30 = 2590 by 30 × 64 + 68 = 1988 pixels are cut to the work area. From here on this
  // client size gives the position of the edges, while the Layout still supplies the grip width,
  // the band width and the height of the top bar.
  const layout::Size client = layout::size_within(layout::window_size(l), Rect{0, 0, 1024, 740});
  // Fatal on purpose: the coordinates below make sense only for this size.
  ASSERT_EQ(client, (layout::Size{1024, 740}));
  struct Case {
    std::int32_t x, y;
    ResizeEdge edge;
    bool in_band;
  };
  const Case cases[] = {
      {1023, 300, ResizeEdge::right, false},
      {1018, 300, ResizeEdge::right, false},
      {1017, 300, ResizeEdge::none, false},
      {500, 739, ResizeEdge::bottom, false},
      {1023, 739, ResizeEdge::bottom_right, false},
      {1023, 10, ResizeEdge::none, false},  // the top bar has no grip
      {1024, 300, ResizeEdge::none, true},
      {500, 740, ResizeEdge::none, true},
      {1039, 755, ResizeEdge::none, true},
      {1040, 300, ResizeEdge::none, false},
      {2589, 300, ResizeEdge::none, false},  // where the layout's own edge would be
      {500, 1987, ResizeEdge::none, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::resize_edge(l, client, c.x, c.y), c.edge) << c.x << ", " << c.y;
    EXPECT_EQ(layout::in_outer_band(l, client, c.x, c.y), c.in_band) << c.x << ", " << c.y;
  }
}

// --- Grid size while an edge is dragged -------------------------------------

TEST(LayoutGridSize, NearestGridForAWantedClientSize) {
  // Rounds to the nearest count by adding half a cell. At 96 DPI 414 − 6 × 64 = 30 pixels of the
  // width aren't cells, so 446 gives (446 − 30 + 32) / 64 = 7 and 445 gives 6. The maximum is
  // applied before the minimum, so the minimum wins where they conflict; a minimum of 0 allows a
  // grid without cells.
  struct Case {
    std::uint32_t dpi;
    std::int32_t w, h;
    std::uint16_t min_cols, min_rows, max_cols, max_rows;
    layout::GridSize expected;
  };
  const Case cases[] = {
      {96, 414, 388, 1, 1, 100, 100, {6, 5}},  // the current window
      {96, 446, 388, 1, 1, 100, 100, {7, 5}},  // W + half a cell: one more column
      {96, 445, 388, 1, 1, 100, 100, {6, 5}},
      {96, 414, 420, 1, 1, 100, 100, {6, 6}},
      {96, 414, 419, 1, 1, 100, 100, {6, 5}},
      {144, 670, 583, 1, 1, 100, 100, {7, 5}},
      {144, 669, 583, 1, 1, 100, 100, {6, 5}},
      {110, 474, 444, 1, 1, 100, 100, {6, 5}},
      {96, 0, 0, 1, 1, 100, 100, {1, 1}},
      {96, -100000, I32_MIN, 1, 1, 100, 100, {1, 1}},
      {96, 0, 0, 0, 0, 100, 100, {0, 0}},
      {96, I32_MAX, I32_MAX, 1, 1, 10, 10, {10, 10}},
      {96, I32_MAX, I32_MAX, 1, 1, 65535, 65535, {65535, 65535}},
      {96, 414, 388, 8, 9, 2, 3, {8, 9}},  // a maximum below the minimum yields
      {96, 414, 388, 1, 1, 4, 4, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.w << " x " << c.h);
    EXPECT_EQ(layout::grid_size_for_client(default_layout(c.dpi), c.w, c.h, c.min_cols, c.min_rows,
                                           c.max_cols, c.max_rows),
              c.expected);
  }
}

// Rounds down instead of to the nearest: (413 − 30) / 64 = 5, because a sixth column would stick
// out by one pixel. In height 22 + 22 + 18 + 6 = 68 pixels aren't cells, so 1028 gives 960 / 64 =
// 15. The counts stay in 1..65535, and even a negative area gives one cell.
TEST(LayoutGridSize, LargestGridThatFits) {
  struct Case {
    std::uint32_t dpi;
    std::int32_t w, h;
    layout::GridSize expected;
  };
  const Case cases[] = {
      {96, 414, 388, {6, 5}},         {96, 413, 387, {5, 4}},
      {96, 1054, 1028, {16, 15}},     {144, 622, 583, {6, 5}},
      {144, 621, 582, {5, 4}},        {96, 0, 0, {1, 1}},
      {96, I32_MIN, I32_MIN, {1, 1}}, {96, I32_MAX, I32_MAX, {65535, 65535}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::max_grid_size(default_layout(c.dpi), c.w, c.h), c.expected)
        << c.dpi << " dpi, " << c.w << " x " << c.h;
  }
}

// --- Faults of a hand-edited config.json ---------------------------------------

// A layout whose cell was built from tile_dip 0 without the clamp.
TEST(LayoutFaults, ZeroCellDividesByNothing) {
  Layout l = default_layout(96);
  // build would raise a tile_dip of 0 to 48, so the field has to be overwritten afterwards.
  l.cell = 0;
  for (std::int32_t x : {0, 9, 15, 100, 407}) {
    for (std::int32_t y : {44, 53, 100, 381}) {
      // The points lie inside the page, but cells of no size can't hold any of them.
      EXPECT_EQ(layout::hit_test(l, x, y, 3), Hit{HitNothing{}}) << x << ", " << y;
    }
  }
  // Only the range is checked. There is no right number of cells of size 0, but the result has to
  // stay within the limits passed in.
  const layout::GridSize wanted = layout::grid_size_for_client(l, 414, 388, 1, 1, 50, 40);
  EXPECT_GE(wanted.cols, 1);
  EXPECT_LE(wanted.cols, 50);
  EXPECT_GE(wanted.rows, 1);
  EXPECT_LE(wanted.rows, 40);
  const layout::GridSize most = layout::max_grid_size(l, 414, 388);
  EXPECT_GE(most.cols, 1);
  EXPECT_GE(most.rows, 1);
}

TEST(LayoutFaults, LargestGridHasExactSizes) {
  model::Settings settings = model::default_settings();
  settings.tile_dip = 65535;    // used as 128
  settings.tile_gap = 255;      // used as 20
  settings.outer_margin = 255;  // used as 40
  // At 192 DPI the width is 65535 × 256 + 2 × 60 + 2 × 12 = 16777104. That is far below I32_MAX,
  // so sizes and hits must be exact here, not merely capped.
  const Layout l = layout::build(settings, 65535, 65535, 192);
  // cell 256, gap 40, margin 80, pad 60
  EXPECT_EQ(l.cell, 256);
  EXPECT_EQ(layout::window_size(l), (layout::Size{16777104, 16777180}));
  // The last cell starts at 12 + 60 + 65534 × 256 = 16776776. The hit tests below take its last
  // pixel, then the one to the right of it, which is in the pad ring.
  EXPECT_EQ(layout::cell_rect(l, 65534, 65534), (Rect{16776776, 16776852, 16777032, 16777108}));
  EXPECT_EQ(layout::hit_test(l, 16777031, 16777107, 1), Hit{(HitCell{65534, 65534})});
  EXPECT_EQ(layout::hit_test(l, 16777032, 16777107, 1), Hit{HitNothing{}});
  EXPECT_EQ(layout::resize_edge(l, layout::window_size(l), 16777103, 16777179),
            ResizeEdge::bottom_right);
  EXPECT_EQ(layout::grid_size_for_client(l, 16777104, 16777180, 1, 1, 65535, 65535),
            (layout::GridSize{65535, 65535}));
  EXPECT_EQ(layout::max_grid_size(l, I32_MAX, I32_MAX), (layout::GridSize{65535, 65535}));
  const layout::ListColumns lines = layout::list_column_lines(l);
  EXPECT_EQ(lines.per_col, 349522u);  // Hin 16777080 over lines of 48
  EXPECT_EQ(lines.leftover, 24);
}

TEST(LayoutFaults, FirstRunSettingsOnTheLargestGrid) {
  // The pad is 24 − 12 / 2 = 18, so the width is 65535 × 128 + 2 × 18 + 2 × 12 = 8388540. The
  // point hit below is the last pixel of the last cell.
  const Layout l = default_layout(192, 65535, 65535);
  EXPECT_EQ(layout::window_size(l), (layout::Size{8388540, 8388616}));
  EXPECT_EQ(layout::cell_rect(l, 65534, 65534), (Rect{8388382, 8388458, 8388510, 8388586}));
  EXPECT_EQ(layout::hit_test(l, 8388509, 8388585, 1), Hit{(HitCell{65534, 65534})});
}

// Records no configuration can produce, down to every field at a limit:
// whatever comes back, nothing may overflow on the way (UBSan watches).
TEST(LayoutFaults, ExtremeRecordsSaturateInsteadOfOverflowing) {
  // 65535 columns of I32_MAX pixels come to about 1.4 × 10^14, so the products have to be taken in
  // 64 bits and capped only when they go back into a Rect or Size.
  const Layout highest{I32_MAX,     I32_MAX, I32_MAX, I32_MAX, I32_MAX, I32_MAX,
                       0xFFFFFFFFu, I32_MAX, I32_MAX, 65535,   65535};
  const Layout lowest{I32_MIN, I32_MIN, I32_MIN, I32_MIN, I32_MIN, I32_MIN,
                      0,       I32_MIN, I32_MIN, 65535,   65535};
  const Layout empty{};
  EXPECT_EQ(layout::window_size(highest), (layout::Size{I32_MAX, I32_MAX}));
  // A negative total becomes 0, so window_size gives no negative width or height here.
  EXPECT_EQ(layout::window_size(lowest), (layout::Size{0, 0}));
  EXPECT_EQ(layout::window_size(empty), (layout::Size{0, 0}));
  const std::int32_t coords[] = {I32_MIN, -1, 0, 1, 1000, I32_MAX - 1, I32_MAX};
  const std::uint64_t counts[] = {0, 1, 3, U64_MAX};
  const std::uint16_t cells[] = {0, 1, 65534, 65535};
  // The results are discarded, so these loops report only through the sanitizer or a crash. In a
  // build without UBSan a signed overflow here can pass unnoticed.
  for (const Layout& l : {highest, lowest, empty}) {
    (void)layout::frame_rects(l);
    (void)layout::body_rect(l);
    (void)layout::grid_area_rect(l);
    (void)layout::button_rect(l);
    (void)layout::list_column_lines(l);
    for (std::uint16_t r : cells) {
      for (std::uint16_t c : cells) {
        (void)layout::cell_rect(l, r, c);
        (void)layout::tile_rect(l, r, c);
        (void)layout::tile_content_rect(l, r, c, 255);
        (void)layout::centered_box_in_cell(l, r, c, I32_MIN);
        (void)layout::centered_box_in_cell(l, r, c, I32_MAX);
      }
    }
    for (std::uint64_t n : counts) {
      // counts also supplies the indexes, so pairs past the end occur as well, such as index 3 of
      // 1 or U64_MAX of 0.
      for (std::uint64_t i : counts) {
        (void)layout::tab_rect(l, i, n);
        (void)layout::tab_left_x(l, i, n);
        (void)layout::list_entry_rect(l, i, n);
        (void)layout::list_icon_rect(l, i, n);
        (void)layout::list_text_rect(l, i, n);
      }
      for (std::int32_t x : coords) {
        for (std::int32_t y : coords) {
          (void)layout::hit_test(l, x, y, n);
          (void)layout::tab_drop_slot(l, x, y, n);
          (void)layout::list_hit_test(l, x, y, n);
        }
      }
    }
    for (std::int32_t x : coords) {
      for (std::int32_t y : coords) {
        // x and y also serve as a client size, which gives negative and very uneven sizes; the
        // layout's own window size is the second case.
        for (const layout::Size client : {layout::Size{x, y}, layout::window_size(l)}) {
          (void)layout::resize_edge(l, client, x, y);
          (void)layout::in_outer_band(l, client, x, y);
        }
        (void)layout::grid_size_for_client(l, x, y, 0, 0, 65535, 65535);
        (void)layout::max_grid_size(l, x, y);
      }
    }
  }
  // At this DPI a cell of 64 DIPs would be about 2.86 × 10^9 pixels and is capped at I32_MAX,
  // while 5 DIPs still fit.
  const Layout huge_dpi = default_layout(0xFFFFFFFFu, 65535, 65535);
  EXPECT_EQ(layout::window_size(huge_dpi), (layout::Size{I32_MAX, I32_MAX}));
  // A float can't hold 223696213 exactly. The cast rounds the expected value to the nearest float,
  // just as the result is rounded, so the two can be compared for equality.
  EXPECT_EQ(layout::frame_width(huge_dpi, 5), static_cast<float>(223696213));  // s(5)
}

}  // namespace
