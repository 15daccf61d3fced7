// The context menus' commands on the window, with the menus, boxes and
// dialogs answered by the test: what each command does to the library and
// saves, and that it acts on the tile or tab the menu was opened on however
// the window changed while the menu or the dialog after it was up.
#include "app/window/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/win/text.h"
#include "app/window/settings_apply.h"
#include "app/window/tray.h"
#include "core/edit.h"
#include "tests/app/window/answered_modals.h"

namespace {

// The target is built from item.name because name has already been moved from. Every kind gets the
// same sort of path, so tile(url, "ウェブ", ...) points to C:\apps\ウェブ.exe: the tests tell tiles
// apart by name and cell, not by a believable target.
model::Item tile(model::ItemKind kind, std::string name, std::uint16_t row, std::uint16_t col) {
  model::Item item;
  item.kind = kind;
  item.name = std::move(name);
  item.target = "C:\\apps\\" + item.name + ".exe";
  item.row = row;
  item.col = col;
  return item;
}

// Sets the name and tiles and leaves the view, program and background at the model's defaults, so
// a test that needs one of those sets it through change_config().
model::Tab tab(std::string name, std::vector<model::Item> items = {}) {
  model::Tab t;
  t.name = std::move(name);
  t.items = std::move(items);
  return t;
}

// A 4 × 3 grid; tab 一 holds two tiles, tab 二 one in the same first cell,
// tab 三 none.
model::Config menus_config() {
  // Starts from the first-run configuration and replaces just the grid and the tabs. The function
  // builds equal values on each call, which lets tests compare state_.config with a fresh
  // menus_config() to show that nothing changed.
  model::Config config = model::first_run_config();
  config.library.cols = 4;
  config.library.rows = 3;
  config.library.tabs = {
      tab("一",
          {tile(model::ItemKind::app, "アプリ", 0, 0), tile(model::ItemKind::url, "ウェブ", 0, 1)}),
      tab("二", {tile(model::ItemKind::file, "別のタブ", 0, 0)}),
      tab("三"),
  };
  return config;
}

// Every free cell of the first tab taken.
void fill_first_tab(window::WindowState& state) {
  // The reference to the tab survives the loop because push_back grows the tab's items, not the
  // list of tabs. From the starting configuration this adds 10 tiles: 12 cells less the two
  // already taken. A tile added meanwhile is skipped, since each cell is looked up just before it
  // is filled.
  model::Tab& t = state.change_config().library.tabs[0];
  for (std::uint16_t row = 0; row < 3; ++row)
    for (std::uint16_t col = 0; col < 4; ++col)
      if (!window::tile_at(t, row, col)) t.items.push_back(tile(model::ItemKind::app, "満", row, col));
}

// Drives the commands from end to end: choose() names the entry to pick by its label, a right
// click opens the menu, and the answers set beforehand stand in for the user. The command stays
// chosen until the next choose(), so several right clicks in a row repeat it. What was asked is
// read back from boxes_, prompts_, props_asked_ and the like, the result from library() and
// saved().
class MenuCommands : public test::AnsweredModals {
 protected:
  void SetUp() override { start(menus_config()); }

  // A view into the live configuration, not a copy: references and pointers taken from it must be
  // fetched again once a command may have added or removed tiles or tabs.
  const model::Library& library() const { return state_.config.library; }

  void right_click_tile(std::uint16_t row, std::uint16_t col) {
    // Looks in the tab shown at the time of the click, which need not be the first. An empty cell
    // has no entry, and that is how (2, 3) brings up the menu with 新規登録 instead of a tile's menu.
    const model::Tab& shown = library().tabs[window::current_tab(state_)];
    window::on_context_menu(state_, layout::HitCell{row, col}, edit::entry_at_cell(shown, row, col),
                            POINT{});
  }
  // The index counts from 0, so right_click_tab(1) is tab 二. The tab need not be the one shown,
  // and no tile entry goes with the click.
  void right_click_tab(std::size_t index) {
    window::on_context_menu(state_, layout::HitTab{index}, std::nullopt, POINT{});
  }

  // The properties dialog gives back the tile it was given, renamed, with
  // the icon file it made for it when there is one.
  void answer_props_renamed(std::string name, dialog::CustomColors colors = white(),
                            std::optional<std::filesystem::path> made_icon = std::nullopt) {
    // Drops the answer of an earlier round. The new one can't be built yet, as it starts from the
    // tile the dialog is given, which is known once the dialog has been asked for.
    props_answer_.reset();
    // The arguments are captured by value because this runs long after the call has returned, when
    // a later right click opens the dialog.
    during_dialog_before_answer_ = [this, name, colors, made_icon] {
      model::Item edited = props_asked_.back();
      edited.name = name;
      edited.row = 99;  // the dialog's cell is never used
      if (made_icon) edited.icon = model::IconRef{win::to_utf8(made_icon->wstring()), 0};
      props_answer_ = props::Edited{std::move(edited), colors, made_icon};
    };
    // The answer is made first, from the tile as it was handed to the dialog, and then the window
    // changes under it. meanwhile_ is looked up when the dialog runs, so a test may set it after
    // calling answer_props_renamed(), or not at all.
    during_dialog_ = [this] {
      during_dialog_before_answer_();
      if (meanwhile_) meanwhile_();
    };
  }

  // White in every slot, the same value the window pads with when fewer custom colours are stored.
  // A test changes single slots of it to recognise its own colours later.
  static dialog::CustomColors white() {
    dialog::CustomColors colors;
    colors.fill(0xFFFFFF);
    return colors;
  }

  std::function<void()> during_dialog_before_answer_;
  std::function<void()> meanwhile_;  // what the window does while the dialog is up
};

// Each case opens a menu and picks an entry that brings up one more modal, so two depths are
// recorded per case. The window relies on the count returning to where it began.
TEST_F(MenuCommands, EveryMenuBoxAndDialogIsCountedWhileItIsUpAndNoLonger) {
  const struct {
    const char* what;
    std::string command;
    std::function<void()> open;
  } cases[] = {
      {"tab rename", "名前の変更", [this] { right_click_tab(0); }},
      {"tab add", "タブを追加", [this] { right_click_tab(0); }},
      {"tab delete question", "タブを削除", [this] { right_click_tab(0); }},
      {"tab background", "タブの背景...", [this] { right_click_tab(0); }},
      {"tab program", "アプリの割り当て...", [this] { right_click_tab(0); }},
      {"tile properties", "プロパティ(&R)", [this] { right_click_tile(0, 0); }},
      {"new tile", "新規登録", [this] { right_click_tile(2, 3); }},
      {"caption about", "バージョン情報...", [this] { window::on_caption_menu(state_, 0, 0); }},
      {"caption settings", "詳細の設定...", [this] { window::on_caption_menu(state_, 0, 0); }},
      {"tray settings", "文字の設定...", [this] { tray::on_notify(state_, WM_RBUTTONUP); }},
  };
  // Tab 一 holds two tiles, so its delete does ask; No keeps the tab, which the comparison at the
  // end needs.
  box_answer_ = IDNO;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The depths add up over all modals, so they are emptied for each case or the count of two
    // would fail from the second case on.
    depths_.clear();
    choose(c.command);
    c.open();
    EXPECT_EQ(depths_.size(), 2u) << "the menu and what it opened";
    expect_modal_depths_balanced();
  }
  EXPECT_EQ(state_.config, menus_config()) << "every dialog was cancelled";
}

TEST_F(MenuCommands, ADialogThatThrowsLeavesNoModalDepthBehind) {
  // Replaces the test's answered dialog with one that leaves by an exception, the path on which a
  // plain decrement after the call would be skipped.
  state_.modals.props = [](HWND, const model::Item&,
                           const props::PropsContext&) -> props::PropsResult {
    throw std::runtime_error("dialog failed");
  };
  choose("プロパティ(&R)");
  // The exception has to come through the menu command to the caller, and the depth must be back
  // at 0 after unwinding. A depth left at 1 would make the window behave as if a dialog were still
  // up.
  EXPECT_THROW(right_click_tile(0, 0), std::runtime_error);
  EXPECT_EQ(state_.modal_depth, 0);
}

// The commands of dialogs not built yet are greyed; each dialog's BUILT
// switch gives them back their own rules.
TEST_F(MenuCommands, CommandsOfDialogsNotBuiltAreGreyed) {
  // The test's menu and box are set aside before the whole set is replaced by a default one and
  // put back after it. The menus can then still be answered and inspected, while the dialogs are
  // the default ones whose BUILT switches are compared here.
  const auto track = state_.modals.track_popup;
  const auto box = state_.modals.message_box;
  state_.modals = window::Modals{};
  state_.modals.track_popup = track;
  state_.modals.message_box = box;
  // No command is chosen in this test: each menu is opened just so that entry() can look at what
  // it held.
  right_click_tile(0, 0);
  EXPECT_EQ(entry("プロパティ(&R)")->enabled, props::BUILT);
  right_click_tile(2, 3);
  EXPECT_EQ(entry("新規登録")->enabled, props::BUILT);
  right_click_tab(0);
  EXPECT_EQ(entry("名前の変更")->enabled, prompt::BUILT);
  EXPECT_EQ(entry("タブを追加")->enabled, prompt::BUILT);
  EXPECT_EQ(entry("タブの背景...")->enabled, background::BUILT);
  EXPECT_EQ(entry("アプリの割り当て...")->enabled, apps::CHOOSE_APP_BUILT);
  window::on_caption_menu(state_, 0, 0);
  EXPECT_EQ(entry("全般の設定...")->enabled, settings::BUILT);
  EXPECT_EQ(entry("バージョン情報...")->enabled, about::BUILT);
  tray::on_notify(state_, WM_RBUTTONUP);
  EXPECT_EQ(entry("タイルの設定...")->enabled, settings::BUILT);
  EXPECT_EQ(entry("バージョン情報...")->enabled, about::BUILT);
  // Leaving the program depends on no dialog, so this entry is expected to be enabled whatever the
  // switches say.
  EXPECT_TRUE(entry("終了")->enabled);
}

TEST_F(MenuCommands, TabNamesAreAskedForAndCancelChangesNothing) {
  choose("名前の変更");
  prompt_answer_ = "新しい名前";
  right_click_tab(1);
  // A prompt is recorded as title, label and starting text joined by bars; the rename starts from
  // the tab's present name, 二.
  EXPECT_EQ(prompts_.back(), "タブ名の変更|タブ名|二");
  EXPECT_EQ(library().tabs[1].name, "新しい名前");

  choose("タブを追加");
  prompt_answer_ = "追加";
  right_click_tab(0);
  EXPECT_EQ(prompts_.back(), "タブの追加|タブ名|新しいタブ");
  ASSERT_EQ(library().tabs.size(), 4u);
  // Tab 0 was clicked, so the new tab goes to index 1 and the tab renamed above moves on to index
  // 2.
  EXPECT_EQ(library().tabs[1].name, "追加") << "right after the clicked tab";
  EXPECT_EQ(window::current_tab(state_), 1u) << "and shown";
  ASSERT_TRUE(saved());
  EXPECT_EQ(*saved(), state_.config);

  const model::Config before = state_.config;
  // With no answer the prompt counts as cancelled. Both commands are tried, and the whole
  // configuration is compared, so neither an empty name nor an extra tab may slip in.
  prompt_answer_.reset();
  for (const char* command : {"名前の変更", "タブを追加"}) {
    choose(command);
    right_click_tab(0);
  }
  EXPECT_EQ(state_.config, before);
}

// Goes from three tabs to one: the empty 三 first, then 一 with its question refused and accepted.
// At the last tab the command is greyed, so the library keeps at least one tab.
TEST_F(MenuCommands, DeletingATabAsksOnlyWhenItHoldsTiles) {
  choose("タブを削除");
  right_click_tab(2);
  EXPECT_TRUE(boxes_.empty()) << "the empty tab goes without a question";
  ASSERT_EQ(library().tabs.size(), 2u);
  ASSERT_TRUE(saved());

  box_answer_ = IDNO;
  right_click_tab(0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "タブ「一」とアイテム 2 件を削除しますか?");
  EXPECT_EQ(box_flags_[0], static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
  EXPECT_EQ(library().tabs.size(), 2u);

  box_answer_ = IDYES;
  right_click_tab(0);
  ASSERT_EQ(library().tabs.size(), 1u);
  EXPECT_EQ(library().tabs[0].name, "二");
  EXPECT_EQ(saved()->library, library());
  // An empty choice picks no entry, so the menu is opened only to be read.
  choose("");
  right_click_tab(0);
  EXPECT_FALSE(entry("タブを削除")->enabled) << "the last tab stays";
}

// Even one tile makes the delete ask; No keeps the tab and its tiles.
TEST_F(MenuCommands, DeletingATabAsksWhenItHoldsEvenOneTile) {
  struct Case {
    std::uint16_t tiles;
    const char* question;  // none: deleted without one
  };
  const Case cases[] = {
      {0, nullptr},
      {1, "タブ「一」とアイテム 1 件を削除しますか?"},
      {3, "タブ「一」とアイテム 3 件を削除しますか?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tiles) + " tiles");
    model::Config config = menus_config();
    // The tiles go side by side into the first row, so the largest case, three, still fits the
    // four columns.
    config.library.tabs[0].items.clear();
    for (std::uint16_t i = 0; i < c.tiles; ++i)
      config.library.tabs[0].items.push_back(tile(model::ItemKind::app, "t", 0, i));
    state_.change_config() = config;
    boxes_.clear();
    box_flags_.clear();
    choose("タブを削除");

    // No is answered in the empty case too. The tab is deleted all the same, which shows that the
    // answer was not asked for.
    box_answer_ = IDNO;
    right_click_tab(0);
    if (!c.question) {
      EXPECT_TRUE(boxes_.empty()) << "an empty tab goes without a question";
      EXPECT_EQ(library().tabs.size(), 2u);
      EXPECT_EQ(library().tabs[0].name, "二");
      continue;
    }
    ASSERT_EQ(boxes_, std::vector<std::string>{c.question});
    EXPECT_EQ(box_flags_[0], static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    // Stops the test here if No changed anything, since the Yes below would otherwise delete from
    // a library already altered.
    ASSERT_EQ(library(), config.library) << "No keeps the tab and its tiles";

    box_answer_ = IDYES;
    right_click_tab(0);
    // One question from the No round and one from this round: the earlier refusal is not
    // remembered.
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(library().tabs.size(), 2u);
    EXPECT_EQ(library().tabs[0].name, "二");
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->library, library());
  }
}

TEST_F(MenuCommands, TabsMoveAndProgramsAreAssignedAndTakenAway) {
  choose("右へ移動");
  right_click_tab(0);
  EXPECT_EQ(library().tabs[1].name, "一");
  // The shown tab is followed by what it is, not by its index: tab 一 was shown at 0 and is still
  // shown at 1.
  EXPECT_EQ(window::current_tab(state_), 1u) << "the shown tab moved with it";
  choose("左へ移動");
  right_click_tab(1);
  EXPECT_EQ(library().tabs[0].name, "一");

  // The same program as the answer below but in other letter case. Giving it to tab 0 must take it
  // from tab 2, so paths have to be compared without regard to case.
  state_.change_config().library.tabs[2].app = "C:\\Editor\\EDIT.exe";
  choose("アプリの割り当て...");
  app_answer_ = "c:\\editor\\edit.exe";
  right_click_tab(0);
  ASSERT_TRUE(app_asked_);
  EXPECT_EQ(*app_asked_, std::nullopt) << "the tab had no program";
  EXPECT_EQ(library().tabs[0].app, "c:\\editor\\edit.exe");
  EXPECT_EQ(library().tabs[2].app, std::nullopt) << "a program belongs to one tab";
  EXPECT_EQ(saved()->library, library());

  // Opens the menu again to read it, since the entry that takes the program away carries the path
  // in its label and exists in this form only after the assignment. The command still chosen
  // assigns the same program once more, which changes nothing.
  right_click_tab(0);
  EXPECT_EQ(entry("割り当てを外す (c:\\editor\\edit.exe)")->id, menu::tab_cmd::UNASSIGN);
  choose("割り当てを外す (c:\\editor\\edit.exe)");
  right_click_tab(0);
  EXPECT_EQ(library().tabs[0].app, std::nullopt);
  EXPECT_EQ(saved()->library, library());
}

TEST_F(MenuCommands, ATabBackgroundIsSetOrFollowsTheGlobalOneWithTheDialogsColours) {
  // Fewer colours than the dialog has slots: it is expected to receive these two first and white
  // in all the others.
  state_.change_config().settings.custom_colors = {0x112233, 0x445566};
  state_.change_config().settings.background = model::BackgroundImage{"C:\\pics\\global.png"};
  dialog::CustomColors colors = white();
  colors[0] = 0xABCDEF;
  background_answer_ = background::Set{model::BackgroundColor{0x102030}, colors};
  choose("タブの背景...");
  right_click_tab(1);
  ASSERT_TRUE(background_asked_);
  EXPECT_EQ(background_asked_->current, std::nullopt);
  EXPECT_TRUE(background_asked_->follow_allowed);
  dialog::CustomColors padded = white();
  padded[0] = 0x112233;
  padded[1] = 0x445566;
  EXPECT_EQ(background_asked_->colors, padded);
  // The tab has no background of its own, yet the global picture is offered for choosing.
  EXPECT_EQ(background_asked_->pictures, std::vector<std::string>{"C:\\pics\\global.png"});
  EXPECT_EQ(library().tabs[1].background, model::Background{model::BackgroundColor{0x102030}});
  // The full set of slots from the dialog is stored, not just the two colours that were there
  // before.
  EXPECT_EQ(state_.config.settings.custom_colors,
            std::vector<model::Color>(colors.begin(), colors.end()));
  EXPECT_EQ(*saved(), state_.config);

  // The same command again, now on a tab with its own colour. Following the global background is
  // stored as no background at all, not as a copy of the global one.
  background_answer_ = background::FollowGlobal{white()};
  right_click_tab(1);
  EXPECT_EQ(background_asked_->current, model::Background{model::BackgroundColor{0x102030}});
  EXPECT_EQ(library().tabs[1].background, std::nullopt);
  EXPECT_EQ(*saved(), state_.config);

  const model::Config before = state_.config;
  background_answer_ = background::Cancelled{};
  right_click_tab(1);
  EXPECT_EQ(state_.config, before);
}

TEST_F(MenuCommands, TileCommandsDuplicateDeleteAndCopyStyles) {
  choose("複製");
  right_click_tile(0, 0);
  // The copy is appended, so it is the last item. The pointer holds only until the items change
  // again, and it is not used after the delete below.
  const model::Item* copy = &library().tabs[0].items.back();
  EXPECT_EQ(copy->name, "アプリ");
  // The first free cell after the clicked one: (0, 1) is taken by ウェブ, so the copy of (0, 0) lands
  // in (0, 2).
  EXPECT_EQ((layout::Cell{copy->row, copy->col}), (layout::Cell{0, 2}));
  EXPECT_EQ(saved()->library, library());

  choose("削除(&D)");
  right_click_tile(0, 1);
  EXPECT_FALSE(window::tile_at(library().tabs[0], 0, 1));
  EXPECT_EQ(saved()->library, library());

  // Coloured after the duplicate was made, so the copy does not have the colour yet and gets it
  // only through the paste.
  state_.change_config().library.tabs[0].items[0].style.bg = 0x123456;
  choose("スタイルをコピー\tShift+Ctrl+C");
  right_click_tile(0, 0);
  ASSERT_TRUE(state_.copied_style);
  EXPECT_EQ(state_.copied_style->bg, 0x123456u);

  // Onto a selection that holds the clicked tile: every selected tile.
  state_.change_config().library.tabs[0].items.push_back(
      tile(model::ItemKind::app, "三つ目", 1, 0));
  // Each entry is tab, row and column: the duplicate in (0, 2) and the new tile in (1, 0). The
  // label below counts these two.
  state_.selection = {{0, 0, 2}, {0, 1, 0}};
  choose("スタイルを貼り付け (2 個)\tShift+Ctrl+V");
  right_click_tile(1, 0);
  EXPECT_EQ(edit::entry_at_cell(library().tabs[0], 0, 2).has_value(), true);
  // All three tiles now carry the colour: the first as the source of the style, the other two from
  // the paste.
  for (const model::Item& item : library().tabs[0].items)
    EXPECT_EQ(item.style.bg, 0x123456u) << item.name;
  EXPECT_TRUE(state_.selection.empty());
  EXPECT_EQ(saved()->library, library());
}

TEST_F(MenuCommands, AStyleIsPastedOntoTheClickedTileAloneWhenItIsNotSelected) {
  state_.copied_style = model::TileStyle{};
  state_.copied_style->fg = 0xFF0000;
  state_.change_config().library.tabs[0].items.push_back(tile(model::ItemKind::app, "選択", 2, 0));
  state_.selection = {{0, 2, 0}};
  // The label has no count here, as the clicked tile is outside the selection; the paste goes to
  // items[1], and the selected items[2] stays as it was.
  choose("スタイルを貼り付け\tShift+Ctrl+V");
  right_click_tile(0, 1);
  EXPECT_EQ(library().tabs[0].items[1].style.fg, 0xFF0000u);
  EXPECT_EQ(library().tabs[0].items[2].style.fg, std::nullopt) << "the selection is not pasted on";
}

TEST_F(MenuCommands, OpeningTheParentFolderHidesTheWindowUnlessPinned) {
  for (const bool pinned : {false, true}) {
    SCOPED_TRACE(pinned ? "pinned" : "not pinned");
    state_.pinned = pinned;
    // Shown anew in each round, because the unpinned round ends with the window hidden and the
    // pinned one is hidden at its end.
    window::show_at(state_, 50, 50);
    choose("親フォルダを開く");
    right_click_tile(0, 0);
    EXPECT_EQ(state_.shown, pinned);
    window::hide(state_);
  }
  choose("");
  right_click_tile(0, 1);
  EXPECT_FALSE(entry("親フォルダを開く")->enabled) << "a web page has no folder";
}

TEST_F(MenuCommands, PropertiesReplaceTheTileInItsCellAlsoWhenOnlyTheColoursChanged) {
  choose("プロパティ(&R)");
  dialog::CustomColors colors = white();
  colors[15] = 0x000001;
  // The name given back is the one the tile already has, so the tile comes out unchanged and the
  // colours are the only news. The save must not be skipped on the ground that the tile is the
  // same.
  answer_props_renamed("アプリ", colors);
  right_click_tile(0, 0);
  ASSERT_EQ(props_asked_.size(), 1u);
  EXPECT_EQ(props_asked_[0], menus_config().library.tabs[0].items[0]);
  const model::Item& now = library().tabs[0].items[0];
  EXPECT_EQ((layout::Cell{now.row, now.col}), (layout::Cell{0, 0})) << "the clicked cell is kept";
  EXPECT_EQ(state_.config.settings.custom_colors.back(), 0x000001u);
  EXPECT_EQ(*saved(), state_.config);
}

// While the dialog is up, a summons over a program with an assigned tab
// switches the tab shown. The edit still goes to the tile the menu was
// opened on, not to whatever tile the new tab has in that cell.
TEST_F(MenuCommands, AnEditGoesToItsOwnTileAfterTheTabShownChangedMeanwhile) {
  choose("プロパティ(&R)");
  answer_props_renamed("編集した");
  // Tab 二 has a tile in the same cell (0, 0), so an edit that went by the cell of the tab now
  // shown would rename the wrong one.
  meanwhile_ = [this] { window::switch_tab(state_, 1); };
  right_click_tile(0, 0);
  EXPECT_EQ(library().tabs[0].items[0].name, "編集した");
  EXPECT_EQ(library().tabs[1].items[0].name, "別のタブ");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(saved()->library, library());
}

TEST_F(MenuCommands, ATileChangedOrGoneMeanwhileIsToldAndLeftAlone) {
  const struct {
    const char* what;
    const char* command;
    std::function<void(window::WindowState&)> meanwhile;
  } cases[] = {
      {"deleted under the dialog", "プロパティ(&R)",
       [](window::WindowState& s) { edit::take_item(s.change_config().library, 0, 0, 0); }},
      {"moved under the dialog", "プロパティ(&R)",
       [](window::WindowState& s) {
         // The tile still exists, now in (2, 2), but it is no longer where the menu was opened.
         // The edit is refused instead of following it.
         edit::move_item(s.change_config().library, 0, 0, 0, edit::CellTarget{0, false, 2, 2});
       }},
      {"deleted under the menu", "削除(&D)",
       [](window::WindowState& s) { edit::take_item(s.change_config().library, 0, 0, 0); }},
      {"renamed under the menu", "複製",
       [](window::WindowState& s) { s.change_config().library.tabs[0].items[0].name = "別"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case removed, moved or renamed the first tile, so each round begins from a
    // fresh library.
    state_.change_config() = menus_config();
    boxes_.clear();
    choose(c.command);
    dialog::CustomColors colors = white();
    colors[0] = 0x010203;
    answer_props_renamed("編集した", colors);
    const bool in_dialog = std::string(c.command) == "プロパティ(&R)";
    meanwhile_ = [&] { c.meanwhile(state_); };
    // Delete and duplicate open no dialog, so their change has to come while the menu itself is
    // up; meanwhile_ would not run for them.
    if (!in_dialog) during_menu_ = [&] { c.meanwhile(state_); };
    right_click_tile(0, 0);
    // The hook refers to this round's case and must not outlive it or run in the menu of the next
    // round.
    during_menu_ = nullptr;
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "タイルが移動または削除されたため、変更できませんでした。");
    for (const model::Item& item : library().tabs[0].items) EXPECT_NE(item.name, "編集した");
    // The colours belong to the settings, not to the tile, so they are stored even when the tile's
    // edit is refused.
    if (in_dialog)
      EXPECT_EQ(state_.config.settings.custom_colors.front(), 0x010203u)
          << "the colours chosen are kept";
  }
}

// The dialog made an icon file for the tile it gives back: the tile keeps it
// where it is placed, and a tile that finds no place leaves none behind.
TEST_F(MenuCommands, TheIconFileTheDialogMadeStaysOnlyWithATileThatFindsAPlace) {
  const auto nothing = [](window::WindowState&) {};
  const struct {
    const char* what;
    const char* command;
    std::uint16_t row, col;
    std::function<void(window::WindowState&)> meanwhile;
    bool placed;
  } cases[] = {
      {"an edited tile", "プロパティ(&R)", 0, 0, nothing, true},
      {"an edited tile deleted meanwhile", "プロパティ(&R)", 0, 0,
       [](window::WindowState& s) { edit::take_item(s.change_config().library, 0, 0, 0); },
       false},
      {"a new tile", "新規登録", 1, 1, nothing, true},
      {"a new tile when the grid filled up", "新規登録", 1, 1, fill_first_tab, false},
  };
  const std::filesystem::path icon = state_.data_dir / L"files" / L"作った.ico";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_.change_config() = menus_config();
    std::filesystem::create_directories(icon.parent_path());
    // Written again in each round, as a round whose tile finds no place is expected to remove it.
    // The test plays the dialog's part here: the file exists before the answer naming it is given.
    std::ofstream(icon, std::ios::binary) << "ico";
    choose(c.command);
    answer_props_renamed("アイコン付き", white(), icon);
    meanwhile_ = [&] { c.meanwhile(state_); };
    right_click_tile(c.row, c.col);
    EXPECT_EQ(std::filesystem::exists(icon), c.placed);
    const model::Tab& first = library().tabs[0];
    const auto made = std::find_if(first.items.begin(), first.items.end(),
                                   [](const model::Item& i) { return i.name == "アイコン付き"; });
    // Must hold before made is read: in the rounds without a place it is the end iterator.
    ASSERT_EQ(made != first.items.end(), c.placed);
    if (c.placed) EXPECT_EQ(made->icon, (model::IconRef{win::to_utf8(icon.wstring()), 0}));
  }
}

TEST_F(MenuCommands, ANewTileGoesToItsCellTheNextFreeOneOrIsToldThereIsNone) {
  const struct {
    const char* what;
    std::function<void(window::WindowState&)> meanwhile;
    std::optional<layout::Cell> placed;
  } cases[] = {
      {"the cell is free", [](window::WindowState&) {}, layout::Cell{1, 1}},
      {"the cell was taken",
       [](window::WindowState& s) {
         // The clicked cell (1, 1) is taken while the dialog is up, so the search goes on to (1,
         // 2).
         s.change_config().library.tabs[0].items.push_back(tile(model::ItemKind::app, "先", 1, 1));
       },
       layout::Cell{1, 2}},
      {"another tab is shown now", [](window::WindowState& s) { window::switch_tab(s, 2); },
       layout::Cell{1, 1}},
      {"the grid filled up", fill_first_tab, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_.change_config() = menus_config();
    boxes_.clear();
    choose("新規登録");
    answer_props_renamed("新しいタイル");
    meanwhile_ = [&] { c.meanwhile(state_); };
    right_click_tile(1, 1);
    ASSERT_FALSE(props_asked_.empty());
    EXPECT_EQ(props_asked_.back().kind, model::ItemKind::file) << "a blank file tile";
    EXPECT_EQ(props_asked_.back().target, "");
    // The first tab by index, even in the case that switched to tab 三: the new tile belongs to the
    // tab the menu was opened on.
    const model::Tab& first = library().tabs[0];
    const auto made = std::find_if(first.items.begin(), first.items.end(),
                                   [](const model::Item& i) { return i.name == "新しいタイル"; });
    if (c.placed) {
      ASSERT_NE(made, first.items.end());
      EXPECT_EQ((layout::Cell{made->row, made->col}), *c.placed);
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(saved()->library, library());
    } else {
      EXPECT_EQ(made, first.items.end());
      EXPECT_EQ(boxes_, std::vector<std::string>{"空きがないため 1 件を登録できませんでした"});
      EXPECT_EQ(box_flags_.back(), static_cast<UINT>(MB_ICONWARNING));
    }
  }
}

// A hand-edited file put two tiles into one cell of a list tab; each line
// is its own tile for every command of its menu.
TEST_F(MenuCommands, AListLineNamesItsOwnTileWhenTwoShareACell) {
  model::Tab& list = state_.change_config().library.tabs[0];
  list.view = model::View::list;
  list.items.push_back(tile(model::ItemKind::app, "二つ目", 0, 1));
  const layout::Layout metrics = window::layout_metrics(state_);
  // Lines: (0, 0), (0, 1) ウェブ, (0, 1) 二つ目.
  const layout::Rect line = layout::list_entry_rect(metrics, 2, 3);
  const int x = (line.left + line.right) / 2;
  const int y = (line.top + line.bottom) / 2;
  ASSERT_EQ(window::entry_at(state_, x, y), 2u);
  // The hit alone can't tell the two tiles in (0, 1) apart, so the entry index is passed along
  // with it in the calls below.
  const layout::Hit hit = window::hit_at(state_, x, y);

  choose("プロパティ(&R)");
  answer_props_renamed("編集した");
  window::on_context_menu(state_, hit, window::entry_at(state_, x, y), POINT{});
  EXPECT_EQ(props_asked_.back().name, "二つ目");
  EXPECT_EQ(library().tabs[0].items[1].name, "ウェブ");
  EXPECT_EQ(library().tabs[0].items[2].name, "編集した");

  choose("削除(&D)");
  // The edit kept the number and order of the lines, so the same point and hit still mean the
  // third line.
  window::on_context_menu(state_, hit, window::entry_at(state_, x, y), POINT{});
  ASSERT_EQ(library().tabs[0].items.size(), 2u);
  EXPECT_EQ(library().tabs[0].items[1].name, "ウェブ");
}

// A summons (middle click, open key, tray icon) while a dialog is up must not
// hide the window under it: shown again it would be on the program's tab.
TEST_F(MenuCommands, ASummonsWhileADialogIsUpKeepsTheWindow) {
  // The window has to be visible first, or a summons that did nothing could not be told from one
  // that kept it shown.
  window::show_at(state_, 50, 50);
  ASSERT_TRUE(state_.shown);
  choose("プロパティ(&R)");
  answer_props_renamed("編集した");
  std::vector<bool> shown_meanwhile;
  meanwhile_ = [&] {
    // SendMessageW returns after the message has been handled, so the state can be read on the
    // next line.
    SendMessageW(hwnd_, window::WM_APP_TOGGLE, 0, 0);
    shown_meanwhile.push_back(state_.shown);
    tray::on_notify(state_, WM_LBUTTONUP);
    shown_meanwhile.push_back(state_.shown);
  };
  right_click_tile(0, 0);
  EXPECT_EQ(shown_meanwhile, (std::vector<bool>{true, true}));
  EXPECT_TRUE(state_.shown);
  EXPECT_EQ(library().tabs[0].items[0].name, "編集した");
  // The same message as before, now with no dialog up. That it hides the window shows that it was
  // the open dialog that held the earlier ones back.
  SendMessageW(hwnd_, window::WM_APP_TOGGLE, 0, 0);
  EXPECT_FALSE(state_.shown) << "with the dialog closed a summons hides";
}

// The tray takes commands while a dialog is up (the window itself is
// disabled then); a dialog it would open over the first one stays shut, and
// the first one's answer still lands.
TEST_F(MenuCommands, NoDialogOpensWhileAnotherIsUp) {
  choose("プロパティ(&R)");
  answer_props_renamed("編集した");
  meanwhile_ = [this] {
    meanwhile_ = nullptr;
    choose("プロパティ(&R)");
    right_click_tile(0, 1);
    choose("新規登録");
    right_click_tile(2, 3);
    choose("タブを追加");
    right_click_tab(0);
    choose("名前の変更");
    right_click_tab(0);
    choose("タブの背景...");
    right_click_tab(0);
    choose("アプリの割り当て...");
    right_click_tab(0);
  };
  right_click_tile(0, 0);
  // Just the outer dialog was asked for. The menus inside it did open and pick their commands, but
  // each command stopped before its dialog, so no prompt, background or program was asked for and
  // the library has only the outer edit.
  EXPECT_EQ(props_asked_.size(), 1u);
  EXPECT_TRUE(prompts_.empty());
  EXPECT_FALSE(background_asked_);
  EXPECT_FALSE(app_asked_);
  EXPECT_EQ(library().tabs[0].items[0].name, "編集した");
  EXPECT_EQ(library().tabs[0].items[1].name, "ウェブ");
  EXPECT_EQ(library().tabs.size(), 3u);
  expect_modal_depths_balanced();

  choose("プロパティ(&R)");
  right_click_tile(0, 1);
  EXPECT_EQ(props_asked_.size(), 2u) << "with the first closed, a dialog opens again";
}

TEST_F(MenuCommands, ThePropertiesDialogIsGivenTheWindowsLookOfTheTile) {
  model::Settings& settings = state_.change_config().settings;
  settings.fonts.name = model::FontSpec{"游ゴシック", 11.5f, true, false};
  settings.custom_colors = {0x010101, 0x020202, 0x030303};
  settings.name_outline = std::nullopt;
  settings.name_line = 1.5f;
  settings.tile_border = 0x111111;
  settings.hover_border = 0x222222;
  settings.hover_light = 25;
  settings.border_px = 3;
  settings.hover_border_px = 4;
  settings.tile_gap = 9;
  state_.change_config().library.tabs[0].background = model::BackgroundImage{"C:\\p.png"};
  const auto picture = std::make_shared<const icons::Image>();
  // Stored under the same path as the tab's background, so the context can find it. The later
  // comparison is of pointers: the dialog shares this picture and does not load or copy another.
  state_.picture_images.emplace("C:\\p.png", picture);
  const model::Item& shown = library().tabs[0].items[0];
  // Worked out after the settings above are in place, so that it is the size the window would draw
  // with them. The stock icon is stored under kind and size, and with another size it would not be
  // found.
  const std::uint32_t size = icons::tile_icon_size(window::layout_metrics(state_), shown.style);
  icons::Image stock;
  stock.width = stock.height = size;
  state_.stock_pixels.emplace(icons::StockKey{static_cast<std::uint8_t>(shown.kind), size}, stock);

  const props::PropsContext context = window::props_context(state_, shown);
  EXPECT_EQ(context.name_font, settings.fonts.name);
  EXPECT_EQ(context.icon_candidates.size(), iconpick::icon_sources(library().tabs).size());
  ASSERT_TRUE(context.current_icon) << "the stock icon at the size it is drawn";
  EXPECT_EQ(context.current_icon->width, size);
  EXPECT_EQ(context.background, model::Background{model::BackgroundImage{"C:\\p.png"}});
  EXPECT_EQ(context.picture, picture) << "shared with the window's cache";
  EXPECT_EQ(context.name_outline, std::nullopt);
  EXPECT_EQ(context.name_line, 1.5f);
  EXPECT_EQ(context.tile_border, 0x111111u);
  EXPECT_EQ(context.hover_border, 0x222222u);
  // The setting is a whole percentage and the dialog takes a fraction: 25 becomes 0.25.
  EXPECT_FLOAT_EQ(context.hover_light, 0.25f);
  EXPECT_EQ(context.border_px, 3);
  EXPECT_EQ(context.hover_border_px, 4);
  EXPECT_EQ(context.tile_gap, 9);
  dialog::CustomColors colors = white();
  colors[0] = 0x010101;
  colors[1] = 0x020202;
  colors[2] = 0x030303;
  EXPECT_EQ(context.custom_colors, colors);

  window::switch_tab(state_, 1);
  const props::PropsContext other = window::props_context(state_, library().tabs[1].items[0]);
  EXPECT_EQ(other.background, settings.background) << "a tab without its own shows the global one";
  // This tile is of kind file, while the one stock icon put into the cache is for an app, so there
  // is none to hand over.
  EXPECT_FALSE(other.current_icon) << "nothing drawn or cached for it";
}

}  // namespace
