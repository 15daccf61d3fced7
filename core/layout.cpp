#include "core/layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace layout {
namespace {

constexpr std::int64_t INT32_HIGH = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t INT32_LOW = std::numeric_limits<std::int32_t>::min();

// Device-independent lengths of the fixed parts of the window.
constexpr std::uint32_t TOPBAR_DIP = 22;
constexpr std::uint32_t TABSTRIP_DIP = 22;
constexpr std::uint32_t BORDER_DIP = 6;
constexpr std::uint32_t BUTTON_DIP = 16;
constexpr std::uint32_t GRIP_DIP = 6;
constexpr std::uint32_t LIST_LINE_DIP = 24;
constexpr std::uint32_t LIST_ICON_DIP = 16;
constexpr std::uint32_t LIST_ICON_INSET_DIP = 4;
constexpr std::uint32_t LIST_TEXT_END_DIP = 2;
constexpr std::uint32_t OUTER_BAND_DIP = 16;
constexpr std::uint8_t MAX_GAP_DIP = 20;
constexpr std::uint8_t MAX_MARGIN_DIP = 40;
constexpr std::uint8_t MAX_FRAME_DIP = 5;

std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp(v, INT32_LOW, INT32_HIGH));
}

// Every length and every derived quantity is kept in 0..INT32_MAX, so that
// the sums and products of a few of them below stay far inside 64 bits.
std::int64_t length(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, INT32_HIGH); }

// Indexes beyond 2^31 are cut there before they multiply a length: any
// length of at least one pixel already carries the product past INT32_MAX,
// where every result saturates anyway.
std::int64_t times(std::uint64_t index, std::int64_t len) {
  constexpr std::uint64_t INDEX_CAP = std::uint64_t{1} << 31;
  return static_cast<std::int64_t>(std::min(index, INDEX_CAP)) * len;
}

// total / parts for parts ≥ 1, total in 0..INT32_MAX.
std::int64_t share(std::int64_t total, std::uint64_t parts) {
  if (parts > static_cast<std::uint64_t>(total)) return 0;
  return total / static_cast<std::int64_t>(parts);
}

bool within(std::int64_t v, std::int64_t low, std::int64_t high) { return low <= v && v < high; }

Rect rect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return {to_int32(left), to_int32(top), to_int32(right), to_int32(bottom)};
}

// What every function derives from the record; computed afresh per call.
struct Geometry {
  std::int64_t cell, topbar, tabstrip, border, button, grip, gap;
  std::int64_t cols, rows;
  std::int64_t pad;           // ring between the frame and the first cell
  std::int64_t inner_width;   // Win
  std::int64_t inner_height;  // Hin
  std::int64_t width;         // W
  std::int64_t height;        // H
  std::int64_t inner_right;   // XR
  std::int64_t page_top;      // top of the page under the tab strip
  std::int64_t grid_left;
  std::int64_t grid_top;
  std::int64_t button_top;
};

Geometry geometry(const Layout& l) {
  Geometry g{};
  g.cell = length(l.cell);
  g.topbar = length(l.topbar);
  g.tabstrip = length(l.tabstrip);
  g.border = length(l.border);
  g.button = length(l.button);
  g.grip = length(l.grip);
  g.gap = length(l.gap);
  g.cols = l.cols;
  g.rows = l.rows;
  g.pad = length(length(l.margin) - g.gap / 2);
  g.inner_width = length(2 * g.pad + g.cols * g.cell);
  g.inner_height = length(2 * g.pad + g.rows * g.cell);
  g.width = length(g.inner_width + 2 * g.border);
  g.height = length(g.inner_height + g.border + g.topbar + g.tabstrip);
  g.inner_right = length(g.border + g.inner_width);
  g.page_top = length(g.topbar + g.tabstrip);
  g.grid_left = length(g.border + g.pad);
  g.grid_top = length(g.page_top + g.pad);
  // May be negative when the button is taller than the bar; halved toward
  // zero like the rectangle that is drawn.
  g.button_top = (g.topbar - g.button) / 2;
  return g;
}

std::int64_t scaled(const Layout& l, std::uint32_t dip) { return scale(dip, l.dpi); }

// A layout with dpi below 2 would have list lines of no height.
std::int64_t list_line(const Layout& l) {
  return std::max<std::int64_t>(1, scaled(l, LIST_LINE_DIP));
}

std::uint64_t lines_per_column(const Geometry& g, std::int64_t line) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(1, g.inner_height / line));
}

std::uint64_t list_columns(std::uint64_t n, std::uint64_t per_col) {
  const std::uint64_t whole = n / per_col;
  return std::max<std::uint64_t>(1, whole + (n % per_col != 0 ? 1 : 0));
}

bool is_last(std::uint64_t i, std::uint64_t n) { return n == 0 || i >= n - 1; }

Hit tab_strip_hit(const Geometry& g, std::int64_t x, std::uint64_t n) {
  if (n == 0) return HitNothing{};
  const std::int64_t w = share(g.inner_width, n);
  if (w == 0) return HitTab{n - 1};
  const auto under_x = static_cast<std::uint64_t>((x - g.border) / w);
  return HitTab{std::min(under_x, n - 1)};
}

Hit grid_hit(const Geometry& g, std::int64_t x, std::int64_t y) {
  const std::int64_t dx = x - g.grid_left;
  const std::int64_t dy = y - g.grid_top;
  if (g.cell == 0 || dx < 0 || dy < 0 || dx >= g.cols * g.cell || dy >= g.rows * g.cell) {
    return HitNothing{};
  }
  return HitCell{static_cast<std::uint16_t>(dy / g.cell), static_cast<std::uint16_t>(dx / g.cell)};
}

// The header under x for a dragged tab: the first whose right edge lies past
// x, else the last.
std::uint64_t tab_under(const Geometry& g, std::int64_t x, std::uint64_t m, std::int64_t w) {
  if (x < g.border) return 0;
  if (w == 0) return m - 1;
  return std::min(static_cast<std::uint64_t>((x - g.border) / w), m - 1);
}

std::int64_t nearest_cells(std::int64_t room, std::int64_t cell) {
  return std::max<std::int64_t>(0, (room + cell / 2) / cell);
}

std::uint16_t clamp_count(std::int64_t v, std::uint16_t low, std::uint16_t high) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, low, std::max(low, high)));
}

Point clamp_box(std::int64_t x, std::int64_t y, Size size, const Rect& bounds) {
  const std::int64_t max_x = std::int64_t{bounds.right} - size.width;
  const std::int64_t max_y = std::int64_t{bounds.bottom} - size.height;
  return {to_int32(std::max<std::int64_t>(bounds.left, std::min(x, max_x))),
          to_int32(std::max<std::int64_t>(bounds.top, std::min(y, max_y)))};
}

}  // namespace

std::int32_t scale(std::uint32_t dip, std::uint32_t dpi) {
  const std::uint64_t scaled = (std::uint64_t{dip} * dpi + 48) / 96;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(scaled, INT32_HIGH));
}

Layout base_layout(std::uint16_t tile_dip, std::uint16_t cols, std::uint16_t rows,
                   std::uint32_t dpi) {
  Layout l;
  l.cell = scale(std::clamp(tile_dip, MIN_TILE_DIP, MAX_TILE_DIP), dpi);
  l.topbar = scale(TOPBAR_DIP, dpi);
  l.tabstrip = scale(TABSTRIP_DIP, dpi);
  l.border = scale(BORDER_DIP, dpi);
  l.button = scale(BUTTON_DIP, dpi);
  l.grip = scale(GRIP_DIP, dpi);
  l.dpi = dpi;
  l.cols = cols;
  l.rows = rows;
  return l;
}

Layout with_spacing(const Layout& base, std::uint8_t tile_gap, std::uint8_t outer_margin) {
  Layout l = base;
  l.gap = scale(std::min(tile_gap, MAX_GAP_DIP), base.dpi);
  l.margin = scale(std::min(outer_margin, MAX_MARGIN_DIP), base.dpi);
  return l;
}

Layout build(const model::Settings& settings, std::uint16_t cols, std::uint16_t rows,
             std::uint32_t dpi) {
  return with_spacing(base_layout(settings.tile_dip, cols, rows, dpi), settings.tile_gap,
                      settings.outer_margin);
}

Size window_size(const Layout& layout) {
  const Geometry g = geometry(layout);
  return {to_int32(g.width), to_int32(g.height)};
}

std::array<Rect, 4> frame_rects(const Layout& layout) {
  const Geometry g = geometry(layout);
  return {
      rect(0, 0, g.width, g.topbar),
      rect(0, g.topbar, g.border, g.height),
      rect(g.inner_right, g.topbar, g.width, g.height),
      rect(g.border, g.height - g.border, g.inner_right, g.height),
  };
}

Size size_within(Size size, const Rect& area) {
  if (is_empty(area)) return size;
  const std::int64_t width = std::int64_t{area.right} - area.left;
  const std::int64_t height = std::int64_t{area.bottom} - area.top;
  return {to_int32(std::min<std::int64_t>(size.width, width)),
          to_int32(std::min<std::int64_t>(size.height, height))};
}

Rect body_rect(const Layout& layout) {
  const Geometry g = geometry(layout);
  return rect(g.border, g.topbar, g.inner_right, g.page_top + g.inner_height);
}

Rect grid_area_rect(const Layout& layout) {
  const Geometry g = geometry(layout);
  return rect(g.border, g.page_top, g.inner_right, g.page_top + g.inner_height);
}

Rect button_rect(const Layout& layout) {
  const Geometry g = geometry(layout);
  return rect(g.inner_right - g.button, g.button_top, g.inner_right, g.button_top + g.button);
}

Rect intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool is_empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect cell_rect(const Layout& layout, std::uint16_t row, std::uint16_t col) {
  const Geometry g = geometry(layout);
  const std::int64_t left = g.grid_left + col * g.cell;
  const std::int64_t top = g.grid_top + row * g.cell;
  return rect(left, top, left + g.cell, top + g.cell);
}

Rect tile_rect(const Layout& layout, std::uint16_t row, std::uint16_t col) {
  const Geometry g = geometry(layout);
  const std::int64_t left = g.grid_left + col * g.cell;
  const std::int64_t top = g.grid_top + row * g.cell;
  const std::int64_t before = g.gap / 2;
  const std::int64_t after = g.gap - before;
  return rect(left + before, top + before, left + g.cell - after, top + g.cell - after);
}

float frame_width(const Layout& layout, std::uint8_t px) {
  const std::uint8_t used = px == 0 ? 1 : std::min(px, MAX_FRAME_DIP);
  return static_cast<float>(std::max(1, scale(used, layout.dpi)));
}

ContentRect tile_content_rect(const Layout& layout, std::uint16_t row, std::uint16_t col,
                              std::uint8_t px) {
  const float frame = frame_width(layout, px);
  const Rect tile = tile_rect(layout, row, col);
  const std::int64_t inset = static_cast<std::int64_t>(frame) + (length(layout.cell) + 32) / 64;
  return {rect(tile.left + inset, tile.top + inset, tile.right - inset, tile.bottom - inset),
          frame};
}

Rect centered_box_in_cell(const Layout& layout, std::uint16_t row, std::uint16_t col,
                          std::int32_t side) {
  const Geometry g = geometry(layout);
  const std::int64_t offset = g.pad + (g.cell - side) / 2;
  const std::int64_t left = g.border + col * g.cell + offset;
  const std::int64_t top = g.page_top + row * g.cell + offset;
  return rect(left, top, left + side, top + side);
}

TextBlock align_text_block(const Rect& rect, std::span<const float> line_heights, std::size_t count,
                           std::size_t max_lines, std::uint8_t mode) {
  const std::size_t lines = std::min({count, max_lines, line_heights.size()});
  float total = 0;
  for (std::size_t i = 0; i < lines; ++i) total += line_heights[i];
  const auto top = static_cast<float>(rect.top);
  const auto avail = static_cast<float>(std::int64_t{rect.bottom} - rect.top);
  if (total > avail) return {top, avail};
  switch (mode) {
    case 0:
      return {top, total};
    case 1:
      return {top + (avail - total) * 0.5f, total};
    default:
      return {static_cast<float>(rect.bottom) - total, total};
  }
}

Rect tab_rect(const Layout& layout, std::uint64_t i, std::uint64_t n) {
  const Geometry g = geometry(layout);
  const std::int64_t w = share(g.inner_width, std::max<std::uint64_t>(n, 1));
  const std::int64_t left = g.border + times(i, w);
  const std::int64_t right = is_last(i, n) ? g.inner_right : left + w;
  return rect(left, g.topbar, right, g.page_top);
}

std::int32_t tab_left_x(const Layout& layout, std::uint64_t i, std::uint64_t n) {
  const Geometry g = geometry(layout);
  const std::uint64_t m = std::max<std::uint64_t>(n, 1);
  if (i >= m) return to_int32(g.inner_right);
  return to_int32(g.border + times(i, share(g.inner_width, m)));
}

Point place_box(Point point, Size size, const Rect& bounds) {
  return clamp_box(std::int64_t{point.x} - size.width / 2, std::int64_t{point.y} - size.height / 2,
                   size, bounds);
}

Point keep_box_inside(Point top_left, Size size, const Rect& bounds) {
  if (is_empty(bounds)) return top_left;
  return clamp_box(top_left.x, top_left.y, size, bounds);
}

ListColumns list_column_lines(const Layout& layout) {
  const Geometry g = geometry(layout);
  const std::int64_t line = list_line(layout);
  return {lines_per_column(g, line), to_int32(g.inner_height % line)};
}

Rect list_entry_rect(const Layout& layout, std::uint64_t i, std::uint64_t n) {
  const Geometry g = geometry(layout);
  const std::int64_t line = list_line(layout);
  const std::uint64_t per_col = lines_per_column(g, line);
  const std::uint64_t columns = list_columns(n, per_col);
  const std::int64_t column_width = share(g.inner_width, columns);
  const std::uint64_t column = i / per_col;
  const std::int64_t left = g.border + times(column, column_width);
  const std::int64_t right = column >= columns - 1 ? g.inner_right : left + column_width;
  const std::int64_t top = g.page_top + times(i % per_col, line);
  return rect(left, top, right, top + line);
}

Rect list_icon_rect(const Layout& layout, std::uint64_t i, std::uint64_t n) {
  const Rect entry = list_entry_rect(layout, i, n);
  const std::int64_t side = scaled(layout, LIST_ICON_DIP);
  const std::int64_t left = entry.left + scaled(layout, LIST_ICON_INSET_DIP);
  const std::int64_t top = entry.top + (std::int64_t{entry.bottom} - entry.top - side) / 2;
  return rect(left, top, left + side, top + side);
}

Rect list_text_rect(const Layout& layout, std::uint64_t i, std::uint64_t n) {
  const Rect entry = list_entry_rect(layout, i, n);
  const std::int64_t left =
      entry.left + scaled(layout, LIST_ICON_DIP) + 2 * scaled(layout, LIST_ICON_INSET_DIP);
  return rect(left, entry.top, entry.right - scaled(layout, LIST_TEXT_END_DIP), entry.bottom);
}

std::optional<std::uint64_t> list_hit_test(const Layout& layout, std::int32_t x, std::int32_t y,
                                           std::uint64_t n) {
  const Geometry g = geometry(layout);
  const std::int64_t line = list_line(layout);
  const std::uint64_t per_col = lines_per_column(g, line);
  if (!within(x, g.border, g.inner_right) || y < g.page_top) return std::nullopt;
  const auto line_index = static_cast<std::uint64_t>((y - g.page_top) / line);
  if (line_index >= per_col) return std::nullopt;
  // Columns do not overlap; with no width to share, only the last column,
  // which takes the remainder, has any width at all.
  const std::uint64_t columns = list_columns(n, per_col);
  const std::int64_t column_width = share(g.inner_width, columns);
  const std::uint64_t column =
      column_width == 0
          ? columns - 1
          : std::min(static_cast<std::uint64_t>((x - g.border) / column_width), columns - 1);
  const std::uint64_t first = column * per_col;  // below n, as there are `columns` columns
  if (n <= first || line_index >= n - first) return std::nullopt;
  return first + line_index;
}

Hit hit_test(const Layout& layout, std::int32_t x, std::int32_t y, std::uint64_t tab_count) {
  const Geometry g = geometry(layout);
  if (within(x, g.inner_right - g.button, g.inner_right) &&
      within(y, g.button_top, g.button_top + g.button)) {
    return HitButton{};
  }
  if (within(y, 0, g.topbar)) return HitTopBar{};
  if (!within(x, g.border, g.inner_right)) return HitNothing{};
  if (y >= g.page_top) return grid_hit(g, x, y);
  return tab_strip_hit(g, x, tab_count);
}

std::optional<std::uint64_t> tab_drop_slot(const Layout& layout, std::int32_t x, std::int32_t y,
                                           std::uint64_t tab_count) {
  const Geometry g = geometry(layout);
  const std::int64_t reach_top = std::max<std::int64_t>(0, g.topbar - 2 * g.tabstrip);
  if (!within(x, 0, g.width) || !within(y, reach_top, g.topbar + 3 * g.tabstrip)) {
    return std::nullopt;
  }
  const std::uint64_t m = std::max<std::uint64_t>(tab_count, 1);
  const std::int64_t w = share(g.inner_width, m);
  const std::uint64_t i = tab_under(g, x, m, w);
  const std::int64_t left = g.border + times(i, w);
  const std::int64_t right = is_last(i, tab_count) ? g.inner_right : left + w;
  const std::uint64_t slot = x < (left + right) / 2 ? i : i + 1;
  // The right half of the only header, when there are no tabs at all,
  // would otherwise name a slot past the end.
  return std::min(slot, tab_count);
}

ResizeEdge resize_edge(const Layout& layout, Size client, std::int32_t x, std::int32_t y) {
  const std::int64_t width = length(client.width);
  const std::int64_t height = length(client.height);
  const std::int64_t grip = length(layout.grip);
  const std::int64_t topbar = length(layout.topbar);
  const bool right = within(x, width - grip, width) && within(y, topbar, height);
  const bool bottom = within(y, height - grip, height) && within(x, 0, width);
  if (right && bottom) return ResizeEdge::bottom_right;
  if (right) return ResizeEdge::right;
  if (bottom) return ResizeEdge::bottom;
  return ResizeEdge::none;
}

bool in_outer_band(const Layout& layout, Size client, std::int32_t x, std::int32_t y) {
  const std::int64_t width = length(client.width);
  const std::int64_t height = length(client.height);
  const std::int64_t band = scaled(layout, OUTER_BAND_DIP);
  return within(x, 0, width + band) && within(y, 0, height + band) && (x >= width || y >= height);
}

GridSize grid_size_for_client(const Layout& layout, std::int32_t width, std::int32_t height,
                              std::uint16_t min_cols, std::uint16_t min_rows,
                              std::uint16_t max_cols, std::uint16_t max_rows) {
  const Geometry g = geometry(layout);
  const std::int64_t cell = std::max<std::int64_t>(1, g.cell);
  const std::int64_t cols = nearest_cells(std::int64_t{width} - 2 * (g.pad + g.border), cell);
  const std::int64_t rows =
      nearest_cells(std::int64_t{height} - (2 * g.pad + g.border + g.topbar + g.tabstrip), cell);
  return {clamp_count(cols, min_cols, max_cols), clamp_count(rows, min_rows, max_rows)};
}

GridSize max_grid_size(const Layout& layout, std::int32_t width, std::int32_t height) {
  const Geometry g = geometry(layout);
  const std::int64_t cell = std::max<std::int64_t>(1, g.cell);
  const std::int64_t cols = (std::int64_t{width} - 2 * (g.pad + g.border)) / cell;
  const std::int64_t rows =
      (std::int64_t{height} - (2 * g.pad + g.border + g.topbar + g.tabstrip)) / cell;
  constexpr std::uint16_t MOST = std::numeric_limits<std::uint16_t>::max();
  return {clamp_count(cols, 1, MOST), clamp_count(rows, 1, MOST)};
}

}  // namespace layout
