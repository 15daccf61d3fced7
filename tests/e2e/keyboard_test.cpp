// The keys of the launcher window as a user presses them, through the X
// server, with the pointer outside the window so that only the keys move the
// focus: Enter on the focused tile, the arrows, Ctrl+arrows between tabs, Tab
// between the views, Esc, and copying a style with Ctrl+Shift+C / V.
#include <string>

#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

model::Item recorder_tile(std::string name, std::uint16_t row, std::uint16_t col) {
  model::Item item = tile(model::ItemKind::app, name, recorder_path(), row, col);
  item.params = "--tile " + name;
  return item;
}

// Two tabs of 3 × 2 cells; the first has recording tiles at (0, 0) and
// (0, 2), the first of them with a style of its own.
model::Config keyboard_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 3;
  config.library.rows = 2;
  std::vector<model::Item> first;
  first.push_back(recorder_tile("left", 0, 0));
  first.back().style.bg = 0x3366CC;
  first.back().style.icon_pct = 50.0f;
  first.push_back(recorder_tile("right", 0, 2));
  config.library.tabs = {tab("一", std::move(first)), tab("二")};
  config.library.last_tab = 0;
  return config;
}

class E2eKeyboard : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = keyboard_config();
    ASSERT_TRUE(move_cursor(2, 2));
    start_shown();
  }

  static bool keys(const std::string& names) { return xdotool("key --delay 30 " + names); }

  // Which tile the recording program was started for, if any.
  std::optional<std::string> launched() const {
    const auto record = recorded();
    if (!record) return std::nullopt;
    const std::size_t at = record->find(L"--tile ");
    if (at == std::wstring::npos) return std::string("?");
    return to_utf8(record->substr(at + 7, record->find_first_of(L"\r\n", at) - at - 7));
  }
};

TEST_F(E2eKeyboard, ArrowsMoveTheFocusInsideTheGridAndEnterLaunchesIt) {
  // Down with no focus starts at (0, 0); Right beyond the last column stays.
  ASSERT_TRUE(keys("Down Right Right Right Return"));
  EXPECT_EQ(launched(), "right");
  EXPECT_TRUE(wait_visible(window_, false));
}

TEST_F(E2eKeyboard, EnterOnAnEmptyCellDoesNothing) {
  ASSERT_TRUE(keys("Down Right Return"));
  ASSERT_TRUE(sync_with(window_));
  pump_for(500ms);
  EXPECT_FALSE(path_exists(record_file_));
  EXPECT_TRUE(is_visible(window_));
  expect_unsaved();
}

TEST_F(E2eKeyboard, CtrlArrowsSwitchTabsWithinTheEnds) {
  ASSERT_TRUE(keys("ctrl+Left"));
  expect_unsaved();
  ASSERT_TRUE(keys("ctrl+Right"));
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.last_tab, 1u);
  config_ = *saved;
  ASSERT_TRUE(keys("ctrl+Right"));
  expect_unsaved();
}

TEST_F(E2eKeyboard, TabSwitchesTheViewAndStoresIt) {
  ASSERT_FALSE(config_.library.tabs[0].view);
  ASSERT_TRUE(keys("Tab"));
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.tabs[0].view, model::View::list);
  config_ = *saved;
  ASSERT_TRUE(keys("Tab"));
  saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.tabs[0].view, model::View::tile);
}

TEST_F(E2eKeyboard, AStyleCopiedOntoTheFocusedTile) {
  // Nothing copied yet: pasting does nothing.
  ASSERT_TRUE(keys("Down Right Right ctrl+shift+v"));
  expect_unsaved();
  ASSERT_TRUE(keys("Left Left ctrl+shift+c Right Right ctrl+shift+v"));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::TileStyle& copied = config_.library.tabs[0].items[0].style;
  EXPECT_EQ(saved->library.tabs[0].items[1].style, copied);
  EXPECT_EQ(saved->library.tabs[0].items[0].style, copied);
  config_ = *saved;
  // The same style again changes no tile and saves nothing.
  ASSERT_TRUE(keys("ctrl+shift+v"));
  expect_unsaved();
}

// With tiles selected by Ctrl+click the paste goes to them, in place of the
// tile under the keyboard focus.
TEST_F(E2eKeyboard, AStylePastedOntoTheCtrlClickSelectionOnly) {
  for (std::uint16_t col = 0; col < 3; ++col)
    config_.library.tabs[0].items.push_back(recorder_tile("lower" + std::to_string(col), 1, col));
  start_shown();
  ASSERT_TRUE(keys("Down ctrl+shift+c"));
  const std::string select = "keydown ctrl mousemove " + at(cell_point(1, 0)) +
                             " click 1 mousemove " + at(cell_point(1, 2)) + " click 1 keyup ctrl";
  ASSERT_TRUE(xdotool(select));
  // The pointer now puts the focus on a tile that is not selected.
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(0, 2)) + " sleep 0.1"));
  ASSERT_TRUE(keys("ctrl+shift+v"));

  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::Tab& before = config_.library.tabs[0];
  const model::Tab& after = saved->library.tabs[0];
  const model::TileStyle& copied = item_at(before, 0, 0)->style;
  ASSERT_NE(copied, model::TileStyle{});
  struct Expected {
    std::uint16_t row, col;
    bool styled;
  };
  const Expected tiles[] = {
      {0, 0, true}, {0, 2, false}, {1, 0, true}, {1, 1, false}, {1, 2, true},
  };
  for (const Expected& t : tiles) {
    SCOPED_TRACE(std::to_string(t.row) + ", " + std::to_string(t.col));
    const model::Item* tile = item_at(after, t.row, t.col);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->style, t.styled ? copied : item_at(before, t.row, t.col)->style);
  }
  EXPECT_FALSE(path_exists(record_file_)) << "Ctrl+click selects, it does not launch";
}

TEST_F(E2eKeyboard, EscEmptiesTheSelectionBeforeItHides) {
  const std::string ctrl_clicks = "keydown ctrl mousemove " + at(cell_point(0, 0)) +
                                  " click 1 mousemove " + at(cell_point(0, 2)) +
                                  " click 1 keyup ctrl";
  ASSERT_TRUE(xdotool(ctrl_clicks));
  ASSERT_TRUE(keys("Escape"));
  ASSERT_TRUE(sync_with(window_));
  pump_for(300ms);
  EXPECT_TRUE(is_visible(window_)) << "the first Esc only empties the selection";
  EXPECT_FALSE(path_exists(record_file_)) << "Ctrl+click selects, it does not launch";
  ASSERT_TRUE(keys("Escape"));
  EXPECT_TRUE(wait_visible(window_, false));
  expect_unsaved();
}

TEST_F(E2eKeyboard, EscDuringADragCancelsItAndKeepsTheWindow) {
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(0, 0)) + " mousedown 1 mousemove " +
                      at(cell_point(1, 1)) + " sleep 0.1 key Escape mouseup 1"));
  ASSERT_TRUE(sync_with(window_));
  pump_for(300ms);
  EXPECT_TRUE(is_visible(window_));
  expect_unsaved();
}

}  // namespace
}  // namespace e2e
