// The context menus of the launcher window as a user works them, through the
// X server: a right click on a tab header, a tile, a list line or an empty
// cell, the items read back, one chosen, and its effect read from
// config.json. Dialogs that are not built yet show their commands greyed.
#include <string>

#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

// Three tabs: the first with three tiles of kinds that have a parent folder
// and some that have none, the second empty, the third full.
model::Config menus_config() {
  // The free cells matter as much as the taken ones. In the 4 × 3 grid the first tab holds (0, 0),
  // (0, 1) and (1, 0), so a copy of the tile at (0, 0) finds (0, 1) taken and lands in (0, 2).
  model::Config config = model::first_run_config();
  config.library.cols = 4;
  config.library.rows = 3;
  std::vector<model::Item> first;
  // The target is the recording program, so opening this tile leaves a record that recorded() can
  // read.
  first.push_back(tile(model::ItemKind::app, "記録", recorder_path(), 0, 0));
  first.push_back(tile(model::ItemKind::url, "ウェブ", "https://example.invalid/", 0, 1));
  first.push_back(tile(model::ItemKind::keys, "キー", "Ctrl+A", 1, 0));
  std::vector<model::Item> third;
  // 3 rows × 4 columns give 12 tiles, one in every cell, so a duplicate has nowhere to go and its
  // entry is greyed on this tab.
  for (std::uint16_t row = 0; row < 3; ++row)
    for (std::uint16_t col = 0; col < 4; ++col)
      third.push_back(tile(model::ItemKind::file, "f" + std::to_string(row) + std::to_string(col),
                           "C:\\f.txt", row, col));
  config.library.tabs = {tab("タブ1", std::move(first)), tab("空", {}),
                         tab("満杯", std::move(third))};
  config.library.tabs[1].app = "C:\\Program Files\\Editor\\editor.exe";
  return config;
}

// Starts each test on menus_config(). start_shown() writes config_ to config.json, so a test that
// wants other contents edits config_ and calls start_shown() again, which ends the running program
// first.
class E2eMenus : public MenuLauncherTest {
 protected:
  void SetUp() override {
    MenuLauncherTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    config_ = menus_config();
    start_shown();
  }
};

TEST_F(E2eMenus, TabMenusOfferWhatTheirPlaceAllowsAndMoveATabRight) {
  // Each expected line is the text and the command id, with "greyed" added where the entry cannot
  // be chosen; "-" is a separator. The first tab cannot go left, the last cannot go right, and
  // only the middle one has a program to take away.
  const struct {
    std::size_t tab;
    const char* items;
  } cases[] = {
      {0,
       "名前の変更|1\nタブを追加|2\nタブを削除|3\n-\n左へ移動|4|greyed\n右へ移動|5\n-"
       "\n"
       "タブの背景...|6\n-\nアプリの割り当て...|7\n割り当てを外す|8|greyed\n"},
      {1,
       "名前の変更|1\nタブを追加|2\nタブを削除|3\n-\n左へ移動|4\n右へ移動|5\n-\n"
       "タブの背景...|6\n-\nアプリの割り当て...|7\n"
       "割り当てを外す (C:\\Program Files\\Editor\\editor.exe)|8\n"},
      {2,
       "名前の変更|1\nタブを追加|2\nタブを削除|3\n-\n左へ移動|4\n右へ移動|5|greyed\n-"
       "\n"
       "タブの背景...|6\n-\nアプリの割り当て...|7\n割り当てを外す|8|greyed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab));
    const auto menu = menu_at(tab_point(c.tab));
    ASSERT_TRUE(menu);
    EXPECT_EQ(describe(*menu), c.items);
    dismiss_menu();
  }
  EXPECT_TRUE(is_visible(window_)) << "a menu keeps the window shown";

  const auto menu = menu_at(tab_point(1));
  ASSERT_TRUE(menu);
  choose_item(*menu, "右へ移動");
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.tabs.size(), 3u);
  EXPECT_EQ(saved->library.tabs[1].name, "満杯");
  EXPECT_EQ(saved->library.tabs[2].name, "空");
  // config_ still holds the order from before the move, so the program at its index 1 must now be
  // found at index 2, moved along with its tab.
  EXPECT_EQ(saved->library.tabs[2].app, config_.library.tabs[1].app);
}

TEST_F(E2eMenus, AProgramIsTakenFromItsTabAndOpenRunsTheTile) {
  auto menu = menu_at(tab_point(1));
  ASSERT_TRUE(menu);
  choose_item(*menu, "割り当てを外す (C:\\Program Files\\Editor\\editor.exe)");
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.tabs.size(), 3u);
  EXPECT_FALSE(saved->library.tabs[1].app);
  EXPECT_EQ(saved->library.tabs[1].name, "空") << "the tab itself stays";
  // From here on the saved state is the one to compare with; without this, expect_unsaved() at the
  // end would take the removed program for a new save.
  config_ = *saved;

  menu = menu_at(cell_point(0, 0));
  ASSERT_TRUE(menu);
  choose_item(*menu, "開く");
  const auto record = recorded();
  ASSERT_TRUE(record) << describe(message_boxes(program_->id()));
  EXPECT_TRUE(wait_visible(window_, false)) << "a launch hides the window";
  expect_unsaved();
}

// The Yes or No of a question box.
void answer_box(HWND box, int button) {
  // Posting returns before the box has handled the click, so the caller must wait for the box to
  // go or for the save.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

TEST_F(E2eMenus, DeletingATabAsksForItsTilesOnlyAndNoKeepsIt) {
  auto menu = menu_at(tab_point(1));
  ASSERT_TRUE(menu);
  choose_item(*menu, "タブを削除");
  auto saved = saved_change();
  ASSERT_TRUE(saved) << describe(message_boxes(program_->id()));
  EXPECT_TRUE(message_boxes(program_->id()).empty()) << "an empty tab goes without a question";
  ASSERT_EQ(saved->library.tabs.size(), 2u);
  EXPECT_EQ(saved->library.tabs[1].name, "満杯");
  // Besides being the new baseline, this gives tab_point() the right tab count: it lays the
  // headers out for config_.library.tabs.size(), now 2.
  config_ = *saved;

  // No comes first because it leaves the tab in place for the second round, which then deletes it
  // with Yes.
  for (const int button : {IDNO, IDYES}) {
    SCOPED_TRACE(button == IDYES ? "yes" : "no");
    menu = menu_at(tab_point(0));
    ASSERT_TRUE(menu);
    choose_item(*menu, "タブを削除");
    const auto box = wait_message_box(program_->id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "タブ「タブ1」とアイテム 3 件を削除しますか?");
    answer_box(box->hwnd, button);
    if (button == IDNO) {
      // The box must be gone before the file is checked, so that the No has been dealt with by
      // then.
      ASSERT_TRUE(wait_until([&] { return message_boxes(program_->id()).empty(); }));
      expect_unsaved();
    }
  }
  saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.tabs.size(), 1u);
  EXPECT_EQ(saved->library.tabs[0].name, "満杯");
  config_ = *saved;
  menu = menu_at(tab_point(0));
  ASSERT_TRUE(menu);
  const MenuItem* remove = find_item(*menu, "タブを削除");
  ASSERT_TRUE(remove);
  EXPECT_TRUE(remove->greyed) << "the last tab stays";
  dismiss_menu();
}

TEST_F(E2eMenus, TileMenusOfferWhatTheTileAllows) {
  // Paste is greyed in each of these menus because no style has been copied in this test.
  const std::string style_entries =
      "-\nスタイルをコピー\tShift+Ctrl+C|6\nスタイルを貼り付け\tShift+Ctrl+V|7|greyed\n-\n"
      "プロパティ(&R)|5\n";
  const struct {
    const char* what;
    std::size_t tab;
    std::uint16_t row, col;
    std::string items;
  } tiles[] = {
      {"a program", 0, 0, 0, "開く|1\n親フォルダを開く|2\n-\n複製|3\n削除(&D)|4\n" + style_entries},
      {"a web page", 0, 0, 1,
       "開く|1\n親フォルダを開く|2|greyed\n-\n複製|3\n削除(&D)|4\n" + style_entries},
      {"keys", 0, 1, 0,
       "開く|1\n親フォルダを開く|2|greyed\n-\n複製|3\n削除(&D)|4\n" + style_entries},
      {"a file on a full tab", 2, 1, 1,
       "開く|1\n親フォルダを開く|2\n-\n複製|3|greyed\n削除(&D)|4\n" + style_entries},
  };
  for (const auto& t : tiles) {
    SCOPED_TRACE(t.what);
    // A header is clicked only when another tab is needed: saved_change() waits for a file that
    // differs from config_, and the new last_tab is that difference.
    if (config_.library.last_tab != t.tab) {
      ASSERT_TRUE(click(tab_point(t.tab)));
      const auto saved = saved_change();
      ASSERT_TRUE(saved);
      config_ = *saved;
    }
    const auto menu = menu_at(cell_point(t.row, t.col));
    ASSERT_TRUE(menu);
    EXPECT_EQ(describe(*menu), t.items);
    dismiss_menu();
  }
  // This save is not taken into config_. cell_point() depends only on the settings and the grid
  // size, which a tab switch leaves alone.
  ASSERT_TRUE(click(tab_point(1)));
  ASSERT_TRUE(saved_change());
  const auto menu = menu_at(cell_point(2, 3));
  ASSERT_TRUE(menu);
  EXPECT_EQ(describe(*menu), "新規登録|1\n");
  dismiss_menu();
}

TEST_F(E2eMenus, DuplicateAndDeleteChangeTheLibraryAtOnce) {
  auto menu = menu_at(cell_point(0, 0));
  ASSERT_TRUE(menu);
  choose_item(*menu, "複製");
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::Item* copy = item_at(saved->library.tabs[0], 0, 2);
  ASSERT_TRUE(copy) << "the copy goes to the next free cell after the tile";
  EXPECT_EQ(copy->name, "記録");
  EXPECT_EQ(copy->target, recorder_path());
  // Without this the next saved_change() would return at once with the duplicate's save, before
  // the deletion is written.
  config_ = *saved;

  menu = menu_at(cell_point(0, 1));
  ASSERT_TRUE(menu);
  choose_item(*menu, "削除(&D)");
  saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_FALSE(item_at(saved->library.tabs[0], 0, 1)) << "deleted without a question";
  // 3 tiles, plus the copy, less the deleted one.
  EXPECT_EQ(saved->library.tabs[0].items.size(), 3u);
  EXPECT_TRUE(message_boxes(program_->id()).empty());
  EXPECT_TRUE(is_visible(window_));
}

TEST_F(E2eMenus, AStyleCopiedFromOneTileIsPastedOntoTheSelectionItWasOpenedOn) {
  // SetUp has already started the program on the plain configuration, so the style is set here and
  // start_shown() starts it anew with it.
  config_.library.tabs[0].items[1].style.bg = 0x336699;
  config_.library.tabs[0].items[1].style.show_name = false;
  start_shown();
  auto menu = menu_at(cell_point(0, 1));
  ASSERT_TRUE(menu);
  choose_item(*menu, "スタイルをコピー\tShift+Ctrl+C");
  ASSERT_TRUE(xdotool("keydown ctrl mousemove " + at(cell_point(0, 0)) + " click 1 mousemove " +
                      at(cell_point(1, 0)) + " click 1 keyup ctrl"));
  pump_for(200ms);
  menu = menu_at(cell_point(1, 0));
  ASSERT_TRUE(menu);
  // The menu is opened on one selected tile, yet the entry counts both, and the paste reaches (0,
  // 0) as well.
  choose_item(*menu, "スタイルを貼り付け (2 個)\tShift+Ctrl+V");
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::TileStyle& copied = config_.library.tabs[0].items[1].style;
  EXPECT_EQ(item_at(saved->library.tabs[0], 0, 0)->style, copied);
  EXPECT_EQ(item_at(saved->library.tabs[0], 1, 0)->style, copied);
}

// A middle click, the open key or a second start while a menu is up: the
// window stays as it is, on its tab, and the command still acts on the tile
// the menu was opened on.
TEST_F(E2eMenus, AToggleWhileAMenuIsOpenKeepsTheWindowAndTheTile) {
  auto menu = menu_at(cell_point(0, 1));
  ASSERT_TRUE(menu);
  ASSERT_TRUE(post_toggle(window_));
  ASSERT_TRUE(sync_with(window_));
  pump_for(300ms);
  EXPECT_TRUE(is_visible(window_));
  // The menu is read again without another right click, which shows that it stayed open through
  // the toggle.
  menu = wait_menu(window_);
  ASSERT_TRUE(menu) << "the menu closed";
  choose_item(*menu, "削除(&D)");
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_FALSE(item_at(saved->library.tabs[0], 0, 1));
  EXPECT_TRUE(is_visible(window_));
  EXPECT_TRUE(toggle_to(window_, false)) << "with the menu closed a toggle hides again";
}

// A hand-edited file put two tiles into one cell; in a list tab each has a
// line of its own, and the menu of the second line acts on the second tile.
TEST_F(E2eMenus, AListLineNamesItsOwnTileWhenTwoShareACell) {
  model::Tab& list = config_.library.tabs[0];
  list.view = model::View::list;
  list.items.push_back(tile(model::ItemKind::url, "二つ目", "https://second.invalid/", 0, 1));
  start_shown();
  const layout::Layout m = metrics();
  // 3 tiles and the added one make 4 lines. Index 2, counted from 0, is the second tile of (0, 1).
  const std::size_t lines = list.items.size();
  // Lines by cell: (0, 0), then both tiles of (0, 1), then (1, 0).
  const auto menu = menu_at(screen_point(layout::list_entry_rect(m, 2, lines)));
  ASSERT_TRUE(menu);
  choose_item(*menu, "削除(&D)");
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::Tab& now = saved->library.tabs[0];
  ASSERT_EQ(now.items.size(), 3u);
  // item_at() gives the first tile in the cell, so the name tells which of the two was left.
  const model::Item* left = item_at(now, 0, 1);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->name, "ウェブ");
}

}  // namespace
}  // namespace e2e
