#pragma once

// How the library changes when the user arranges it: free cells, moving,
// swapping, duplicating, pasting and deleting tiles, styling several tiles at
// once, and adding, deleting, reordering and assigning tabs. Pure: nothing
// here shows, saves or fails; a refusal is false, none or 0 and leaves the
// library as it was.
//
// Tab and cell arguments are plain numbers and may be out of range. A grid of
// 0 columns or 0 rows has no cells. Items whose cell lies outside the grid
// (a smaller grid, a hand-edited file) stay where they are; only an operation
// given their cell explicitly finds them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/layout.h"
#include "core/model.h"

namespace edit {

using Cell = layout::Cell;

// Where moved or pasted tiles go; row and col are ignored with first_free.
struct CellTarget {
  std::size_t tab = 0;
  bool first_free = false;
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  bool operator==(const CellTarget&) const = default;
};

// One tile named by its place.
struct CellRef {
  std::size_t tab = 0;
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  bool operator==(const CellRef&) const = default;
};

// The tab shown: last_tab clamped to the tabs there are, 0 when there are none.
std::size_t current_tab(const model::Library& library);

// The first cell in reading order that no item of the tab names.
std::optional<Cell> first_free_cell(const model::Tab& tab, std::uint16_t cols, std::uint16_t rows);

// The first free cell after the anchor in reading order, wrapping to (0, 0);
// the anchor itself is looked at last and never given. An anchor outside the
// grid starts the search at (0, 0).
std::optional<Cell> next_free_cell(const model::Tab& tab, std::uint16_t cols, std::uint16_t rows,
                                   std::uint16_t anchor_row, std::uint16_t anchor_col);

// Every item's cell, sorted row-major; cells outside the grid and cells named
// twice are listed as they are.
std::vector<Cell> occupied_cells(const model::Tab& tab);

// Places the items one by one, each from the same target: the target cell when
// free, else the next free cell after it. Stops at the first item that finds no
// cell and discards it and the rest. Returns how many were placed.
std::size_t paste_items(model::Library& library, const CellTarget& target,
                        std::vector<model::Item> items);

// Moves the tile at the source cell; a tile already at the target cell swaps
// over to the source cell, also across tabs.
bool move_item(model::Library& library, std::size_t source_tab, std::uint16_t source_row,
               std::uint16_t source_col, const CellTarget& target);

// A full copy of the tile in the next free cell after it; the copy's cell.
std::optional<Cell> duplicate_item(model::Library& library, std::size_t tab, std::uint16_t row,
                                   std::uint16_t col);

// Removes the tile at the cell and hands it over.
std::optional<model::Item> take_item(model::Library& library, std::size_t tab, std::uint16_t row,
                                     std::uint16_t col);

// Writes the style into each named tile; counts only the tiles it changed.
std::size_t apply_style(model::Library& library, std::span<const CellRef> cells,
                        const model::TileStyle& style);

// A new empty tab at min(index, number of tabs), which becomes the one shown.
void insert_tab(model::Library& library, std::size_t index, std::string name);

// Never deletes the last remaining tab. The shown tab stays shown; when it was
// the one deleted, its successor (at the end, its predecessor) is shown.
bool delete_tab(model::Library& library, std::size_t index);

// `slot` is an insertion position 0..n in the list as it stands; the slots on
// either side of the tab itself are refused. The shown tab stays the same tab.
bool move_tab(model::Library& library, std::size_t from, std::size_t slot);

// An edit of the tab list, as the operations above make it, for following a
// tab named by its index through the edit (the tab of a drop whose tiles are
// still being made).
struct TabInserted {
  std::size_t index = 0;  // as given to insert_tab
};
struct TabDeleted {
  std::size_t index = 0;
};
struct TabMoved {
  std::size_t from = 0;
  std::size_t slot = 0;  // as given to move_tab
};
using TabChange = std::variant<TabInserted, TabDeleted, TabMoved>;

// Where the tab at `tab` is after the change, which was made; none when the
// change deleted it.
std::optional<std::size_t> follow_tab(std::size_t tab, const TabChange& change);

// Assigns the program (or none) to the tab; a program belongs to one tab at
// most, so any other tab holding it loses it.
void set_tab_app(model::Library& library, std::size_t index, std::optional<std::string> program);

// The first tab whose program equals `program`, letter case aside.
std::optional<std::size_t> find_tab_by_app(const model::Library& library, std::string_view program);

// Tiles named by their position in the tab's list rather than by their cell,
// for the places that must tell apart two tiles that a hand-edited file put
// into one cell: the lines of a list tab, and a menu opened on one of them.

// The positions in the order of the list view's lines: by row, then col, and
// tiles of one cell in list order; line for line the cells of occupied_cells.
std::vector<std::size_t> list_entries(const model::Tab& tab);
// The first tile naming the cell: the one the tile view shows there.
std::optional<std::size_t> entry_at_cell(const model::Tab& tab, std::uint16_t row,
                                         std::uint16_t col);
// Where a tile seen at `index` is now, after the library may have changed:
// `index` while an equal tile is still there, else the first equal tile of
// the tab; none once the tile has been edited, moved or removed.
std::optional<std::size_t> find_entry(const model::Tab& tab, std::size_t index,
                                      const model::Item& tile);
// A full copy of the tile in the next free cell after it; the copy's cell.
std::optional<Cell> duplicate_entry(model::Library& library, std::size_t tab, std::size_t index);
std::optional<model::Item> take_entry(model::Library& library, std::size_t tab, std::size_t index);
// True when the tile's style changed.
bool set_entry_style(model::Library& library, std::size_t tab, std::size_t index,
                     const model::TileStyle& style);

}  // namespace edit
