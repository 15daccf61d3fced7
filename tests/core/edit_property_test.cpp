// Random sequences of edits over small grids. Whatever the user does, no two
// tiles share a cell, no tile leaves the grid, the shown tab stays in range
// and stays the same tab, and tiles disappear only when deleted.
#include "core/edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"

namespace edit {
// GoogleTest finds this overload by argument-dependent lookup, so it has to live in the namespace
// of Cell. Failed comparisons then print a row and a column.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "(" << cell.row << ", " << cell.col << ")";
}
}  // namespace edit

namespace {

using edit::Cell;
using edit::CellRef;
using edit::CellTarget;

// The free-cell searches as their rules read, listing every cell: fine for the
// small grids here, and independent of the way the real search avoids that.
std::optional<Cell> naive_next_free(const model::Tab& tab, std::uint16_t cols, std::uint16_t rows,
                                    std::optional<Cell> anchor) {
  // Row by row, so cell (r, c) has index r * cols + c; with five columns, (1, 2) is number 7.
  std::vector<Cell> cells;
  for (std::uint16_t r = 0; r < rows; ++r) {
    for (std::uint16_t c = 0; c < cols; ++c) cells.push_back({r, c});
  }
  std::size_t start = 0;
  if (anchor) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The search begins one past the anchor. For the last cell this equals cells.size(), and the
      // modulo below turns it into 0, which is the wrap to the top left.
      if (cells[i] == *anchor) start = i + 1;
    }
  }
  // With no cells this loop does not run, so the modulo never divides by zero.
  for (std::size_t step = 0; step < cells.size(); ++step) {
    const Cell cell = cells[(start + step) % cells.size()];
    // The anchor is not an answer even when it is free, so a grid of one cell has no next free
    // cell.
    if (anchor && cell == *anchor) continue;
    bool taken = false;
    for (const model::Item& item : tab.items) taken |= item.row == cell.row && item.col == cell.col;
    if (!taken) return cell;
  }
  return std::nullopt;
}

// Drives one library through random edits while expected_tiles_ keeps a separate count of the
// tiles that should exist. Each step calls the real edit, checks its own result and corrects the
// count, and check_sound then compares the count with the library. A seed repeats the same
// sequence as long as the standard library's distributions stay the same.
class RandomEdits {
 public:
  explicit RandomEdits(std::uint32_t seed) : random_(seed) {
    // About one time in ten a side is 0, which gives a grid where no tile can be placed.
    library_.cols = static_cast<std::uint16_t>(pick(0, 9) == 0 ? 0 : pick(1, 5));
    library_.rows = static_cast<std::uint16_t>(pick(0, 9) == 0 ? 0 : pick(1, 4));
    const int tabs = pick(1, 3);
    for (int i = 0; i < tabs; ++i) edit::insert_tab(library_, library_.tabs.size(), new_tab_name());
    // Set after the tabs exist, because each insert_tab call shows the tab it has added.
    library_.last_tab = static_cast<std::uint64_t>(pick(0, tabs - 1));
    const std::size_t tiles = static_cast<std::size_t>(pick(0, 8));
    edit::paste_items(library_, CellTarget{0, true, 0, 0}, new_tiles(tiles));
    // Counted from the library and not from the number of tiles made, as a small grid may have
    // taken only some of them.
    for (const model::Tab& tab : library_.tabs) {
      for (const model::Item& item : tab.items) ++expected_tiles_[item.target];
    }
  }

  void run(int edits) {
    for (int i = 0; i < edits; ++i) {
      // Copied before each step so that a refused edit can be shown to have changed nothing.
      const model::Library before = library_;
      switch (pick(0, 8)) {
        case 0:
          move(before);
          break;
        case 1:
          duplicate(before);
          break;
        case 2:
          paste();
          break;
        case 3:
          take(before);
          break;
        case 4:
          style();
          break;
        case 5:
          insert(before);
          break;
        case 6:
          delete_one(before);
          break;
        case 7:
          move_tab(before);
          break;
        default:
          assign_program();
          break;
      }
      check_sound();
      check_free_cells_agree();
      // An ASSERT in a helper leaves only that helper, so the failure is looked up here. Going on
      // would pile further errors onto a broken library.
      if (::testing::Test::HasFailure()) return;
    }
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(0, 99) < percent; }
  // The upper bound is included, so calling this with size() - 1 needs a list that is not empty.
  std::size_t up_to(std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(0, high)(random_);
  }

  std::string new_tab_name() { return "tab" + std::to_string(next_tab_++); }

  std::vector<model::Item> new_tiles(std::size_t count) {
    std::vector<model::Item> items(count);
    for (model::Item& item : items) {
      // The target serves as the identity of a tile. Numbers are not reused, and only a duplicate
      // shares one with its original.
      item.target = "tile" + std::to_string(next_tile_++);
      // Random positions, mostly far outside the grid, which pasting must replace. Values above
      // 65535 wrap, so 70000 becomes 4464.
      item.row = static_cast<std::uint16_t>(pick(0, 70000) & 0xFFFF);
      item.col = static_cast<std::uint16_t>(pick(0, 70000) & 0xFFFF);
    }
    return items;
  }

  // One past the end now and then.
  std::size_t any_tab() { return up_to(library_.tabs.size()); }

  // Mostly a cell inside the grid; sometimes one just outside or far away.
  Cell any_cell() {
    if (chance(10)) return Cell{65535, static_cast<std::uint16_t>(pick(0, 65535))};
    // Both bounds are included, so a row equal to rows or a column equal to cols lies just
    // outside.
    return Cell{static_cast<std::uint16_t>(pick(0, library_.rows)),
                static_cast<std::uint16_t>(pick(0, library_.cols))};
  }

  // A tab and the cell of one of its tiles, when it has any; else anything.
  std::pair<std::size_t, Cell> some_tile() {
    const std::size_t tab = any_tab();
    if (tab < library_.tabs.size() && !library_.tabs[tab].items.empty() && chance(80)) {
      const auto& items = library_.tabs[tab].items;
      const model::Item& item = items[up_to(items.size() - 1)];
      return {tab, Cell{item.row, item.col}};
    }
    return {tab, any_cell()};
  }

  CellTarget any_target() {
    const auto [tab, cell] = chance(50) ? some_tile() : std::pair{any_tab(), any_cell()};
    return CellTarget{tab, chance(25), cell.row, cell.col};
  }

  // The pointer leads into the tab's item vector, so an edit of that tab may leave it dangling.
  // Callers copy what they need first.
  const model::Item* item_at(std::size_t tab, Cell cell) const {
    if (tab >= library_.tabs.size()) return nullptr;
    for (const model::Item& item : library_.tabs[tab].items) {
      if (item.row == cell.row && item.col == cell.col) return &item;
    }
    return nullptr;
  }

  const std::string& shown_name() const { return library_.tabs[library_.last_tab].name; }

  void move(const model::Library& before) {
    const auto [tab, source] = some_tile();
    const CellTarget target = any_target();
    const model::Item* moving = item_at(tab, source);
    // Copied before the move, since the move may shift or reallocate the items that the pointer
    // refers to.
    const std::string id = moving ? moving->target : "";
    if (!edit::move_item(library_, tab, source.row, source.col, target)) {
      EXPECT_EQ(library_, before) << "a refused move changed the library";
      return;
    }
    ASSERT_FALSE(id.empty()) << "moved a tile that was not there";
    // With first_free set, the row and column of the target are only filler, so there is no given
    // cell to look at. A lost tile would still show up in check_sound.
    if (!target.first_free) {
      const model::Item* landed = item_at(target.tab, {target.row, target.col});
      ASSERT_NE(landed, nullptr);
      EXPECT_EQ(landed->target, id);
    }
    EXPECT_EQ(library_.last_tab, before.last_tab);
  }

  void duplicate(const model::Library& before) {
    const auto [tab, source] = some_tile();
    const model::Item* original = item_at(tab, source);
    // A full copy, because adding the duplicate can reallocate the vector that holds the original.
    const std::optional<model::Item> copy_of =
        original ? std::optional<model::Item>(*original) : std::nullopt;
    const auto cell = edit::duplicate_item(library_, tab, source.row, source.col);
    if (!cell) {
      EXPECT_EQ(library_, before) << "a refused duplicate changed the library";
      return;
    }
    ASSERT_TRUE(copy_of) << "duplicated a tile that was not there";
    model::Item expected = *copy_of;
    expected.row = cell->row;
    expected.col = cell->col;
    EXPECT_EQ(library_.tabs[tab].items.back(), expected);
    ++expected_tiles_[expected.target];
  }

  void paste() {
    const CellTarget target = any_target();
    std::vector<model::Item> items = new_tiles(static_cast<std::size_t>(pick(0, 4)));
    // The batch is moved into paste_items, so its targets are kept here for the comparison.
    const std::vector<model::Item> given = items;
    const std::size_t placed = edit::paste_items(library_, target, std::move(items));
    ASSERT_LE(placed, given.size());
    // Zero may mean that the tab index is past the end. Returning now keeps the lookup below in
    // range.
    if (placed == 0) return;
    const auto& tab_items = library_.tabs[target.tab].items;
    ASSERT_GE(tab_items.size(), placed);
    for (std::size_t i = 0; i < placed; ++i) {
      // The placed tiles are the last ones in the list, in the order given; with five tiles and
      // two placed, given[0] is at index 3.
      EXPECT_EQ(tab_items[tab_items.size() - placed + i].target, given[i].target);
      ++expected_tiles_[given[i].target];
    }
  }

  void take(const model::Library& before) {
    const auto [tab, cell] = some_tile();
    const auto taken = edit::take_item(library_, tab, cell.row, cell.col);
    if (!taken) {
      EXPECT_EQ(library_, before) << "a refused delete changed the library";
      return;
    }
    --expected_tiles_[taken->target];
  }

  void style() {
    std::vector<CellRef> refs;
    for (int i = pick(0, 3); i > 0; --i) {
      const auto [tab, cell] = some_tile();
      refs.push_back({tab, cell.row, cell.col});
    }
    model::TileStyle style;
    if (chance(50)) style.bg = static_cast<model::Color>(pick(0, 3));
    const std::size_t changed = edit::apply_style(library_, refs, style);
    // The same tile may be named twice but changes only once, so the count can be lower than the
    // number of references.
    EXPECT_LE(changed, refs.size());
    for (const CellRef& ref : refs) {
      if (const model::Item* item = item_at(ref.tab, {ref.row, ref.col})) {
        EXPECT_EQ(item->style, style);
      }
    }
  }

  void insert(const model::Library& before) {
    const std::string name = new_tab_name();
    edit::insert_tab(library_, any_tab(), name);
    EXPECT_EQ(library_.tabs.size(), before.tabs.size() + 1);
    EXPECT_EQ(shown_name(), name);
  }

  void delete_one(const model::Library& before) {
    const std::size_t index = any_tab();
    // Tab names come from a counter and do not repeat, so a name identifies the shown tab while
    // its index shifts.
    const std::string shown = shown_name();
    if (!edit::delete_tab(library_, index)) {
      EXPECT_EQ(library_, before) << "a refused tab delete changed the library";
      return;
    }
    EXPECT_GE(before.tabs.size(), 2u);
    // The tiles go away with their tab, so they are read from the copy taken before the edit.
    for (const model::Item& item : before.tabs[index].items) --expected_tiles_[item.target];
    // When the shown tab itself was deleted there is no name to keep, and check_sound covers the
    // range of last_tab.
    if (before.tabs[index].name != shown) {
      EXPECT_EQ(shown_name(), shown);
    }
  }

  void move_tab(const model::Library& before) {
    const std::size_t from = any_tab();
    // Slots are the gaps between tabs, so size() is the place after the last one and size() + 1 is
    // out of range.
    const std::size_t slot = up_to(library_.tabs.size() + 1);
    const std::string shown = shown_name();
    if (!edit::move_tab(library_, from, slot)) {
      EXPECT_EQ(library_, before) << "a refused tab move changed the library";
      return;
    }
    EXPECT_EQ(shown_name(), shown);
  }

  void assign_program() {
    // Two programs appear in two letter cases each, so that a tab can take a program over from
    // another tab that spells it differently.
    static const char* const kPrograms[] = {"a.exe", "A.EXE", "b.exe", "B.exe", "c.exe"};
    std::optional<std::string> program;
    if (chance(80)) program = kPrograms[pick(0, 4)];
    const std::size_t index = any_tab();
    edit::set_tab_app(library_, index, program);
    if (program && index < library_.tabs.size()) {
      EXPECT_EQ(edit::find_tab_by_app(library_, *program), index);
    }
  }

  void check_sound() const {
    // These two assertions come first because the other code indexes the tabs with last_tab.
    ASSERT_FALSE(library_.tabs.empty()) << "the last tab was removed";
    ASSERT_LT(library_.last_tab, library_.tabs.size());
    std::map<std::string, int> tiles;
    std::set<std::string> programs;
    for (const model::Tab& tab : library_.tabs) {
      std::set<Cell> cells;
      for (const model::Item& item : tab.items) {
        EXPECT_LT(item.row, library_.rows) << tab.name << " " << item.target;
        EXPECT_LT(item.col, library_.cols) << tab.name << " " << item.target;
        EXPECT_TRUE(cells.insert({item.row, item.col}).second)
            << "two tiles in one cell of " << tab.name;
        ++tiles[item.target];
      }
      if (tab.app) {
        EXPECT_TRUE(programs.insert(text::to_lower(*tab.app)).second) << "one program on two tabs";
      }
    }
    std::map<std::string, int> expected;
    // Taken tiles leave entries with a count of 0. They are dropped, because a map with such a key
    // would not equal one without it.
    for (const auto& [id, count] : expected_tiles_) {
      if (count != 0) expected[id] = count;
    }
    EXPECT_EQ(tiles, expected) << "a tile was lost or made up";
  }

  void check_free_cells_agree() {
    const std::uint16_t cols = library_.cols;
    const std::uint16_t rows = library_.rows;
    for (const model::Tab& tab : library_.tabs) {
      EXPECT_EQ(edit::first_free_cell(tab, cols, rows), naive_next_free(tab, cols, rows, {}));
      const Cell anchor = any_cell();
      // An anchor outside the grid counts as none, so the search starts at (0, 0) and may return
      // any free cell.
      const bool inside = anchor.row < rows && anchor.col < cols;
      EXPECT_EQ(edit::next_free_cell(tab, cols, rows, anchor.row, anchor.col),
                naive_next_free(tab, cols, rows, inside ? std::optional(anchor) : std::nullopt));
    }
  }

  std::mt19937 random_;
  model::Library library_;
  std::map<std::string, int> expected_tiles_;
  int next_tab_ = 0;
  int next_tile_ = 0;
};

TEST(EditProperty, RandomEditsKeepTheLibrarySound) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    // Adds the seed to each failure reported inside the loop, helpers included, so that the run
    // can be repeated alone.
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomEdits edits(seed);
    edits.run(30);
    if (HasFailure()) return;
  }
}

// Loaded libraries may hold what the edits never make: tiles outside the
// grid and two tiles in one cell. The searches still agree with their rules.
TEST(EditProperty, FreeCellSearchesOnHandEditedTabs) {
  std::mt19937 random(7);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    const auto cols = static_cast<std::uint16_t>(pick(0, 6));
    const auto rows = static_cast<std::uint16_t>(pick(0, 5));
    model::Tab tab;
    // Up to three tiles more than the grid has cells, with rows and columns reaching one past the
    // first invalid index. This gives shared cells, tiles outside, and tiles on a grid without
    // cells.
    for (int i = pick(0, cols * rows + 3); i > 0; --i) {
      model::Item item;
      item.row = static_cast<std::uint16_t>(pick(0, rows + 1));
      item.col = static_cast<std::uint16_t>(pick(0, cols + 1));
      tab.items.push_back(item);
    }
    const Cell anchor{static_cast<std::uint16_t>(pick(0, rows + 1)),
                      static_cast<std::uint16_t>(pick(0, cols + 1))};
    const bool inside = anchor.row < rows && anchor.col < cols;
    ASSERT_EQ(edit::first_free_cell(tab, cols, rows), naive_next_free(tab, cols, rows, {}))
        << "round " << round;
    ASSERT_EQ(edit::next_free_cell(tab, cols, rows, anchor.row, anchor.col),
              naive_next_free(tab, cols, rows, inside ? std::optional(anchor) : std::nullopt))
        << "round " << round;
  }
}

}  // namespace
