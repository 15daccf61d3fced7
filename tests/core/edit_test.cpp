/*
 * Exercises the edits of a tile library by example: searching free cells, pasting, moving,
 * duplicating, deleting, styling, reordering tabs, and binding programs to tabs. Small builders at
 * the top make libraries with chosen tiles, and table rows give the expected cells, names or
 * indexes. Refused edits are checked by comparing the whole library with a copy taken before the
 * call. Two ways of naming a tile are covered: by its cell, which finds the first tile there, and
 * by its position in the tab's list, which also reaches a second tile in the same cell. The
 * fixtures are built anew for each test, so changes do not carry over.
 */
#include "core/edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using edit::Cell;
using edit::CellRef;
using edit::CellTarget;

// 65535 plays two parts. As a number of columns or rows it is the largest grid, whose last index
// is kMax16 - 1; as a row or column it lies outside every grid, since an index must be below the
// count.
constexpr std::uint16_t kMax16 = std::numeric_limits<std::uint16_t>::max();

model::Item tile(Cell cell, std::string name = "") {
  model::Item item;
  item.row = cell.row;
  item.col = cell.col;
  item.name = std::move(name);
  return item;
}

// Each tile is named after its cell, so the tile at (2, 4) is "2,4" and two tiles in different
// cells never compare equal.
model::Tab tab_with(const std::vector<Cell>& cells) {
  model::Tab tab;
  for (Cell cell : cells) {
    tab.items.push_back(tile(cell, std::to_string(cell.row) + "," + std::to_string(cell.col)));
  }
  return tab;
}

// Every cell of the grid but the ones given.
std::vector<Cell> all_cells_except(std::uint16_t cols, std::uint16_t rows,
                                   const std::vector<Cell>& free) {
  // Built row by row. An empty list of exceptions gives a completely full grid.
  std::vector<Cell> cells;
  for (std::uint16_t r = 0; r < rows; ++r) {
    for (std::uint16_t c = 0; c < cols; ++c) {
      if (std::find(free.begin(), free.end(), Cell{r, c}) == free.end()) cells.push_back({r, c});
    }
  }
  return cells;
}

model::Library library_of(std::uint16_t cols, std::uint16_t rows, std::vector<model::Tab> tabs,
                          std::uint64_t last_tab = 0) {
  model::Library library;
  library.cols = cols;
  library.rows = rows;
  library.tabs = std::move(tabs);
  // Stored without clamping, so that tests can build a library whose shown tab is past the end.
  library.last_tab = last_tab;
  return library;
}

model::Library named_tabs(const std::vector<std::string>& names, std::uint64_t last_tab) {
  std::vector<model::Tab> tabs;
  for (const std::string& name : names) {
    model::Tab tab;
    tab.name = name;
    // Every tab gets a tile with the tab's own name, so an edit that mixed up the contents of tabs
    // would make the library differ.
    tab.items.push_back(tile({0, 0}, name));
    tabs.push_back(std::move(tab));
  }
  return library_of(6, 5, std::move(tabs), last_tab);
}

std::vector<std::string> tab_names(const model::Library& library) {
  std::vector<std::string> names;
  for (const model::Tab& tab : library.tabs) names.push_back(tab.name);
  return names;
}

// The cells come in list order, not sorted, so comparing them also checks where a tile stands in
// the list.
std::vector<Cell> cells_of(const model::Tab& tab) {
  std::vector<Cell> cells;
  for (const model::Item& item : tab.items) cells.push_back({item.row, item.col});
  return cells;
}

std::vector<model::Item> batch(const std::vector<std::string>& names) {
  std::vector<model::Item> items;
  for (const std::string& name : names) {
    // The starting cell is outside every grid, so a pasted tile can only end up in an expected
    // cell if the paste gave it a new one.
    model::Item item = tile({kMax16, kMax16}, name);
    item.target = "C:\\" + name + ".exe";
    items.push_back(std::move(item));
  }
  return items;
}

// Cells are compared as text so that a failure reads "(0, 2)" or "none". A plain Cell converts to
// the optional on its own.
std::string show(std::optional<Cell> cell) {
  if (!cell) return "none";
  return "(" + std::to_string(cell->row) + ", " + std::to_string(cell->col) + ")";
}

// ---------------------------------------------------------------- free cells

struct FreeCase {
  const char* label;
  std::uint16_t cols;
  std::uint16_t rows;
  std::vector<Cell> occupied;
  // Matters only for the next free cell; the first free one does not depend on it.
  Cell anchor;
  std::optional<Cell> first;
  std::optional<Cell> next;
};

// The next free cell goes along the row, then down, then round to the top. With six columns, (2,
// 3) leads to (2, 4) and (1, 5) to (2, 0). From (4, 5), the last cell, the search wraps, passes
// the taken (0, 0) and (0, 1), and stops at (0, 2).
TEST(EditFreeCells, FirstAndNextFreeCell) {
  const std::vector<Cell> two_taken = {{0, 0}, {0, 1}};
  // The anchor is never its own answer: when only (1, 1) is free, it is the first free cell but
  // there is no next one from there. The largest grid has 4,294,836,225 cells, more than a signed
  // 32-bit index can hold.
  const FreeCase cases[] = {
      {"6x5 wraps from the last cell", 6, 5, two_taken, {4, 5}, Cell{0, 2}, Cell{0, 2}},
      {"6x5 from an occupied anchor", 6, 5, two_taken, {0, 0}, Cell{0, 2}, Cell{0, 2}},
      {"6x5 anchor outside starts at 0,0", 6, 5, two_taken, {9, 9}, Cell{0, 2}, Cell{0, 2}},
      {"6x5 next goes on after the anchor", 6, 5, two_taken, {2, 3}, Cell{0, 2}, Cell{2, 4}},
      {"6x5 anchor at a row end", 6, 5, two_taken, {1, 5}, Cell{0, 2}, Cell{2, 0}},
      {"full grid", 3, 2, all_cells_except(3, 2, {}), {1, 0}, std::nullopt, std::nullopt},
      {"full grid, anchor outside",
       3,
       2,
       all_cells_except(3, 2, {}),
       {5, 5},
       std::nullopt,
       std::nullopt},
      {"only the anchor is free",
       3,
       2,
       all_cells_except(3, 2, {{1, 1}}),
       {1, 1},
       Cell{1, 1},
       std::nullopt},
      {"only a cell before the anchor is free",
       3,
       2,
       all_cells_except(3, 2, {{0, 0}}),
       {1, 2},
       Cell{0, 0},
       Cell{0, 0}},
      {"1x1 empty", 1, 1, {}, {0, 0}, Cell{0, 0}, std::nullopt},
      {"no columns", 0, 5, {}, {0, 0}, std::nullopt, std::nullopt},
      {"no rows", 6, 0, {}, {0, 0}, std::nullopt, std::nullopt},
      {"no cells at all", 0, 0, {{0, 0}}, {kMax16, kMax16}, std::nullopt, std::nullopt},
      {"tiles outside the grid occupy nothing",
       2,
       1,
       {{0, 5}, {3, 0}, {kMax16, 0}},
       {0, 0},
       Cell{0, 0},
       Cell{0, 1}},
      {"two tiles in one cell", 2, 1, {{0, 0}, {0, 0}}, {0, 1}, Cell{0, 1}, std::nullopt},
      {"occupied cells beyond the first free one",
       10,
       1,
       {{0, 0}, {0, 1}, {0, 9}},
       {0, 8},
       Cell{0, 2},
       Cell{0, 2}},
      {"largest grid, last cell wraps",
       kMax16,
       kMax16,
       two_taken,
       {kMax16 - 1, kMax16 - 1},
       Cell{0, 2},
       Cell{0, 2}},
      {"largest grid, row end", kMax16, kMax16, two_taken, {0, kMax16 - 1}, Cell{0, 2}, Cell{1, 0}},
      {"largest grid, next is the last cell",
       kMax16,
       kMax16,
       {},
       {kMax16 - 1, kMax16 - 2},
       Cell{0, 0},
       Cell{kMax16 - 1, kMax16 - 1}},
      {"largest grid, anchor outside",
       kMax16,
       kMax16,
       two_taken,
       {kMax16, kMax16},
       Cell{0, 2},
       Cell{0, 2}},
  };
  for (const FreeCase& c : cases) {
    const model::Tab tab = tab_with(c.occupied);
    EXPECT_EQ(show(edit::first_free_cell(tab, c.cols, c.rows)), show(c.first)) << c.label;
    EXPECT_EQ(show(edit::next_free_cell(tab, c.cols, c.rows, c.anchor.row, c.anchor.col)),
              show(c.next))
        << c.label;
  }
}

TEST(EditFreeCells, OccupiedCellsAreSortedAndKeepEveryItem) {
  const model::Tab tab = tab_with({{2, 0}, {0, 3}, {kMax16, 1}, {0, 3}, {0, 1}, {2, 0}});
  // Sorted by row, then by column. Repeated cells and cells outside any grid are kept, so six
  // tiles give six entries.
  const std::vector<Cell> expected = {{0, 1}, {0, 3}, {0, 3}, {2, 0}, {2, 0}, {kMax16, 1}};
  EXPECT_EQ(edit::occupied_cells(tab), expected);
  EXPECT_TRUE(edit::occupied_cells(model::Tab{}).empty());
}

// ------------------------------------------------------------------- pasting

struct PasteCase {
  const char* label;
  std::uint16_t cols;
  std::uint16_t rows;
  std::vector<Cell> occupied;
  CellTarget target;
  // How many of the names "a", "b" and "c" are pasted, so it must not exceed 3.
  std::size_t given;
  std::vector<Cell> placed;  // in the order the items were given
};

TEST(EditPaste, BatchFillsTargetThenTheFreeCellsAfterIt) {
  // With (2, 4) taken, three tiles at (2, 3) go to (2, 3), (2, 5) and (3, 0). Tiles for which no
  // cell is left are dropped and missing from the returned count: three given with two free cells
  // place two. A target outside the grid starts the search at (0, 0), and a tab that does not
  // exist takes nothing.
  const PasteCase cases[] = {
      {"three at a free cell", 6, 5, {{2, 4}}, {0, false, 2, 3}, 3, {{2, 3}, {2, 5}, {3, 0}}},
      {"only two free cells left",
       6,
       5,
       all_cells_except(6, 5, {{2, 3}, {4, 5}}),
       {0, false, 2, 3},
       3,
       {{2, 3}, {4, 5}}},
      {"only the target is free",
       3,
       2,
       all_cells_except(3, 2, {{1, 1}}),
       {0, false, 1, 1},
       2,
       {{1, 1}}},
      {"occupied target goes on after it", 3, 2, {{0, 1}}, {0, false, 0, 1}, 2, {{0, 2}, {1, 0}}},
      {"wraps to the top left", 3, 2, {}, {0, false, 1, 2}, 3, {{1, 2}, {0, 0}, {0, 1}}},
      {"target outside the grid starts at 0,0",
       3,
       2,
       {{0, 0}},
       {0, false, 7, 7},
       2,
       {{0, 1}, {0, 2}}},
      {"first free", 3, 2, {{0, 0}, {0, 2}}, {0, true, 1, 1}, 3, {{0, 1}, {1, 0}, {1, 1}}},
      {"first free in a full tab", 3, 2, all_cells_except(3, 2, {}), {0, true, 0, 0}, 1, {}},
      {"first free without columns", 0, 2, {}, {0, true, 0, 0}, 2, {}},
      {"given cell without rows", 3, 0, {}, {0, false, 0, 0}, 2, {}},
      {"tab past the end", 3, 2, {}, {1, false, 0, 0}, 2, {}},
      {"tab far past the end",
       3,
       2,
       {},
       {std::numeric_limits<std::size_t>::max(), true, 0, 0},
       1,
       {}},
      {"largest grid wraps",
       kMax16,
       kMax16,
       {},
       {0, false, kMax16 - 1, kMax16 - 1},
       2,
       {{kMax16 - 1, kMax16 - 1}, {0, 0}}},
  };
  for (const PasteCase& c : cases) {
    model::Library library = library_of(c.cols, c.rows, {tab_with(c.occupied)});
    const model::Library before = library;
    const std::vector<std::string> names = {"a", "b", "c"};
    const std::vector<std::string> given(names.begin(), names.begin() + c.given);

    EXPECT_EQ(edit::paste_items(library, c.target, batch(given)), c.placed.size()) << c.label;

    // The library has just one tab, so rows that name a later tab must leave this one as it was.
    const std::vector<model::Item>& items = library.tabs[0].items;
    // Must stop the test when it fails, because the comparison and the indexing below rely on this
    // size.
    ASSERT_EQ(items.size(), c.occupied.size() + c.placed.size()) << c.label;
    EXPECT_TRUE(std::equal(before.tabs[0].items.begin(), before.tabs[0].items.end(), items.begin()))
        << c.label << ": tiles already there are kept in their order";
    // New tiles are appended after the old ones in the order given, so item i of the batch is at
    // occupied.size() + i.
    for (std::size_t i = 0; i < c.placed.size(); ++i) {
      const model::Item& item = items[c.occupied.size() + i];
      EXPECT_EQ(show(Cell{item.row, item.col}), show(c.placed[i])) << c.label << " #" << i;
      EXPECT_EQ(item.name, names[i]) << c.label;
      EXPECT_EQ(item.target, "C:\\" + names[i] + ".exe") << c.label;
    }
    // Pasting does not change which tab is shown.
    EXPECT_EQ(library.last_tab, before.last_tab) << c.label;
  }
}

// -------------------------------------------------------------------- moving

class EditMove : public ::testing::Test {
 protected:
  // Two tabs of a 3 by 2 grid: "a" at (0, 0) and "b" at (0, 1) on tab 0, "x"
  // at (1, 2) on tab 1; tab 1 is shown.
  model::Library library = [] {
    // Built by an initializer that runs again for every test, so each one starts from the same two
    // tabs.
    model::Tab first;
    first.items = {tile({0, 0}, "a"), tile({0, 1}, "b")};
    model::Tab second;
    second.items = {tile({1, 2}, "x")};
    return library_of(3, 2, {first, second}, 1);
  }();

  // Returns the first tile in the cell, or null. The tab index is not checked, and the pointer
  // does not outlive a change to that tab's items.
  const model::Item* at(std::size_t tab, Cell cell) const {
    for (const model::Item& item : library.tabs[tab].items) {
      if (item.row == cell.row && item.col == cell.col) return &item;
    }
    return nullptr;
  }
  // An empty cell and a tile without a name both give "", so the tiles looked up this way need
  // names.
  std::string name_at(std::size_t tab, Cell cell) const {
    const model::Item* item = at(tab, cell);
    return item ? item->name : "";
  }
};

// The two tiles trade places: "a" takes (1, 2) on tab 1 and "x" takes (0, 0) on tab 0. Both tabs
// keep their number of tiles, and the shown tab does not change.
TEST_F(EditMove, OntoAnOccupiedCellOfAnotherTabSwapsAcrossTabs) {
  ASSERT_TRUE(edit::move_item(library, 0, 0, 0, CellTarget{1, false, 1, 2}));
  EXPECT_EQ(name_at(0, {0, 0}), "x");
  EXPECT_EQ(name_at(1, {1, 2}), "a");
  EXPECT_EQ(library.tabs[0].items.size(), 2u);
  EXPECT_EQ(library.tabs[1].items.size(), 1u);
  EXPECT_EQ(library.last_tab, 1u);
}

TEST_F(EditMove, WithinATab) {
  ASSERT_TRUE(edit::move_item(library, 0, 0, 0, CellTarget{0, false, 1, 1}));
  // The list now begins with the cell of "b", so the moved tile no longer holds its old position
  // in the list. An index remembered before a move may therefore point at another tile.
  EXPECT_EQ(cells_of(library.tabs[0]), (std::vector<Cell>{{0, 1}, {1, 1}}));
  EXPECT_EQ(name_at(0, {1, 1}), "a");

  // The target cell holds "b", so this second move is a swap within one tab and sends "b" to (1,
  // 1).
  ASSERT_TRUE(edit::move_item(library, 0, 1, 1, CellTarget{0, false, 0, 1}));
  EXPECT_EQ(name_at(0, {0, 1}), "a");
  EXPECT_EQ(name_at(0, {1, 1}), "b");
  EXPECT_EQ(library.tabs[0].items.size(), 2u);
}

TEST_F(EditMove, ToTheFirstFreeCellOfAnotherTab) {
  // The target cell (9, 9) lies outside the grid and is ignored because first_free is set. With
  // (0, 0) and (0, 1) taken, the tile goes to (0, 2).
  ASSERT_TRUE(edit::move_item(library, 1, 1, 2, CellTarget{0, true, 9, 9}));
  EXPECT_EQ(name_at(0, {0, 2}), "x");
  EXPECT_TRUE(library.tabs[1].items.empty());
}

TEST_F(EditMove, RefusalsLeaveTheLibraryAsItWas) {
  struct Refusal {
    const char* label;
    std::size_t source_tab;
    Cell source;
    CellTarget target;
  };
  const std::size_t far = std::numeric_limits<std::size_t>::max();
  // The grid has three columns and two rows, so column 3 and row 2 are the first invalid ones.
  // Asking for the first free cell of the tile's own tab is refused although (0, 2) is free there.
  // The largest possible index would wrap to 0 if 1 were added to it before the range check.
  const Refusal cases[] = {
      {"onto its own cell", 0, {0, 0}, {0, false, 0, 0}},
      {"column outside the grid", 0, {0, 0}, {0, false, 0, 3}},
      {"row outside the grid", 0, {0, 0}, {1, false, 2, 0}},
      {"far outside the grid", 0, {0, 0}, {1, false, kMax16, kMax16}},
      {"first free of its own tab", 0, {0, 0}, {0, true, 0, 0}},
      {"first free of a tab past the end", 0, {0, 0}, {2, true, 0, 0}},
      {"target tab past the end", 0, {0, 0}, {2, false, 1, 0}},
      {"target tab far past the end", 0, {0, 0}, {far, false, 1, 0}},
      {"source tab past the end", 2, {0, 0}, {0, false, 1, 0}},
      {"no tile at the source", 0, {1, 0}, {1, false, 0, 0}},
      {"no tile at a source outside the grid", 0, {0, 7}, {0, false, 1, 0}},
  };
  for (const Refusal& c : cases) {
    const model::Library before = library;
    EXPECT_FALSE(edit::move_item(library, c.source_tab, c.source.row, c.source.col, c.target))
        << c.label;
    EXPECT_EQ(library, before) << c.label;
  }
}

TEST_F(EditMove, FirstFreeIntoAFullTabOrAGridWithoutCellsIsRefused) {
  library.tabs[1] = tab_with(all_cells_except(3, 2, {}));
  model::Library before = library;
  EXPECT_FALSE(edit::move_item(library, 0, 0, 0, CellTarget{1, true, 0, 0}));
  EXPECT_EQ(library, before);

  // The tab is now empty, but without columns it still has no cell to offer, so the move has to
  // fail for a second reason.
  library.tabs[1].items.clear();
  library.cols = 0;
  before = library;
  EXPECT_FALSE(edit::move_item(library, 0, 0, 0, CellTarget{1, true, 0, 0}));
  EXPECT_EQ(library, before);
}

// A swap would hand the cell (0, 9) to the other tile and put that one outside the three columns.
// Both swaps are therefore refused, within the tab and across tabs, while a move to the free cell
// (1, 0) goes through.
TEST_F(EditMove, TileOutsideTheGridMovesBackInButNeverPushesAnotherOut) {
  library.tabs[0].items.push_back(tile({0, 9}, "lost"));
  const model::Library before = library;
  EXPECT_FALSE(edit::move_item(library, 0, 0, 9, CellTarget{0, false, 0, 0}));
  EXPECT_FALSE(edit::move_item(library, 0, 0, 9, CellTarget{1, false, 1, 2}));
  EXPECT_EQ(library, before);

  ASSERT_TRUE(edit::move_item(library, 0, 0, 9, CellTarget{0, false, 1, 0}));
  EXPECT_EQ(name_at(0, {1, 0}), "lost");
  EXPECT_EQ(at(0, {0, 9}), nullptr);
}

// --------------------------------------------------------------- duplicating

TEST(EditDuplicate, FullCopyInTheNextFreeCell) {
  // Many fields are given values of their own, so a copy that forgot one of them would not equal
  // the original.
  model::Item original = tile({0, 1}, "tool");
  original.target = "C:\\tool.exe";
  original.icon = model::IconRef{"C:\\icons.dll", -3};
  original.style.bg = 0x123456;
  original.style.font = model::FaceSpec{"Meiryo UI", true, false};
  original.keep_open = true;
  model::Tab tab;
  tab.items = {original, tile({0, 2})};
  model::Library library = library_of(3, 2, {tab}, 0);

  // The search starts after the source at (0, 1); (0, 2) is taken, so the copy goes to the start
  // of the next row.
  EXPECT_EQ(show(edit::duplicate_item(library, 0, 0, 1)), show(Cell{1, 0}));
  ASSERT_EQ(library.tabs[0].items.size(), 3u);
  model::Item expected = original;
  expected.row = 1;
  expected.col = 0;
  // The copy is appended to the list and differs from the original in nothing but its cell.
  EXPECT_EQ(library.tabs[0].items[2], expected);
  EXPECT_EQ(library.tabs[0].items[0], original);
}

TEST(EditDuplicate, WhereTheCopyGoes) {
  struct Case {
    const char* label;
    std::uint16_t cols;
    std::uint16_t rows;
    std::vector<Cell> occupied;
    Cell source;
    std::optional<Cell> copy;
  };
  // The copy goes to the next free cell after its source. From (1, 2), the last cell, the search
  // wraps, finds (0, 0) taken and uses (0, 1). A source outside the grid can still be copied, with
  // the search starting at (0, 0).
  const Case cases[] = {
      {"wraps from the last cell", 3, 2, {{0, 0}, {1, 2}}, {1, 2}, Cell{0, 1}},
      {"source outside the grid starts at 0,0", 3, 2, {{0, 0}, {0, 9}}, {0, 9}, Cell{0, 1}},
      {"full grid", 3, 2, all_cells_except(3, 2, {}), {0, 1}, std::nullopt},
      {"grid without columns", 0, 2, {{0, 0}}, {0, 0}, std::nullopt},
      {"largest grid",
       kMax16,
       kMax16,
       {{kMax16 - 1, kMax16 - 1}},
       {kMax16 - 1, kMax16 - 1},
       Cell{0, 0}},
  };
  for (const Case& c : cases) {
    model::Library library = library_of(c.cols, c.rows, {tab_with(c.occupied)});
    const model::Library before = library;
    EXPECT_EQ(show(edit::duplicate_item(library, 0, c.source.row, c.source.col)), show(c.copy))
        << c.label;
    // A full grid must leave the library untouched, not only return no cell.
    if (!c.copy) {
      EXPECT_EQ(library, before) << c.label;
    }
  }
}

// An empty cell, a tab without tiles and a tab index past the end all give no value and no change.
TEST(EditDuplicate, NothingToCopy) {
  model::Library library = library_of(3, 2, {tab_with({{0, 0}}), model::Tab{}});
  const model::Library before = library;
  EXPECT_EQ(edit::duplicate_item(library, 0, 1, 1), std::nullopt);
  EXPECT_EQ(edit::duplicate_item(library, 1, 0, 0), std::nullopt);
  EXPECT_EQ(edit::duplicate_item(library, 2, 0, 0), std::nullopt);
  EXPECT_EQ(library, before);
}

// ------------------------------------------------------------------ deleting

TEST(EditTake, RemovesTheFirstTileAtTheCellAndKeepsTheOrder) {
  model::Tab tab;
  tab.items = {tile({0, 0}, "a"), tile({1, 1}, "first"), tile({0, 2}, "c"), tile({1, 1}, "second")};
  model::Library library = library_of(3, 2, {tab});

  const auto taken = edit::take_item(library, 0, 1, 1);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "first");
  std::vector<std::string> left;
  for (const model::Item& item : library.tabs[0].items) left.push_back(item.name);
  // Only the first of the two tiles at (1, 1) is gone, and the others have closed up without
  // changing their order.
  EXPECT_EQ(left, (std::vector<std::string>{"a", "c", "second"}));
}

// Tiles are looked up by the cell stored in them and not by the size of the grid, so one at
// (65535, 65535) can still be removed from a 3 by 2 grid.
TEST(EditTake, FindsTilesOutsideTheGridAndNothingElse) {
  model::Library library = library_of(3, 2, {tab_with({{0, 0}, {kMax16, kMax16}})});
  EXPECT_TRUE(edit::take_item(library, 0, kMax16, kMax16));

  const model::Library before = library;
  EXPECT_EQ(edit::take_item(library, 0, 1, 1), std::nullopt);
  EXPECT_EQ(edit::take_item(library, 1, 0, 0), std::nullopt);
  EXPECT_EQ(library, before);

  model::Library no_tabs = library_of(3, 2, {});
  EXPECT_EQ(edit::take_item(no_tabs, 0, 0, 0), std::nullopt);
}

// ------------------------------------------------------------------- styling

TEST(EditApplyStyle, CountsOnlyTheTilesItChanges) {
  model::TileStyle style;
  style.bg = 0x202020;
  style.font = model::FaceSpec{"Meiryo", false, true};
  style.halign = model::HAlign::left;
  model::TileStyle other_face = style;
  // Changes the copy only, so the two styles differ in the case of a single letter.
  other_face.font->face = "meiryo";

  // The first and the last tile share the cell (0, 0); a reference to that cell means the earlier
  // one.
  model::Tab tab = tab_with({{0, 0}, {0, 1}, {0, 2}, {0, 0}});
  tab.items[0].style = style;
  tab.items[1].style = style;
  tab.items[2].style = other_face;
  model::Library library = library_of(3, 2, {tab, model::Tab{}});

  const CellRef already_styled[] = {{0, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(edit::apply_style(library, already_styled, style), 0u);

  // Five references, one change. The first restyles the tile, the second finds it already done,
  // and the other three lead to no tile and are skipped without an error.
  const CellRef mixed[] = {
      {0, 0, 2},  // the face differs in letter case only: still a change
      {0, 0, 2},  // named twice, counted once
      {0, 1, 1},  // no tile there
      {1, 0, 0},  // a tab without tiles
      {5, 0, 0},  // no such tab
  };
  EXPECT_EQ(edit::apply_style(library, mixed, style), 1u);
  EXPECT_EQ(library.tabs[0].items[2].style, style);

  model::TileStyle plain;
  const CellRef first_of_two[] = {{0, 0, 0}};
  // The last tile still has the default style, so a count of 1 can come only from the first tile
  // of that cell.
  EXPECT_EQ(edit::apply_style(library, first_of_two, plain), 1u);
  EXPECT_EQ(library.tabs[0].items[0].style, plain);
  EXPECT_EQ(library.tabs[0].items[3].style, plain) << "the second tile in the cell is not the one";
}

// ---------------------------------------------------------------------- tabs

TEST(EditCurrentTab, ClampsLastTab) {
  struct Case {
    std::size_t tabs;
    std::uint64_t last_tab;
    std::size_t expected;
  };
  // The answer is the smaller of last_tab and the last index: three tabs with last_tab 99 give 2.
  // Without tabs it is 0, which is then no valid index, so a caller has to check for an empty list
  // before using it.
  const Case cases[] = {
      {0, 0, 0},
      {0, 5, 0},
      {1, 0, 0},
      {3, 1, 1},
      {3, 3, 2},
      {3, 99, 2},
      {3, std::numeric_limits<std::uint64_t>::max(), 2},
  };
  for (const Case& c : cases) {
    const model::Library library = library_of(6, 5, std::vector<model::Tab>(c.tabs), c.last_tab);
    EXPECT_EQ(edit::current_tab(library), c.expected) << c.tabs << " tabs, last " << c.last_tab;
  }
}

TEST(EditInsertTab, NewEmptyTabIsShown) {
  struct Case {
    std::vector<std::string> tabs;
    std::size_t index;
    std::vector<std::string> expected;
    std::uint64_t last_tab;
  };
  // An index past the end means append, so 7 on an empty list puts the tab at 0. The result always
  // becomes the shown tab, whatever was shown before.
  const Case cases[] = {
      {{}, 0, {"new"}, 0},
      {{}, 7, {"new"}, 0},
      {{"A", "B"}, 0, {"new", "A", "B"}, 0},
      {{"A", "B"}, 1, {"A", "new", "B"}, 1},
      {{"A", "B"}, 2, {"A", "B", "new"}, 2},
      {{"A", "B"}, std::numeric_limits<std::size_t>::max(), {"A", "B", "new"}, 2},
  };
  for (const Case& c : cases) {
    // The shown tab starts as 1 even for an empty list, so a stale value must be replaced as well.
    model::Library library = named_tabs(c.tabs, 1);
    edit::insert_tab(library, c.index, "new");
    EXPECT_EQ(tab_names(library), c.expected) << c.index;
    EXPECT_EQ(library.last_tab, c.last_tab) << c.index;
    const model::Tab& added = library.tabs[library.last_tab];
    model::Tab expected_tab;
    expected_tab.name = "new";
    EXPECT_EQ(added, expected_tab) << "no items, view, background or program";
  }
}

// Shared by the tests for deleting and for moving tabs, which read the same columns in slightly
// different ways.
struct TabEditCase {
  const char* label;
  std::size_t tabs;
  std::uint64_t last_tab;
  std::size_t index;  // the tab deleted, or the tab moved
  // Used for moves only; the rows about deleting leave it at 0.
  std::size_t slot;
  bool done;
  std::vector<std::string> order;
  // Read only when the edit is done. For a refused edit the whole library is compared instead.
  std::uint64_t expected_last;
};

// There are four names, so a larger count would read past their end.
std::vector<std::string> first_names(std::size_t count) {
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  return {names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(EditDeleteTab, ShownTabStaysShown) {
  // Deleting a tab before the shown one lowers the shown index by one. Deleting the shown tab
  // keeps the index, which now means its successor, or steps back when it was the last. A value
  // past the end is clamped first: 99 with three tabs counts as 2, and deleting tab 0 makes it 1.
  // The only tab cannot be deleted.
  const TabEditCase cases[] = {
      {"the only tab", 1, 0, 0, 0, false, {"A"}, 0},
      {"index past the end", 3, 0, 3, 0, false, {"A", "B", "C"}, 0},
      {"tab 0 while tab 2 is shown", 3, 2, 0, 0, true, {"B", "C"}, 1},
      {"tab 0 while tab 2 of four is shown", 4, 2, 0, 0, true, {"B", "C", "D"}, 1},
      {"the shown last tab", 3, 2, 2, 0, true, {"A", "B"}, 1},
      {"the shown middle tab shows its successor", 3, 1, 1, 0, true, {"A", "C"}, 1},
      {"the shown first tab", 3, 0, 0, 0, true, {"B", "C"}, 0},
      {"a tab after the shown one", 3, 0, 2, 0, true, {"A", "B"}, 0},
      {"last_tab past the end, first tab deleted", 3, 99, 0, 0, true, {"B", "C"}, 1},
      {"last_tab past the end, last tab deleted", 3, 99, 2, 0, true, {"A", "B"}, 1},
      {"one of two", 2, 1, 1, 0, true, {"A"}, 0},
  };
  for (const TabEditCase& c : cases) {
    model::Library library = named_tabs(first_names(c.tabs), c.last_tab);
    const model::Library before = library;
    EXPECT_EQ(edit::delete_tab(library, c.index), c.done) << c.label;
    EXPECT_EQ(tab_names(library), c.order) << c.label;
    if (c.done) {
      EXPECT_EQ(library.last_tab, c.expected_last) << c.label;
    } else {
      EXPECT_EQ(library, before) << c.label;
    }
  }
  model::Library empty = library_of(6, 5, {});
  EXPECT_FALSE(edit::delete_tab(empty, 0));
}

TEST(EditMoveTab, ShownTabStaysTheSameTab) {
  const std::size_t far = std::numeric_limits<std::size_t>::max();
  // A slot is a gap in the list as it was before the move: 0 lies before the first tab and 3 after
  // the last of three. Moving tab 0 to slot 2 puts it at index 1, because taking it out shifts the
  // others left. Slots i and i + 1 both leave tab i where it is, so they are refused, as are
  // indexes past the end.
  const TabEditCase cases[] = {
      {"tab 0 to the end, tab 1 shown", 3, 1, 0, 3, true, {"B", "C", "A"}, 0},
      {"tab 0 to the end, tab 0 shown", 3, 0, 0, 3, true, {"B", "C", "A"}, 2},
      {"tab 0 to the end, tab 2 shown", 3, 2, 0, 3, true, {"B", "C", "A"}, 1},
      {"last tab to the front, tab 0 shown", 3, 0, 2, 0, true, {"C", "A", "B"}, 1},
      {"last tab to the front, itself shown", 3, 2, 2, 0, true, {"C", "A", "B"}, 0},
      {"left by one", 3, 2, 2, 1, true, {"A", "C", "B"}, 1},
      {"right by one", 3, 1, 0, 2, true, {"B", "A", "C"}, 0},
      {"a tab outside the moved range", 4, 3, 0, 2, true, {"B", "A", "C", "D"}, 3},
      {"last_tab past the end is clamped first", 3, 99, 0, 3, true, {"B", "C", "A"}, 1},
      {"slot before itself", 3, 1, 0, 0, false, {"A", "B", "C"}, 1},
      {"slot after itself", 3, 1, 0, 1, false, {"A", "B", "C"}, 1},
      {"slot past the end", 3, 1, 0, 4, false, {"A", "B", "C"}, 1},
      {"from past the end", 3, 1, 3, 0, false, {"A", "B", "C"}, 1},
      {"from far past the end", 3, 1, far, 0, false, {"A", "B", "C"}, 1},
      {"slot far past the end", 3, 1, 1, far, false, {"A", "B", "C"}, 1},
      {"only tab", 1, 0, 0, 1, false, {"A"}, 0},
      {"no tabs", 0, 0, 0, 0, false, {}, 0},
  };
  for (const TabEditCase& c : cases) {
    model::Library library = named_tabs(first_names(c.tabs), c.last_tab);
    const model::Library before = library;
    EXPECT_EQ(edit::move_tab(library, c.index, c.slot), c.done) << c.label;
    EXPECT_EQ(tab_names(library), c.order) << c.label;
    if (c.done) {
      EXPECT_EQ(library.last_tab, c.expected_last) << c.label;
      // Compares the shown tabs by name, using the clamped index for the old library, since its
      // last_tab may be past the end.
      EXPECT_EQ(library.tabs[library.last_tab].name, before.tabs[edit::current_tab(before)].name)
          << c.label;
    } else {
      EXPECT_EQ(library, before) << c.label;
    }
  }
}

// A tab followed through an edit of the tab list is the same tab afterwards,
// whatever the edit did to the others.
TEST(EditFollowTab, AFollowedTabIsTheSameTabAfterTheEdit) {
  struct Case {
    const char* label;
    edit::TabChange change;
  };
  // No expected index is written down. Each change is carried out by the real edit, and the names
  // then tell where every tab went, so follow_tab has to agree with insert_tab, delete_tab and
  // move_tab.
  const Case cases[] = {
      {"a tab inserted at the front", edit::TabInserted{0}},
      {"a tab inserted in the middle", edit::TabInserted{2}},
      {"a tab inserted at the end", edit::TabInserted{4}},
      {"a tab inserted past the end", edit::TabInserted{99}},
      {"the first tab deleted", edit::TabDeleted{0}},
      {"a middle tab deleted", edit::TabDeleted{2}},
      {"the last tab deleted", edit::TabDeleted{3}},
      {"the first tab to the end", edit::TabMoved{0, 4}},
      {"the last tab to the front", edit::TabMoved{3, 0}},
      {"a tab right by one", edit::TabMoved{1, 3}},
      {"a tab left by one", edit::TabMoved{2, 1}},
  };
  for (const Case& c : cases) {
    // Four tabs, so inserting at 4 appends, and 99 has to behave in the same way although
    // follow_tab is not told how many tabs there are.
    const model::Library before = named_tabs(first_names(4), 0);
    model::Library after = before;
    std::visit(
        [&](const auto& change) {
          using Change = std::decay_t<decltype(change)>;
          // The branches are chosen at compile time because the members differ: a move has from
          // and slot, while an insertion and a deletion have an index. The ASSERT macros return
          // without a value, which is fine here as the lambda returns nothing.
          if constexpr (std::is_same_v<Change, edit::TabInserted>)
            edit::insert_tab(after, change.index, "new");
          else if constexpr (std::is_same_v<Change, edit::TabDeleted>)
            ASSERT_TRUE(edit::delete_tab(after, change.index)) << c.label;
          else
            ASSERT_TRUE(edit::move_tab(after, change.from, change.slot)) << c.label;
        },
        c.change);
    for (std::size_t tab = 0; tab < before.tabs.size(); ++tab) {
      const std::string& name = before.tabs[tab].name;
      // For a move of tab 0 to slot 4, tab 0 becomes 3 and tabs 1 to 3 become 0 to 2.
      const std::optional<std::size_t> now = edit::follow_tab(tab, c.change);
      const auto* deleted = std::get_if<edit::TabDeleted>(&c.change);
      // The deleted tab has no new index, and no value is how follow_tab says so.
      if (deleted && deleted->index == tab) {
        EXPECT_EQ(now, std::nullopt) << c.label << ": " << name;
        continue;
      }
      // Checked with ASSERT, because the next line reads the optional and indexes the tabs with
      // it.
      ASSERT_TRUE(now && *now < after.tabs.size()) << c.label << ": " << name;
      EXPECT_EQ(after.tabs[*now].name, name) << c.label;
    }
  }
}

// ------------------------------------------------------------------ programs

class EditTabApp : public ::testing::Test {
 protected:
  // Three tabs, none of them bound to a program yet.
  model::Library library = named_tabs({"A", "B", "C"}, 0);

  std::vector<std::optional<std::string>> apps() const {
    std::vector<std::optional<std::string>> result;
    for (const model::Tab& tab : library.tabs) result.push_back(tab.app);
    return result;
  }
};

TEST_F(EditTabApp, AProgramBelongsToOneTab) {
  library.tabs[0].app = "C:\\Tools\\Editor.exe";
  // The paths differ only in letter case and so count as one program, which means tab 0 has to
  // give it up.
  edit::set_tab_app(library, 1, "c:\\tools\\EDITOR.EXE");
  EXPECT_EQ(library.tabs[0].app, std::nullopt);
  EXPECT_EQ(library.tabs[1].app, "c:\\tools\\EDITOR.EXE") << "kept as given";
  EXPECT_EQ(edit::find_tab_by_app(library, "C:\\TOOLS\\EDITOR.EXE"), 1u);

  // Removing the program from other tabs must not also strip the tab that is being set.
  edit::set_tab_app(library, 1, "C:\\Tools\\Editor.exe");
  EXPECT_EQ(library.tabs[1].app, "C:\\Tools\\Editor.exe") << "set again on its own tab";

  edit::set_tab_app(library, 1, std::nullopt);
  // The parentheses matter: they build a vector of three optionals without a value.
  EXPECT_EQ(apps(), (std::vector<std::optional<std::string>>(3)));
}

TEST_F(EditTabApp, EveryOtherHolderLosesIt) {
  library.tabs[0].app = "app.exe";
  library.tabs[1].app = "APP.exe";  // a hand-edited file may name it twice
  edit::set_tab_app(library, 2, "App.exe");
  EXPECT_EQ(apps(),
            (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "App.exe"}));
  EXPECT_EQ(edit::find_tab_by_app(library, "app.exe"), 2u);
}

// The index is checked before any other tab is touched. Otherwise tab 0 would lose "app.exe" to a
// tab that does not exist.
TEST_F(EditTabApp, IndexPastTheEndChangesNothing) {
  library.tabs[0].app = "app.exe";
  const model::Library before = library;
  edit::set_tab_app(library, 3, "app.exe");
  edit::set_tab_app(library, std::numeric_limits<std::size_t>::max(), std::nullopt);
  EXPECT_EQ(library, before);
  model::Library no_tabs = library_of(6, 5, {});
  edit::set_tab_app(no_tabs, 0, "app.exe");
  EXPECT_TRUE(no_tabs.tabs.empty());
}

TEST_F(EditTabApp, FindComparesWithFullLowerCasing) {
  // Both tabs hold the same program once lower-cased, and the search returns the first of them,
  // tab 1. Folding only ASCII letters would miss the umlaut and the Cyrillic part.
  library.tabs[1].app = "D:\\ÄPFEL\\ПРОГРАММА.EXE";
  library.tabs[2].app = "d:\\äpfel\\программа.exe";
  struct Case {
    std::string_view program;
    std::optional<std::size_t> tab;
  };
  // The whole path has to match after lower-casing. An "a" does not stand for an "ä", and part of
  // a name finds nothing.
  const Case cases[] = {
      {"d:\\äpfel\\программа.exe", 1},
      {"D:\\Äpfel\\Программа.Exe", 1},
      {"d:\\apfel\\программа.exe", std::nullopt},
      {"", std::nullopt},
      {"programm.exe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(edit::find_tab_by_app(library, c.program), c.tab);

  // Tab 0 now holds an empty name equal to the one searched for, yet no tab is returned.
  library.tabs[0].app = "";
  EXPECT_EQ(edit::find_tab_by_app(library, ""), std::nullopt) << "an empty name matches nothing";
  EXPECT_EQ(edit::find_tab_by_app(library_of(6, 5, {}), "x.exe"), std::nullopt);
}

// --- Tiles by their position in the list -------------------------------------

// A hand-edited file put two tiles into (0, 1); each must stay reachable by
// its own position, whatever the cell-based lookups would pick.
model::Tab tab_with_two_in_one_cell() {
  model::Tab tab;
  // The positions matter to the tests below: 1 and 3 share the cell (0, 1), 2 comes first by cell,
  // and 4 lies outside the small grids used here.
  tab.items = {tile({1, 0}, "b"), tile({0, 1}, "first"), tile({0, 0}, "a"), tile({0, 1}, "second"),
               tile({9, 9}, "outside")};
  return tab;
}

TEST(EditEntries, ListLinesFollowTheCellsAndKeepBothTilesOfACell) {
  const model::Tab tab = tab_with_two_in_one_cell();
  const std::vector<std::size_t> entries = edit::list_entries(tab);
  // The entries are positions in tab.items, sorted by the cell of the tile: (0, 0) is position 2,
  // (0, 1) holds 1 and 3 in list order, (1, 0) is 0 and (9, 9) is 4.
  EXPECT_EQ(entries, (std::vector<std::size_t>{2, 1, 3, 0, 4}));
  // Both functions sort in the same way, so line n of one belongs to line n of the other; this
  // holds even where two tiles share a cell.
  const std::vector<Cell> cells = edit::occupied_cells(tab);
  ASSERT_EQ(cells.size(), entries.size());
  for (std::size_t line = 0; line < entries.size(); ++line) {
    const model::Item& item = tab.items[entries[line]];
    EXPECT_EQ((Cell{item.row, item.col}), cells[line]) << "line " << line;
  }
  // A lookup by cell gives the first of the two tiles, so position 3 cannot be reached this way.
  EXPECT_EQ(edit::entry_at_cell(tab, 0, 1), 1u);
  EXPECT_EQ(edit::entry_at_cell(tab, 2, 2), std::nullopt);
  EXPECT_TRUE(edit::list_entries(model::Tab{}).empty());
}

TEST(EditEntries, ATileIsFoundAgainOnlyWhileItIsUnchanged) {
  const model::Tab tab = tab_with_two_in_one_cell();
  // A copy of the tile as it was remembered. find_entry gets it together with its old position 3
  // and must find an equal tile.
  const model::Item second = tab.items[3];
  struct Case {
    const char* what;
    model::Tab now;
    std::optional<std::size_t> found;
  };
  std::vector<Case> cases;
  cases.push_back({"unchanged", tab, 3});
  model::Tab appended = tab;
  appended.items.push_back(tile({2, 2}, "dropped meanwhile"));
  cases.push_back({"a tile appended", appended, 3});
  model::Tab shifted = tab;
  shifted.items.erase(shifted.items.begin());
  // With the first tile gone, the remembered tile has slid from position 3 to 2 and is still
  // found, so the old position alone does not decide.
  cases.push_back({"a tile before it removed", shifted, 2});
  model::Tab removed = tab;
  removed.items.erase(removed.items.begin() + 3);
  cases.push_back({"removed", removed, std::nullopt});
  model::Tab renamed = tab;
  renamed.items[3].name = "edited";
  // A change to the name, or to the row in the case below, is enough to make it a different tile.
  // The earlier tile in the same cell is not taken as a substitute.
  cases.push_back({"edited", renamed, std::nullopt});
  model::Tab moved = tab;
  moved.items[3].row = 4;
  cases.push_back({"moved", moved, std::nullopt});
  cases.push_back({"another tab", model::Tab{}, std::nullopt});
  for (const Case& c : cases) EXPECT_EQ(edit::find_entry(c.now, 3, second), c.found) << c.what;
}

TEST(EditEntries, EditsByPositionTouchOnlyThatTile) {
  model::Library library = library_of(3, 2, {tab_with_two_in_one_cell()});
  // The source at position 3 is in (0, 1) and the cell after it is free, so the copy lands in (0,
  // 2) at the end of the list.
  ASSERT_EQ(edit::duplicate_entry(library, 0, 3), (Cell{0, 2}));
  EXPECT_EQ(library.tabs[0].items.back().name, "second");

  model::TileStyle red;
  red.bg = 0xFF0000;
  EXPECT_TRUE(edit::set_entry_style(library, 0, 3, red));
  // The result tells whether something changed, so setting an equal style returns false although
  // the tile exists.
  EXPECT_FALSE(edit::set_entry_style(library, 0, 3, red)) << "already that style";
  EXPECT_EQ(library.tabs[0].items[3].style, red);
  EXPECT_EQ(library.tabs[0].items[1].style, model::TileStyle{}) << "the other tile of the cell";

  const auto taken = edit::take_entry(library, 0, 3);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "second");
  // Five tiles at the start, one duplicate added and one taken away make five again.
  ASSERT_EQ(library.tabs[0].items.size(), 5u);
  EXPECT_EQ(library.tabs[0].items[1].name, "first");

  // Position 5 is one past the end of the five remaining tiles, and tab 1 does not exist. The
  // three edits must refuse both without touching the library.
  for (const auto& [tab, index] : {std::pair<std::size_t, std::size_t>{0, 5}, {1, 0}}) {
    model::Library before = library;
    EXPECT_EQ(edit::duplicate_entry(library, tab, index), std::nullopt);
    EXPECT_EQ(edit::take_entry(library, tab, index), std::nullopt);
    EXPECT_FALSE(edit::set_entry_style(library, tab, index, model::TileStyle{}));
    EXPECT_EQ(library, before);
  }
}

TEST(EditEntries, DuplicateByPositionNeedsAFreeCell) {
  // Both cells of the 2 by 1 grid are taken, so the source exists but its copy has no place to go.
  model::Library library = library_of(2, 1, {tab_with({{0, 0}, {0, 1}})});
  const model::Library before = library;
  EXPECT_EQ(edit::duplicate_entry(library, 0, 0), std::nullopt);
  EXPECT_EQ(library, before);
}

}  // namespace
