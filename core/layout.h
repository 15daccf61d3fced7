#pragma once

// The geometry of the launcher window in device pixels: where the frame, the
// top bar with its pin button, the tab strip, the grid cells, the tiles and
// the list lines lie, and what a point hits. Painting, the mouse, tooltips,
// drops and window placement all ask these functions, so that what is drawn
// and what is hit always agree.
//
// Every function is pure, allocates nothing and accepts any input: points far
// outside the window, cells or tabs beyond the grid, and hand-made layouts.
// The arithmetic runs in 64 bits and every length is read as 0 to INT32_MAX,
// so a 65535 by 65535 grid gives exact sizes and nothing overflows; results
// that cannot be represented saturate at the 32-bit limits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "core/model.h"

namespace layout {

// The cell sizes the settings dialog accepts; a hand-edited config.json may
// hold anything, and the layout is built inside this range.
inline constexpr std::uint16_t MIN_TILE_DIP = 48;
inline constexpr std::uint16_t MAX_TILE_DIP = 128;

// All lengths in device pixels; a plain value, copied freely.
struct Layout {
  std::int32_t cell = 0;      // side of one grid cell
  std::int32_t topbar = 0;    // height of the top bar
  std::int32_t tabstrip = 0;  // height of the tab strip
  std::int32_t border = 0;    // width of the left, right and bottom frame
  std::int32_t button = 0;    // side of the pin button
  std::int32_t grip = 0;      // thickness of the resize grips
  std::uint32_t dpi = 96;     // the DPI the lengths were scaled for
  std::int32_t gap = 0;       // space between two tiles
  std::int32_t margin = 0;    // outer margin of the grid
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool operator==(const Layout&) const = default;
};

// Right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// A cell of the grid; row 0 is at the top.
// A cell of the grid; the order is row-major, the order in which tiles are
// placed.
struct Cell {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  auto operator<=>(const Cell&) const = default;
};

struct GridSize {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool operator==(const GridSize&) const = default;
};

struct HitTopBar {
  bool operator==(const HitTopBar&) const = default;
};
struct HitButton {
  bool operator==(const HitButton&) const = default;
};
struct HitTab {
  std::uint64_t index = 0;
  bool operator==(const HitTab&) const = default;
};
struct HitCell {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  bool operator==(const HitCell&) const = default;
};
struct HitNothing {
  bool operator==(const HitNothing&) const = default;
};
using Hit = std::variant<HitTopBar, HitButton, HitTab, HitCell, HitNothing>;

enum class ResizeEdge : std::uint8_t { right = 0, bottom = 1, bottom_right = 2, none = 255 };

struct ContentRect {
  Rect rect;
  float frame_width = 0;
};

// Vertical place of a block of text lines.
struct TextBlock {
  float y = 0;
  float height = 0;
  bool operator==(const TextBlock&) const = default;
};

struct ListColumns {
  std::uint64_t per_col = 1;  // entries in one column, at least 1
  std::int32_t leftover = 0;  // pixels left empty under the last line
  bool operator==(const ListColumns&) const = default;
};

// --- Building a layout ---------------------------------------------------

// A length in device-independent pixels at a DPI, rounded half up:
// (v × dpi + 48) / 96, saturating at INT32_MAX.
std::int32_t scale(std::uint32_t dip, std::uint32_t dpi);

// The fixed metrics at a DPI with no gap and no margin; tile_dip is first
// brought into MIN_TILE_DIP..MAX_TILE_DIP.
Layout base_layout(std::uint16_t tile_dip, std::uint16_t cols, std::uint16_t rows,
                   std::uint32_t dpi);

// A copy of base with the gap (at most 20 DIP) and the outer margin (at most
// 40 DIP) scaled at base's DPI.
Layout with_spacing(const Layout& base, std::uint8_t tile_gap, std::uint8_t outer_margin);

// The window's layout: the settings' cell size, gap and outer margin, a grid
// size and the window's DPI.
Layout build(const model::Settings& settings, std::uint16_t cols, std::uint16_t rows,
             std::uint32_t dpi);

// --- Sizes and rectangles ------------------------------------------------

// The part two rectangles share; empty when they do not meet.
Rect intersection(const Rect& a, const Rect& b);
bool is_empty(const Rect& r);

// The client size of the window.
Size window_size(const Layout& layout);

// A window size kept inside a monitor's work area: no side is longer than
// the area's. An empty area (the monitor could not be asked) limits nothing,
// so that a failed query never shrinks the window to nothing.
Size size_within(Size size, const Rect& area);

// Top bar, left border, right border, bottom border.
std::array<Rect, 4> frame_rects(const Layout& layout);

// Tab strip and page together.
Rect body_rect(const Layout& layout);

// The page below the tab strip.
Rect grid_area_rect(const Layout& layout);

// The pin button at the right end of the top bar.
Rect button_rect(const Layout& layout);

Rect cell_rect(const Layout& layout, std::uint16_t row, std::uint16_t col);

// The cell less the gap: half of it (rounded down) on the left and top.
Rect tile_rect(const Layout& layout, std::uint16_t row, std::uint16_t col);

// The stroke width of a tile frame of px DIP; 0 draws as 1 and at most 5
// is used; never thinner than one pixel.
float frame_width(const Layout& layout, std::uint8_t px);

// The room for a tile's name: the tile inset by its frame and a small
// margin that grows with the cell; also the frame width.
ContentRect tile_content_rect(const Layout& layout, std::uint16_t row, std::uint16_t col,
                              std::uint8_t px);

// A side × side square centred in the cell.
Rect centered_box_in_cell(const Layout& layout, std::uint16_t row, std::uint16_t col,
                          std::int32_t side);

// Places the first min(count, max_lines) lines (no more than heights holds)
// in rect: mode 0 top, 1 middle, anything else bottom; a block taller than
// the rect is clipped to it from the top.
TextBlock align_text_block(const Rect& rect, std::span<const float> line_heights, std::size_t count,
                           std::size_t max_lines, std::uint8_t mode);

// Header i of n tabs; the last one takes the remainder of the width. With
// no tabs the strip behaves as one tab.
Rect tab_rect(const Layout& layout, std::uint64_t i, std::uint64_t n);

// The x of the insertion marker before tab i: the right end for i ≥ n.
std::int32_t tab_left_x(const Layout& layout, std::uint64_t i, std::uint64_t n);

// The top-left corner of a box centred on point and pushed inside bounds;
// a box larger than the bounds sticks to their left and top edges.
Point place_box(Point point, Size size, const Rect& bounds);
// The top-left corner of a box that stays where it is unless it would cross
// an edge of the bounds, then moved just inside; a box larger than the
// bounds sticks to their left and top edges. Empty bounds move nothing.
Point keep_box_inside(Point top_left, Size size, const Rect& bounds);

// --- List view -------------------------------------------------------------

ListColumns list_column_lines(const Layout& layout);

// Entry i of n: the entries run down one column, then down the next; the
// last column takes the remainder of the width. Any i gives a rectangle.
Rect list_entry_rect(const Layout& layout, std::uint64_t i, std::uint64_t n);
Rect list_icon_rect(const Layout& layout, std::uint64_t i, std::uint64_t n);
Rect list_text_rect(const Layout& layout, std::uint64_t i, std::uint64_t n);

// The first of n entries whose rectangle holds the point.
std::optional<std::uint64_t> list_hit_test(const Layout& layout, std::int32_t x, std::int32_t y,
                                           std::uint64_t n);

// --- Hit tests and sizing -------------------------------------------------

// x, y in client pixels; they may lie anywhere while the mouse is captured.
// A point above the window counts as the tab strip.
Hit hit_test(const Layout& layout, std::int32_t x, std::int32_t y, std::uint64_t tab_count);

// The insertion index 0..n for a tab header dragged to the point, when the
// point is near enough to the strip.
std::optional<std::uint64_t> tab_drop_slot(const Layout& layout, std::int32_t x, std::int32_t y,
                                           std::uint64_t tab_count);

// The resize grips along the right edge (below the top bar) and the bottom of
// a window whose client area has the given size: a window kept inside its
// work area is smaller than its layout, and its grips are where its edges are.
ResizeEdge resize_edge(const Layout& layout, Size client, std::int32_t x, std::int32_t y);

// The 16-DIP L-shaped strip just right of and below a window of the given
// client size, relative to its top-left corner; never the window itself.
bool in_outer_band(const Layout& layout, Size client, std::int32_t x, std::int32_t y);

// The grid nearest to a wanted client size (half a cell rounds up), kept
// within min..max (max counts only where it is not below min).
GridSize grid_size_for_client(const Layout& layout, std::int32_t width, std::int32_t height,
                              std::uint16_t min_cols, std::uint16_t min_rows,
                              std::uint16_t max_cols, std::uint16_t max_rows);

// The largest grid whose window fits in the room, each side 1 to 65535.
GridSize max_grid_size(const Layout& layout, std::int32_t width, std::int32_t height);

}  // namespace layout
