/*
 * Works out where tiles and tabs may go and makes the change directly in the vectors of a
 * model::Library. Tab indexes are checked before use, a tile is found by walking its tab's items,
 * and moves and duplicates touch the library after their last refusal. Pasting, duplicating and
 * moving to a free cell share one search, which works on 64-bit positions instead of row and
 * column. The order of tab.items matters, because the earliest item naming a cell wins and placed
 * tiles are appended at the back. Inserting, deleting or moving a tab also rewrites last_tab,
 * which is an index into the list being changed.
 */
#include "core/edit.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/text.h"

namespace edit {

namespace {

// A cell's position in reading order. 64 bits: a 65535 by 65535 grid has more
// cells than a 32-bit int can count, and uint16 * uint16 would be done in int.
using Position = std::uint64_t;

struct Grid {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;

  Position cell_count() const { return Position{cols} * rows; }
  bool contains(Cell cell) const { return cell.row < rows && cell.col < cols; }
  // With 5 columns, row 2 and column 3 give 2 * 5 + 3 = 13. The cell must be inside the grid: row
  // 2, column 5 would give 15, which is also row 3, column 0.
  Position position_of(Cell cell) const { return Position{cell.row} * cols + cell.col; }
  // Divides by cols, so a grid of 0 columns must not get here. The search keeps to that because
  // such a grid has only empty stretches and no position to convert.
  Cell cell_at(Position position) const {
    return Cell{static_cast<std::uint16_t>(position / cols),
                static_cast<std::uint16_t>(position % cols)};
  }
};

Grid grid_of(const model::Library& library) { return Grid{library.cols, library.rows}; }

Cell cell_of(const model::Item& item) { return Cell{item.row, item.col}; }

bool has_tab(const model::Library& library, std::size_t index) {
  return index < library.tabs.size();
}

// The first item in list order that names the cell: a loaded library may hold
// two in one cell, and the first is the one shown.
std::optional<std::size_t> item_index_at(const model::Tab& tab, Cell cell) {
  for (std::size_t i = 0; i < tab.items.size(); ++i) {
    if (cell_of(tab.items[i]) == cell) return i;
  }
  return std::nullopt;
}

bool names_cell(const model::Tab& tab, Cell cell) { return item_index_at(tab, cell).has_value(); }

// Erasing moves every later item down by one, so an index into this tab found earlier may be stale
// afterwards.
model::Item remove_item(model::Tab& tab, std::size_t index) {
  const auto at = tab.items.begin() + static_cast<std::ptrdiff_t>(index);
  model::Item item = std::move(*at);
  tab.items.erase(at);
  return item;
}

// The item's old row and col are overwritten, so callers need not clear them. push_back may
// reallocate, which ends references and iterators into tab.items.
void append_at(model::Tab& tab, model::Item item, Cell cell) {
  item.row = cell.row;
  item.col = cell.col;
  tab.items.push_back(std::move(item));
}

// A run of positions [begin, end) of the reading order.
struct Stretch {
  Position begin = 0;
  Position end = 0;
  // An anchor in the last cell gives begin == end, and the default second stretch is 0 to 0; both
  // count as empty.
  Position size() const { return end > begin ? end - begin : 0; }
};

// The first free cell of `first`, else of `second`. A grid may have billions
// of cells while a tab has few tiles, so the cells are never listed. n tiles
// occupy at most n cells: a stretch longer than n has a free cell among its
// first n + 1 positions, so only those windows are marked, in one pass over
// the tiles.
std::optional<Cell> first_free_in(const model::Tab& tab, Grid grid, Stretch first,
                                  Stretch second = {}) {
  // With 3 tiles the limit is 4, so even the largest grid needs no more than 4 flags per stretch.
  const Position limit = Position{tab.items.size()} + 1;
  const Position first_window = std::min(first.size(), limit);
  const Position second_window = std::min(second.size(), limit);
  // One vector serves both windows: the flags of the first stretch come first, those of the second
  // start at index first_window.
  std::vector<bool> taken(static_cast<std::size_t>(first_window + second_window));
  for (const model::Item& item : tab.items) {
    const Cell cell = cell_of(item);
    // A tile outside the grid has no position of its own and would otherwise mark some other cell
    // as taken.
    if (!grid.contains(cell)) continue;
    const Position position = grid.position_of(cell);
    // The comparison with begin has to come first: the positions are unsigned, so a position
    // before the stretch would wrap to a huge number when subtracted.
    if (position >= first.begin && position - first.begin < first_window) {
      taken[static_cast<std::size_t>(position - first.begin)] = true;
    } else if (position >= second.begin && position - second.begin < second_window) {
      taken[static_cast<std::size_t>(first_window + position - second.begin)] = true;
    }
  }
  // Take 4 columns, 2 rows, tiles at positions 0, 5, 6 and 7, and the anchor at 5. The stretches
  // are 6 to 8 and 0 to 5, giving windows of 2 and 5. Tiles 6, 7 and 0 mark flags 0, 1 and 2, so
  // the first free flag is 3, and 3 - 2 = 1 is row 0, column 1.
  const auto free = std::find(taken.begin(), taken.end(), false);
  // No free flag means no free cell at all: a window cut short by the limit has more flags than
  // there are tiles, so full windows must cover their whole stretches.
  if (free == taken.end()) return std::nullopt;
  const auto index = static_cast<Position>(free - taken.begin());
  if (index < first_window) return grid.cell_at(first.begin + index);
  return grid.cell_at(second.begin + (index - first_window));
}

// Where one pasted item goes, chosen afresh for every item of a batch.
std::optional<Cell> paste_cell(const model::Tab& tab, Grid grid, const CellTarget& target) {
  if (target.first_free) return first_free_cell(tab, grid.cols, grid.rows);
  const Cell cell{target.row, target.col};
  // Once the first item of a batch sits here, the next ones fall through to the search. Three
  // items pasted at (0, 0) of an empty 2 by 2 grid land at (0, 0), (0, 1) and (1, 0).
  if (grid.contains(cell) && !names_cell(tab, cell)) return cell;
  return next_free_cell(tab, grid.cols, grid.rows, cell.row, cell.col);
}

// The cell a move goes to, or none when the move is refused before looking at
// the tiles.
std::optional<Cell> move_destination(const model::Library& library, std::size_t source_tab,
                                     Cell source, const CellTarget& target) {
  Cell destination{target.row, target.col};
  if (target.first_free) {
    // The tab check must precede the indexing of library.tabs below. Within its own tab a tile has
    // no first free cell to go to, so that is refused as well.
    if (target.tab == source_tab || !has_tab(library, target.tab)) return std::nullopt;
    const auto free = first_free_cell(library.tabs[target.tab], library.cols, library.rows);
    if (!free) return std::nullopt;
    destination = *free;
  }
  // Without this, a tile dropped on its own cell would be removed and appended again, which
  // changes the list order and reports a move.
  if (target.tab == source_tab && destination == source) return std::nullopt;
  if (!grid_of(library).contains(destination)) return std::nullopt;
  // move_item indexes both tabs without a check of its own and relies on this one.
  if (!has_tab(library, target.tab) || !has_tab(library, source_tab)) return std::nullopt;
  return destination;
}

// The second argument must already be lowered; callers do that once before their loop. A tab
// without a program matches nothing.
bool same_program(const std::optional<std::string>& app, std::string_view lowered_program) {
  return app && text::to_lower(*app) == lowered_program;
}

}  // namespace

std::size_t current_tab(const model::Library& library) {
  // Without tabs, size() - 1 would wrap to the largest value and last_tab would come back
  // unclamped. The 0 returned here is then not a valid index.
  if (library.tabs.empty()) return 0;
  const std::uint64_t last = library.tabs.size() - 1;
  return static_cast<std::size_t>(std::min(library.last_tab, last));
}

std::optional<Cell> first_free_cell(const model::Tab& tab, std::uint16_t cols, std::uint16_t rows) {
  const Grid grid{cols, rows};
  return first_free_in(tab, grid, Stretch{0, grid.cell_count()});
}

std::optional<Cell> next_free_cell(const model::Tab& tab, std::uint16_t cols, std::uint16_t rows,
                                   std::uint16_t anchor_row, std::uint16_t anchor_col) {
  const Grid grid{cols, rows};
  const Cell anchor{anchor_row, anchor_col};
  if (!grid.contains(anchor)) return first_free_in(tab, grid, Stretch{0, grid.cell_count()});
  // The anchor's own position lies in neither stretch: it is never the answer.
  const Position anchor_at = grid.position_of(anchor);
  // In a grid of 3 columns and 2 rows with the anchor at (0, 1), positions 2 to 5 are tried first,
  // then position 0.
  return first_free_in(tab, grid, Stretch{anchor_at + 1, grid.cell_count()}, Stretch{0, anchor_at});
}

std::vector<Cell> occupied_cells(const model::Tab& tab) {
  std::vector<Cell> cells;
  cells.reserve(tab.items.size());
  for (const model::Item& item : tab.items) cells.push_back(cell_of(item));
  std::sort(cells.begin(), cells.end());
  return cells;
}

std::size_t paste_items(model::Library& library, const CellTarget& target,
                        std::vector<model::Item> items) {
  if (!has_tab(library, target.tab)) return 0;
  model::Tab& tab = library.tabs[target.tab];
  std::size_t placed = 0;
  for (model::Item& item : items) {
    const auto cell = paste_cell(tab, grid_of(library), target);
    // Later items would search the same tab, no emptier than now, so stopping loses nothing. Items
    // placed before this stay placed.
    if (!cell) break;
    append_at(tab, std::move(item), *cell);
    ++placed;
  }
  return placed;
}

bool move_item(model::Library& library, std::size_t source_tab, std::uint16_t source_row,
               std::uint16_t source_col, const CellTarget& target) {
  const Cell source{source_row, source_col};
  const auto destination = move_destination(library, source_tab, source, target);
  if (!destination) return false;
  // Both references name the same tab when a tile moves within its tab.
  model::Tab& from = library.tabs[source_tab];
  model::Tab& to = library.tabs[target.tab];
  const auto moved_index = item_index_at(from, source);
  if (!moved_index) return false;
  // A swap would send the occupant to the source cell; when that cell lies
  // outside the grid the occupant would vanish from sight, so refuse instead.
  if (!grid_of(library).contains(source) && names_cell(to, *destination)) return false;

  model::Item moved = remove_item(from, *moved_index);
  // The occupant is looked up after the removal because, within one tab, that shifts indexes: with
  // the moved tile at 0 and the occupant at 1, the occupant is now at 0.
  if (const auto occupant = item_index_at(to, *destination)) {
    append_at(from, remove_item(to, *occupant), source);
  }
  append_at(to, std::move(moved), *destination);
  return true;
}

std::optional<Cell> duplicate_item(model::Library& library, std::size_t tab, std::uint16_t row,
                                   std::uint16_t col) {
  if (!has_tab(library, tab)) return std::nullopt;
  model::Tab& in = library.tabs[tab];
  const auto original = item_index_at(in, Cell{row, col});
  if (!original) return std::nullopt;
  const auto cell = next_free_cell(in, library.cols, library.rows, row, col);
  if (!cell) return std::nullopt;
  // The index is still good because nothing was removed since the lookup. The clone is complete
  // before append_at grows the vector it was copied from.
  append_at(in, model::clone_item(in.items[*original]), *cell);
  return cell;
}

std::optional<model::Item> take_item(model::Library& library, std::size_t tab, std::uint16_t row,
                                     std::uint16_t col) {
  if (!has_tab(library, tab)) return std::nullopt;
  model::Tab& in = library.tabs[tab];
  const auto index = item_index_at(in, Cell{row, col});
  if (!index) return std::nullopt;
  return remove_item(in, *index);
}

std::size_t apply_style(model::Library& library, std::span<const CellRef> cells,
                        const model::TileStyle& style) {
  std::size_t changed = 0;
  for (const CellRef& ref : cells) {
    if (!has_tab(library, ref.tab)) continue;
    model::Tab& tab = library.tabs[ref.tab];
    const auto index = item_index_at(tab, Cell{ref.row, ref.col});
    if (!index) continue;
    model::TileStyle& current = tab.items[*index].style;
    // This also keeps a cell listed twice from being counted twice: on the second visit its style
    // is already equal.
    if (current == style) continue;
    current = style;
    ++changed;
  }
  return changed;
}

void insert_tab(model::Library& library, std::size_t index, std::string name) {
  // With 3 tabs an index of 9 becomes 3, which appends; inserting past end() would be undefined.
  const std::size_t at = std::min(index, library.tabs.size());
  model::Tab tab;
  tab.name = std::move(name);
  library.tabs.insert(library.tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  library.last_tab = at;
}

bool delete_tab(model::Library& library, std::size_t index) {
  const std::size_t count = library.tabs.size();
  if (count < 2 || index >= count) return false;
  // Must be read before the erase, since current_tab clamps to the number of tabs.
  const std::size_t shown = current_tab(library);
  library.tabs.erase(library.tabs.begin() + static_cast<std::ptrdiff_t>(index));
  // count - 2 is the last index after the erase. With 4 tabs and tab 2 shown, deleting tab 0 gives
  // 1, and deleting tab 2 keeps 2, now its successor. With tab 3 shown and deleted, the 3 is cut
  // to 2.
  library.last_tab = std::min(count - 2, index < shown ? shown - 1 : shown);
  return true;
}

bool move_tab(model::Library& library, std::size_t from, std::size_t slot) {
  const std::size_t count = library.tabs.size();
  if (from >= count || slot > count || slot == from || slot == from + 1) return false;
  const std::size_t shown = current_tab(library);
  // The slot is counted with the tab still in the list, so taking the tab out lowers every slot
  // behind it by one.
  const std::size_t to = from < slot ? slot - 1 : slot;
  const auto tabs = library.tabs.begin();
  const auto at = [&](std::size_t i) { return tabs + static_cast<std::ptrdiff_t>(i); };
  if (from < to) {
    // For A B C D with from 0 and slot 3, to is 2 and the range A B C turns into B C A, giving B C
    // A D.
    std::rotate(at(from), at(from + 1), at(to + 1));
  } else {
    // For A B C D with from 3 and slot 1, the range B C D turns into D B C, giving A D B C.
    std::rotate(at(to), at(from), at(from + 1));
  }

  // The result can be dereferenced unchecked because a TabMoved never yields none.
  library.last_tab = *follow_tab(shown, TabMoved{from, slot});
  return true;
}

std::optional<std::size_t> follow_tab(std::size_t tab, const TabChange& change) {
  // insert_tab clamps an index past the end, but the raw value works here: no existing tab reaches
  // it, so none shifts.
  if (const auto* inserted = std::get_if<TabInserted>(&change))
    return tab >= inserted->index ? tab + 1 : tab;
  if (const auto* deleted = std::get_if<TabDeleted>(&change)) {
    if (tab == deleted->index) return std::nullopt;
    return tab > deleted->index ? tab - 1 : tab;
  }
  const auto& moved = std::get<TabMoved>(change);
  const std::size_t to = moved.from < moved.slot ? moved.slot - 1 : moved.slot;
  if (tab == moved.from) return to;
  // First the index with the moved tab taken out, then a shift if the tab was put back at or
  // before it. With from 0 and slot 3, to is 2: tab 2 becomes 1 and stays there, while tab 3
  // becomes 2 and returns to 3.
  const std::size_t without = tab > moved.from ? tab - 1 : tab;
  return without >= to ? without + 1 : without;
}

void set_tab_app(model::Library& library, std::size_t index, std::optional<std::string> program) {
  if (!has_tab(library, index)) return;
  // An empty program is stored as given and takes nothing from other tabs.
  if (program && !program->empty()) {
    // Every holder loses it, not only the first: a hand-edited file may name
    // one program on two tabs, and the first match would keep winning.
    const std::string lowered = text::to_lower(*program);
    // The loop may clear the target tab too, so the assignment has to come after it.
    for (model::Tab& tab : library.tabs) {
      if (same_program(tab.app, lowered)) tab.app.reset();
    }
  }
  library.tabs[index].app = std::move(program);
}

std::optional<std::size_t> find_tab_by_app(const model::Library& library,
                                           std::string_view program) {
  // Otherwise an empty search would match a tab whose program is an empty string.
  if (program.empty()) return std::nullopt;
  const std::string lowered = text::to_lower(program);
  for (std::size_t i = 0; i < library.tabs.size(); ++i) {
    if (same_program(library.tabs[i].app, lowered)) return i;
  }
  return std::nullopt;
}

std::vector<std::size_t> list_entries(const model::Tab& tab) {
  std::vector<std::size_t> entries(tab.items.size());
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = i;
  // Only the indexes are sorted, and stability keeps tiles of one cell in list order. Items at (1,
  // 0), (0, 2) and (1, 0) give 1, 0, 2.
  std::stable_sort(entries.begin(), entries.end(), [&](std::size_t a, std::size_t b) {
    return cell_of(tab.items[a]) < cell_of(tab.items[b]);
  });
  return entries;
}

std::optional<std::size_t> entry_at_cell(const model::Tab& tab, std::uint16_t row,
                                         std::uint16_t col) {
  return item_index_at(tab, Cell{row, col});
}

std::optional<std::size_t> find_entry(const model::Tab& tab, std::size_t index,
                                      const model::Item& tile) {
  // The remembered index is tried first because a tab may hold equal tiles, and the search below
  // would settle for the first of them.
  if (index < tab.items.size() && tab.items[index] == tile) return index;
  const auto found = std::find(tab.items.begin(), tab.items.end(), tile);
  if (found == tab.items.end()) return std::nullopt;
  return static_cast<std::size_t>(found - tab.items.begin());
}

std::optional<Cell> duplicate_entry(model::Library& library, std::size_t tab, std::size_t index) {
  if (!has_tab(library, tab) || index >= library.tabs[tab].items.size()) return std::nullopt;
  model::Tab& in = library.tabs[tab];
  // A tile outside the grid can be duplicated too; the search for its copy then starts at (0, 0).
  const Cell source = cell_of(in.items[index]);
  const auto cell = next_free_cell(in, library.cols, library.rows, source.row, source.col);
  if (!cell) return std::nullopt;
  append_at(in, model::clone_item(in.items[index]), *cell);
  return cell;
}

std::optional<model::Item> take_entry(model::Library& library, std::size_t tab, std::size_t index) {
  if (!has_tab(library, tab) || index >= library.tabs[tab].items.size()) return std::nullopt;
  return remove_item(library.tabs[tab], index);
}

bool set_entry_style(model::Library& library, std::size_t tab, std::size_t index,
                     const model::TileStyle& style) {
  if (!has_tab(library, tab) || index >= library.tabs[tab].items.size()) return false;
  model::TileStyle& current = library.tabs[tab].items[index].style;
  // False therefore also means that the tile already had this style, not just that the tile was
  // not found.
  if (current == style) return false;
  current = style;
  return true;
}

}  // namespace edit
