// The tile properties dialog and the one-line prompt as a user works them:
// opened from the tile menu, an empty cell's menu and the tab menu, their
// controls read and filled by id, OK or キャンセル pressed, and what the
// program then saved read from config.json. The preview is read from the
// screen.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/prompt_ids.h"
#include "app/props/props_ids.h"
#include "core/edit_names.h"
#include "core/shell.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"
#include "tests/e2e/props_fixture.h"

namespace e2e {
namespace {

using model::ItemKind;

// The colour chooser's red, green and blue fields and its button that adds a
// custom colour, by the numbers of the system's dialog header (which
// MinGW's lacks).
constexpr int COLOR_RED = 706;
constexpr int COLOR_GREEN = 707;
constexpr int COLOR_BLUE = 708;
constexpr int COLOR_ADD = 712;

// A 4 × 3 grid: a key tile, a program with its own parameters, a shell item
// and a tile with a style of its own in the first row; the rest is free.
model::Config props_config() {
  // Whatever is not set below keeps its first-run value.
  model::Config config = model::first_run_config();
  config.library.cols = 4;
  config.library.rows = 3;
  std::vector<model::Item> items;
  items.push_back(tile(ItemKind::keys, "タスク", "Ctrl+Shift+Esc", 0, 0));
  model::Item program = tile(ItemKind::app, "記録", recorder_path(), 0, 1);
  program.params = "--older";
  program.dir = "C:\\";
  items.push_back(std::move(program));
  items.push_back(
      tile(ItemKind::shell_item, "シェル", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0, 2));
  model::Item styled = tile(ItemKind::url, "", "https://example.invalid/", 0, 3);
  // The size of 13 points, the icon of 90% and the band of 50% match no entry of their lists,
  // which lets the style test tell a stored value from the one displayed.
  styled.style.bg = 0x336699;
  styled.style.size_pt = 13.0f;
  styled.style.icon_pct = 90.0f;
  styled.style.band = model::BandOpacity{50};
  styled.style.show_name = false;
  items.push_back(std::move(styled));
  config.library.tabs = {tab("タブ1", std::move(items)), tab("二")};
  // This colour is looked for in the gap around the previewed tile, so it has to differ clearly
  // from the tile's own 0x336699.
  config.library.tabs[0].background = model::BackgroundColor{0x602040};
  // The style test expects this colour to become the tile's own outline when an own colour is
  // switched on without one being chosen.
  config.settings.name_outline = 0x0000FF;
  return config;
}

// The order is that of the kind list in the dialog. The tests choose kinds by bare position, 0 for
// アプリ up to 7 for Windows の機能, so an entry inserted in the middle shifts all the numbers after it.
const std::vector<std::string> KIND_LABELS = {"アプリ",       "ファイル",      "フォルダ",
                                              "特殊フォルダ", "URL",           "キー送出",
                                              "テキスト送出", "Windows の機能"};

// config_ is the test's picture of what the program last saved. open_props reads it to decide
// which menu entry to expect, and press_ok compares against it and then brings it up to date, so a
// test that saves in another way has to update config_ itself before it goes on.
class E2eProps : public MenuLauncherTest {
 protected:
  void SetUp() override {
    MenuLauncherTest::SetUp();
    if (HasFatalFailure()) return;
    // The configuration is set before the start, the order the picture test repeats when it
    // replaces the background.
    config_ = props_config();
    start_shown();
  }

  // Opens the dialog through the menu of the cell: プロパティ on a tile,
  // 新規登録 on an empty cell.
  std::optional<DialogProbe> open_props(std::uint16_t row, std::uint16_t col) {
    const auto menu = menu_at(cell_point(row, col));
    if (!menu) return std::nullopt;
    // Whether the cell is empty is judged from config_, not from the screen. With a stale config_
    // the entry looked for would not be in the menu that opened.
    const bool empty = !item_at(config_.library.tabs[0], row, col);
    choose_item(*menu, empty ? "新規登録" : "プロパティ(&R)");
    // Both menu entries lead to a dialog with the same title, so one wait serves for both.
    return wait_dialog(program_->id(), L"プロパティ");
  }

  // The warning or question the program shows over its dialog.
  std::optional<DialogProbe> wait_box() { return wait_dialog(program_->id(), PRODUCT_NAME); }

  // OK, the dialog closes, and config.json holds the changed tile of the
  // cell. The custom colours may be saved a moment before the tile.
  std::optional<model::Config> press_ok(const DialogProbe& dialog, std::uint16_t row,
                                        std::uint16_t col) {
    dialog.click(IDOK);
    // A warning or question raised by OK keeps the dialog open and ends here as a failure. This
    // helper is therefore for input that OK accepts at once; where a question is expected, the
    // test clicks OK itself.
    if (!wait_dialog_closed(dialog)) {
      ADD_FAILURE() << "the dialog stayed open";
      return std::nullopt;
    }
    const model::Item* before = item_at(config_.library.tabs[0], row, col);
    // An empty cell gives nullopt, and then any tile that turns up in the cell counts as the
    // change.
    const std::optional<model::Item> old =
        before ? std::optional<model::Item>(*before) : std::nullopt;
    std::optional<model::Config> saved;
    wait_until([&] {
      // A file that cannot be read or parsed yet counts as not saved, and the next round reads it
      // again.
      const auto bytes = read_file(data_file(L"config.json"));
      if (!bytes) return false;
      auto config = model::config_from_json(*bytes);
      if (!config) return false;
      const model::Item* now = item_at(config->library.tabs[0], row, col);
      // For an existing tile the saved one has to differ from the old. An OK that changes nothing
      // would run into the time limit and be reported as not saved.
      if (!now || (old && *now == *old)) return false;
      saved = std::move(*config);
      return true;
    });
    if (saved)
      config_ = *saved;
    else
      ADD_FAILURE() << "the tile was not saved";
    return saved;
  }

  // The assertion returns from this function alone, so a test with more to do afterwards can ask
  // HasFatalFailure whether the dialog really closed.
  void press_cancel(const DialogProbe& dialog) {
    dialog.click(IDCANCEL);
    ASSERT_TRUE(wait_dialog_closed(dialog));
    expect_unsaved();
  }
};

TEST_F(E2eProps, ANewTileFromAnEmptyCellIsFilledAndStoredInThatCell) {
  const auto dialog = open_props(1, 2);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->entries(IDC_KIND), KIND_LABELS);
  EXPECT_EQ(dialog->selected_text(IDC_KIND), "ファイル");
  EXPECT_EQ(dialog->text(IDC_NAME), "");
  EXPECT_EQ(dialog->text(IDC_TARGET), "");
  EXPECT_EQ(dialog->text(IDC_ICON_LABEL), "自動");
  // The dialog belongs to another process, where GetFocus of the test's own thread would not see
  // its focus. The thread of the window is asked instead, and cbSize has to be set or the call
  // fails.
  GUITHREADINFO focus{};
  focus.cbSize = sizeof focus;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog->hwnd(), nullptr), &focus));
  EXPECT_EQ(focus.hwndFocus, dialog->item(IDC_NAME)) << "the caret is in the name field";
  EXPECT_EQ(dialog->entries(IDC_SHOW), (std::vector<std::string>{"通常", "最大化", "最小化"}));
  EXPECT_EQ(dialog->selected_text(IDC_FOLDER_VIEW), "ファイルとフォルダ");
  // The nine position buttons have consecutive ids, row by row from the top left: 7 is 2 * 3 + 1,
  // the third row and the middle column. The first id is the top left one.
  EXPECT_TRUE(dialog->checked(IDC_POSITION_FIRST + 7)) << "bottom centre";

  // The blank line in the middle is dropped and the line ends are stored as a single \n, giving
  // メモ\n二行目.
  dialog->set_text(IDC_NAME, "メモ\r\n\r\n二行目");
  // Target, parameters and folder are all typed with blanks around them. Target and folder are
  // stored trimmed, while the parameters keep theirs.
  dialog->set_text(IDC_TARGET, "  C:\\docs\\memo.txt ");
  dialog->set_text(IDC_PARAMS, " -x ");
  dialog->set_text(IDC_DIR, " C:\\docs ");
  dialog->select(IDC_SHOW, 1);
  dialog->set_text(IDC_TIP, "ヒント");
  dialog->click(IDC_KEEP_OPEN);
  // The box is seen checked before OK is pressed, so OK cannot overtake the click.
  ASSERT_TRUE(wait_until([&] { return dialog->checked(IDC_KEEP_OPEN); }));
  // The file does not exist and OK asks about it, so press_ok, which expects the dialog to close
  // at once, does not fit here.
  dialog->click(IDOK);
  const auto question = wait_box();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text(0xFFFF), "C:\\docs\\memo.txt が見つかりません。\nこのまま登録しますか?");
  question->click(IDYES);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  const auto saved = saved_with_tile(config_, 1, 2);
  ASSERT_TRUE(saved);
  const model::Item* made = item_at(saved->library.tabs[0], 1, 2);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "メモ\n二行目");
  EXPECT_EQ(made->kind, ItemKind::file);
  EXPECT_EQ(made->target, "C:\\docs\\memo.txt");
  EXPECT_EQ(made->params, " -x ") << "parameters as typed";
  EXPECT_EQ(made->dir, "C:\\docs");
  EXPECT_EQ(made->show, model::Show::maximized);
  EXPECT_EQ(made->tip, "ヒント");
  EXPECT_TRUE(made->keep_open);
  EXPECT_FALSE(made->icon);
  // The style controls show values, such as the bottom centre position, but as long as they are
  // untouched none of them is stored in the tile.
  EXPECT_TRUE(model::style_is_empty(made->style));
}

// Each kind is chosen in a new tile, its own rows filled and OK pressed with
// an empty name: the tile holds what those rows hold, and the name a tile of
// its kind gets.
TEST_F(E2eProps, EveryKindStoresTheFieldsItShows) {
  // kind is the position chosen in the list and stored_kind the value expected in the file; the
  // two are numbered independently. fill works on the open dialog after the kind has been chosen.
  struct Case {
    const char* what;
    int kind;
    std::function<void(const DialogProbe&)> fill;
    ItemKind stored_kind;
    std::string target;
    std::string name;
  };
  // One of the fill functions captures this string by reference, so it has to outlive the cases.
  // It is also a target that OK accepts without a question.
  const std::string recorder = recorder_path();
  const Case cases[] = {
      {"function", 7, [](const DialogProbe& d) { d.select(IDC_FUNCTION, 3); }, ItemKind::system,
       "sleep", "スリープ"},
      {"special folder", 3, [](const DialogProbe& d) { d.select(IDC_FOLDER, 4); },
       ItemKind::special_folder, std::string(shell::special_folder_key(4)), "ごみ箱"},
      {"web page", 4,
       [](const DialogProbe& d) {
         d.set_text(IDC_TARGET, "https://example.invalid/page");
         // This case types a name, which has to be kept; the others leave the field empty and get
         // a name made for them.
         d.set_text(IDC_NAME, "例");
       },
       ItemKind::url, "https://example.invalid/page", "例"},
      {"program run as administrator", 0,
       [&](const DialogProbe& d) {
         d.set_text(IDC_TARGET, recorder);
         d.click(IDC_RUN_AS_ADMIN);
         // A failed assertion leaves the lambda and not the test, which then goes on to press OK.
         ASSERT_TRUE(wait_until([&] { return d.checked(IDC_RUN_AS_ADMIN); }));
       },
       ItemKind::app, recorder, edit::item_from_path(recorder, false).name},
      {"text", 6,
       [](const DialogProbe& d) {
         // The field takes \r\n between lines and the tile stores \n, so the expected name is also
         // made from the \n form.
         d.set_text(IDC_TEXT, "一行目\r\n二行目");
         d.click(IDC_ENTER_AT_END);
         ASSERT_TRUE(wait_until([&] { return d.checked(IDC_ENTER_AT_END); }));
       },
       ItemKind::text, "一行目\n二行目", edit::default_name(ItemKind::text, "一行目\n二行目")},
      {"keys", 5,
       [](const DialogProbe& d) {
         d.click(IDC_KEY_ALT);
         ASSERT_TRUE(wait_until([&] { return d.checked(IDC_KEY_ALT); }));
         // The modifier comes from its box and the key from the field. f4 is brought to the
         // spelling F4, and the same Alt+F4 serves as preview, target and name.
         d.set_text(IDC_KEY_TEXT, "f4");
         EXPECT_EQ(d.text(IDC_KEY_PREVIEW), "Alt+F4");
       },
       ItemKind::keys, "Alt+F4", "Alt+F4"},
  };
  // Cells are counted row by row, four to a row. The first row is taken, so the six cases use
  // cells 4 to 9: cell 4 is row 1, column 0, and cell 9 is row 2, column 1. The grid ends at cell
  // 11, which leaves room for two more cases.
  std::uint16_t cell = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto row = static_cast<std::uint16_t>(cell / 4);
    const auto col = static_cast<std::uint16_t>(cell % 4);
    ++cell;
    const auto dialog = open_props(row, col);
    ASSERT_TRUE(dialog);
    dialog->select(IDC_KIND, c.kind);
    c.fill(*dialog);
    // press_ok also updates config_, so the next open_props works from a library that holds the
    // tiles made so far.
    const auto saved = press_ok(*dialog, row, col);
    ASSERT_TRUE(saved);
    const model::Item* made = item_at(saved->library.tabs[0], row, col);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, c.stored_kind);
    EXPECT_EQ(made->target, c.target);
    EXPECT_EQ(made->name, c.name);
    // Each flag is set by one case alone and must be false in all the others.
    EXPECT_EQ(made->run_as_admin, c.stored_kind == ItemKind::app);
    EXPECT_EQ(made->text_send.enter_at_end, c.stored_kind == ItemKind::text);
  }
}

TEST_F(E2eProps, EveryKindShowsItsRowsAndKeepsWhatOtherKindsHold) {
  const auto dialog = open_props(0, 1);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->selected_text(IDC_KIND), "アプリ");
  EXPECT_EQ(dialog->text(IDC_PARAMS), "--older");

  const std::vector<int> path_rows = {IDC_TARGET_LABEL, IDC_TARGET,     IDC_BROWSE, IDC_PARAMS,
                                      IDC_DIR,          IDC_BROWSE_DIR, IDC_SHOW};
  const std::vector<int> folder_view = {IDC_FOLDER_VIEW_LABEL, IDC_FOLDER_VIEW};
  const std::vector<int> key_rows = {IDC_KEY_LABEL, IDC_KEY_TEXT, IDC_KEY_ADD,
                                     IDC_KEY_CTRL,  IDC_KEY_WIN,  IDC_KEY_PREVIEW};
  const std::vector<int> text_rows = {IDC_TEXT_LABEL, IDC_TEXT, IDC_ENTER_AT_END};
  const std::vector<int> function_row = {IDC_FUNCTION_LABEL, IDC_FUNCTION};
  const std::vector<int> folder_row = {IDC_FOLDER_LABEL, IDC_FOLDER};
  const std::vector<int> admin = {IDC_RUN_AS_ADMIN};
  // The groups are handled by address. A new group has to be added here as well, or nothing checks
  // that the other kinds hide it.
  const std::vector<const std::vector<int>*> all = {
      &path_rows, &folder_view, &key_rows, &text_rows, &function_row, &folder_row, &admin};
  struct Case {
    int kind;
    std::vector<const std::vector<int>*> shown;
    const char* browse;
  };
  // The dialog opens on kind 0, so the round begins with another kind to force a change. Kind 0
  // comes up twice, the second time after all the other kinds have been shown.
  const Case cases[] = {
      {5, {&key_rows}, nullptr},
      {0, {&path_rows, &admin}, "参照..."},
      {1, {&path_rows, &folder_view}, "参照..."},
      {2, {&path_rows, &folder_view}, "参照..."},
      {3, {&folder_row}, nullptr},
      {4, {&path_rows, &folder_view}, "取得"},
      {6, {&text_rows}, nullptr},
      {7, {&function_row}, nullptr},
      {0, {&path_rows, &admin}, "参照..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KIND_LABELS[static_cast<std::size_t>(c.kind)]);
    dialog->select(IDC_KIND, c.kind);
    for (const std::vector<int>* group : all) {
      // This looks for the address of the group, not for equal contents, so both lists have to
      // point to the same vectors.
      const bool shown = std::find(c.shown.begin(), c.shown.end(), group) != c.shown.end();
      // Controls outside the listed groups are checked as well and must be hidden, so a row left
      // over from the previous kind is noticed.
      for (int id : *group) EXPECT_EQ(dialog->visible(id), shown) << id;
    }
    EXPECT_TRUE(dialog->visible(IDC_KEEP_OPEN));
    EXPECT_TRUE(dialog->visible(IDC_TIP));
    // ファイル and URL show the folder view too, but greyed out; フォルダ alone can change it.
    EXPECT_EQ(dialog->enabled(IDC_FOLDER_VIEW), c.kind == 2);
    // Kinds that hide the button have no label to compare.
    if (c.browse) {
      EXPECT_EQ(dialog->text(IDC_BROWSE), c.browse);
    }
  }
  EXPECT_EQ(dialog->text(IDC_TARGET), recorder_path()) << "switching kinds keeps the fields";
  EXPECT_EQ(dialog->text(IDC_PARAMS), "--older");

  dialog->select(IDC_KIND, 5);
  dialog->click(IDC_KEY_CTRL);
  ASSERT_TRUE(wait_until([&] { return dialog->checked(IDC_KEY_CTRL); }));
  // Ctrl and B are filled in and then thrown away, so that reopening the tile can show whether
  // anything of a cancelled edit remains.
  dialog->set_text(IDC_KEY_TEXT, "B");
  press_cancel(*dialog);
  if (HasFatalFailure()) return;

  // Changed into a key tile, it keeps the program's fields it no longer shows.
  const auto again = open_props(0, 1);
  ASSERT_TRUE(again);
  again->select(IDC_KIND, 5);
  // A modifier typed as text is refused, and the preview shows the warning in place of the key
  // combination.
  again->set_text(IDC_KEY_TEXT, "Shift+B");
  EXPECT_EQ(again->text(IDC_KEY_PREVIEW), "修飾キーはチェックで指定してください: Shift");
  again->set_text(IDC_KEY_TEXT, "B");
  EXPECT_EQ(again->text(IDC_KEY_PREVIEW), "B");
  const auto saved = press_ok(*again, 0, 1);
  ASSERT_TRUE(saved);
  const model::Item* changed = item_at(saved->library.tabs[0], 0, 1);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->kind, ItemKind::keys);
  // The target is B without Ctrl: the box ticked in the cancelled dialog has left no trace.
  EXPECT_EQ(changed->target, "B");
  // The tile already had a name, so the key combination does not replace it as it would an empty
  // one.
  EXPECT_EQ(changed->name, "記録");
  EXPECT_EQ(changed->params, "--older");
  EXPECT_EQ(changed->dir, "C:\\");
}

// The stored string Ctrl+Shift+Esc is taken apart on opening: the modifiers go to their boxes and
// Esc stays in the field. OK puts the parts together again.
TEST_F(E2eProps, AKeyTileOpensInItsRowsAndOkRefusesWhatTheCheckShowsWrong) {
  const auto dialog = open_props(0, 0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->selected_text(IDC_KIND), "キー送出");
  EXPECT_TRUE(dialog->checked(IDC_KEY_CTRL));
  EXPECT_FALSE(dialog->checked(IDC_KEY_ALT));
  EXPECT_TRUE(dialog->checked(IDC_KEY_SHIFT));
  EXPECT_FALSE(dialog->checked(IDC_KEY_WIN));
  EXPECT_EQ(dialog->text(IDC_KEY_TEXT), "Esc");
  EXPECT_EQ(dialog->text(IDC_KEY_PREVIEW), "Ctrl+Shift+Esc");
  EXPECT_EQ(dialog->text(IDC_TARGET), "") << "a key tile's target is not a path";

  // The key a is known, so the message names just the part after the plus sign.
  dialog->set_text(IDC_KEY_TEXT, "a+nokey");
  EXPECT_EQ(dialog->text(IDC_KEY_PREVIEW), "知らないキー名です: nokey");
  dialog->click(IDOK);
  const auto box = wait_box();
  ASSERT_TRUE(box);
  EXPECT_NE(box->text(0xFFFF).find("知らないキー名です: nokey"), std::string::npos);
  close_message_box(box->hwnd());
  // A message box disables its owner while it is up, so the dialog can be worked on again once the
  // box is gone.
  ASSERT_TRUE(wait_dialog_closed(*box));
  EXPECT_TRUE(dialog->open()) << "a refused OK keeps the dialog";

  // Ctrl was ticked when the tile was opened, so this click takes it away and leaves Shift.
  dialog->click(IDC_KEY_CTRL);
  ASSERT_TRUE(wait_until([&] { return !dialog->checked(IDC_KEY_CTRL); }));
  // Case and the blanks around the plus sign do not matter, and the keys keep the order typed: f5
  // + a with Shift ticked becomes Shift+F5+A.
  dialog->set_text(IDC_KEY_TEXT, "f5 + a");
  EXPECT_EQ(dialog->text(IDC_KEY_PREVIEW), "Shift+F5+A");
  const auto saved = press_ok(*dialog, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.tabs[0].items[0].target, "Shift+F5+A");
  EXPECT_EQ(saved->library.tabs[0].items[0].name, "タスク");
}

// What OK cannot store is told and the dialog stays for the user to mend it.
TEST_F(E2eProps, OkRefusesAnEmptyTargetOrTextAndKeepsTheDialog) {
  const auto dialog = open_props(2, 3);
  ASSERT_TRUE(dialog);
  // Blanks, line breaks and the full-width space U+3000 all count as empty. A URL without an
  // address gets the same warning as a file without a name.
  const struct {
    int kind;
    const char* blank;
    int field;
    const char* warning;
  } cases[] = {
      {1, "   ", IDC_TARGET, "ファイル名を入力してください"},
      {4, "", IDC_TARGET, "ファイル名を入力してください"},
      {6, " \r\n\u3000", IDC_TEXT, "テキストを入力してください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    dialog->select(IDC_KIND, c.kind);
    dialog->set_text(c.field, c.blank);
    dialog->click(IDOK);
    const auto box = wait_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(0xFFFF), c.warning);
    close_message_box(box->hwnd());
    ASSERT_TRUE(wait_dialog_closed(*box));
    EXPECT_TRUE(dialog->open());
  }
  press_cancel(*dialog);
}

// A shell item cannot be made or changed in this dialog. Its kind list holds one entry that is not
// among the ordinary kinds, and list, target and browse button are greyed out, which leaves fields
// such as the name to edit.
TEST_F(E2eProps, AShellItemKeepsItsKindAndItsTarget) {
  const auto dialog = open_props(0, 2);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->entries(IDC_KIND), (std::vector<std::string>{"シェルアイテム"}));
  EXPECT_FALSE(dialog->enabled(IDC_KIND));
  EXPECT_FALSE(dialog->enabled(IDC_TARGET));
  EXPECT_EQ(dialog->text(IDC_TARGET), "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
  EXPECT_EQ(dialog->text(IDC_BROWSE), "参照...");
  EXPECT_FALSE(dialog->enabled(IDC_BROWSE));
  EXPECT_TRUE(dialog->visible(IDC_FOLDER_VIEW));
  EXPECT_FALSE(dialog->enabled(IDC_FOLDER_VIEW));
  // The new name is also what press_ok recognises the saved tile by, as it waits for one that
  // differs from the old.
  dialog->set_text(IDC_NAME, "PC");
  const auto saved = press_ok(*dialog, 0, 2);
  ASSERT_TRUE(saved);
  const model::Item& kept = saved->library.tabs[0].items[2];
  EXPECT_EQ(kept.kind, ItemKind::shell_item);
  EXPECT_EQ(kept.target, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
  EXPECT_EQ(kept.name, "PC");
}

// Stored values that match no entry are shown at the nearest one and kept
// until their own control changes; every "follow the global setting" entry
// and the outline's global colour.
TEST_F(E2eProps, StyleControlsShowTheStoredStyleAndStoreWhatIsChosen) {
  const auto dialog = open_props(0, 3);
  ASSERT_TRUE(dialog);
  // The stored 13 points, 90% and 50% are shown as 12, 100% and 60%. The band of 50% lies halfway
  // between 40% and 60% and goes to the higher one.
  EXPECT_EQ(dialog->selected_text(IDC_FONT_SIZE), "12");
  EXPECT_EQ(dialog->selected_text(IDC_ICON_SIZE), "100%");
  EXPECT_EQ(dialog->selected_text(IDC_BAND), "60%");
  EXPECT_EQ(dialog->selected_text(IDC_SHOW_NAME), "表示しない");
  EXPECT_EQ(dialog->selected_text(IDC_SHOW_ICON), "全体の設定に従う");
  EXPECT_EQ(dialog->selected_text(IDC_LINE), "標準");
  EXPECT_EQ(dialog->selected_text(IDC_OUTLINE_MODE), "全体の設定に従う");
  EXPECT_FALSE(dialog->enabled(IDC_OUTLINE_CHOOSE));
  EXPECT_EQ(dialog->text(IDC_FONT_LABEL), "標準");
  EXPECT_EQ(dialog->entries(IDC_BAND), (std::vector<std::string>{"全体の設定に従う", "なし", "100%",
                                                                 "80%", "60%", "40%", "20%"}));

  // Entry 2 gives the tile an outline colour of its own. No colour is chosen here, so the global
  // 0x0000FF is taken over.
  dialog->select(IDC_OUTLINE_MODE, 2);
  EXPECT_TRUE(dialog->enabled(IDC_OUTLINE_CHOOSE));
  dialog->select(IDC_ICON_SIZE, 1);
  // In the show lists entry 0 follows the global setting, 1 shows and 2 hides. Choosing 1 is
  // stored as true and 2 as false, while the untouched background list stays unset.
  dialog->select(IDC_SHOW_ICON, 1);
  dialog->select(IDC_SHOW_BORDER, 2);
  // Entry 1 is なし. It is stored as BandNone, which differs from an unset band: the tile has no
  // band whatever the global setting says.
  dialog->select(IDC_BAND, 1);
  dialog->select(IDC_LINE, 10);
  dialog->click(IDC_POSITION_FIRST);
  ASSERT_TRUE(wait_until([&] { return dialog->checked(IDC_POSITION_FIRST); }));
  dialog->click(IDC_BG_CLEAR);
  const auto saved = press_ok(*dialog, 0, 3);
  ASSERT_TRUE(saved);
  const model::TileStyle& style = saved->library.tabs[0].items[3].style;
  // The list showed 12 all along. Writing back the displayed entry instead of the stored value
  // would change the size on every OK.
  EXPECT_EQ(style.size_pt, 13.0f) << "untouched, so as stored";
  // The stored 90% is gone: choosing the default empties the value and does not store a number.
  EXPECT_EQ(style.icon_pct, std::nullopt) << "62.5% is the default";
  EXPECT_EQ(style.outline, (model::Outline{model::OutlineColor{0x0000FF}})) << "the global colour";
  EXPECT_EQ(style.show_name, false);
  EXPECT_EQ(style.show_icon, true);
  EXPECT_EQ(style.show_border, false);
  EXPECT_EQ(style.show_bg, std::nullopt);
  EXPECT_EQ(style.band, (model::Band{model::BandNone{}}));
  EXPECT_EQ(style.line, 2.0f);
  EXPECT_EQ(style.valign, model::VAlign::top);
  EXPECT_EQ(style.halign, model::HAlign::left);
  EXPECT_EQ(style.bg, std::nullopt);
}

// The preview is the window's tile painter on the tab's background: the
// tile's own colour inside, the tab's colour in the gap around it, and the
// default colour once the own one is taken away.
TEST_F(E2eProps, ThePreviewPaintsTheTileWithItsOwnStyle) {
  const auto dialog = open_props(0, 3);
  ASSERT_TRUE(dialog);
  const RECT r = dialog->screen_rect(IDC_PREVIEW);
  // The previewed cell is a square in the top left corner of the control, as long as the shorter
  // side. With a side of 100 the points below are (12, 40) inside the tile and (1, 50) in the gap
  // at its left.
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  const POINT inside{r.left + side * 12 / 100, r.top + side * 40 / 100};
  const POINT gap{r.left + 1, r.top + side / 2};
  // The result is kept instead of checked at once, so that the screenshot is taken whether or not
  // the colours appeared.
  const bool painted = wait_until([&] {
    return near_colour(screen_pixel(inside.x, inside.y), 0x336699) &&
           near_colour(screen_pixel(gap.x, gap.y), 0x602040);
  });
  screenshot("props-preview");
  EXPECT_TRUE(painted) << std::hex << screen_pixel(inside.x, inside.y).value_or(0) << " "
                       << screen_pixel(gap.x, gap.y).value_or(0);

  dialog->click(IDC_BG_CLEAR);
  // Clearing the colour has to repaint the preview while the dialog is open, without OK.
  EXPECT_TRUE(wait_until([&] { return near_colour(screen_pixel(inside.x, inside.y), 0x1E1E1E); }))
      << std::hex << screen_pixel(inside.x, inside.y).value_or(0);
  press_cancel(*dialog);
}

// Under a tab with a picture, the preview's cell is covered by the picture
// the window has loaded.
TEST_F(E2eProps, ThePreviewShowsTheTabsPicture) {
  constexpr model::Color PICTURE = 0x2080E0;
  const std::filesystem::path picture = temp_folder() / L"vorlapan-props-test.bmp";
  // The picture has one colour throughout, so it does not matter which part of it falls on the
  // pixel looked at.
  ASSERT_TRUE(write_file(picture, solid_bmp(40, 30, PICTURE)));
  config_.library.tabs[0].background =
      model::BackgroundImage{to_utf8(picture.wstring()), model::Fit::tile, 100};
  // SetUp has already started the program with the plain colour, so it is started again with the
  // changed configuration.
  start_shown();
  const POINT free_cell = cell_point(2, 2);
  // The preview uses the picture the window has loaded. Waiting for it in a free cell first keeps
  // a slow load apart from a wrong preview.
  ASSERT_TRUE(wait_until([&] {
    return near_colour(screen_pixel(free_cell.x, free_cell.y), PICTURE);
  })) << "the window shows the picture";
  const auto dialog = open_props(0, 3);
  ASSERT_TRUE(dialog);
  const RECT r = dialog->screen_rect(IDC_PREVIEW);
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  EXPECT_TRUE(wait_until([&] {
    return near_colour(screen_pixel(r.left + 1, r.top + side / 2), PICTURE) &&
           near_colour(screen_pixel(r.left + side * 12 / 100, r.top + side * 40 / 100), 0x336699);
  })) << std::hex
      << screen_pixel(r.left + 1, r.top + side / 2).value_or(0);
  // The window keeps its own copy of the picture and saves that path: no
  // look at config.json here.
  dialog->click(IDCANCEL);
  EXPECT_TRUE(wait_dialog_closed(*dialog));
  std::filesystem::remove(picture);
}

// The colour chooser opened from the style group: a colour chosen becomes
// the tile's, and a custom colour added there stays in the configuration
// even when that chooser was cancelled, but not when the properties dialog
// itself is.
TEST_F(E2eProps, ChosenColoursAndCustomColoursComeBackWithTheTile) {
  // Sets the chooser's colour through its red, green and blue fields.
  const auto mix = [](const DialogProbe& chooser, std::uint32_t rgb) {
    // The colour is split into its bytes, red first, and typed in decimal: 0x123456 becomes 18, 52
    // and 86.
    chooser.set_text(COLOR_RED, std::to_string((rgb >> 16) & 0xFF));
    chooser.set_text(COLOR_GREEN, std::to_string((rgb >> 8) & 0xFF));
    chooser.set_text(COLOR_BLUE, std::to_string(rgb & 0xFF));
  };
  const auto chooser_of = [this](const DialogProbe& dialog, int button) {
    dialog.click(button);
    // The properties dialog is still open beneath the chooser, so its title is excluded from the
    // search.
    return wait_other_dialog(program_->id(), {L"プロパティ"});
  };
  // The cancelled round comes first and must leave the cell empty; the second round then opens a
  // new tile in the same cell.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "OK" : "キャンセル");
    const auto dialog = open_props(1, 0);
    ASSERT_TRUE(dialog);
    auto chooser = chooser_of(*dialog, IDC_BG_CHOOSE);
    ASSERT_TRUE(chooser);
    mix(*chooser, 0x123456);
    chooser->click(IDOK);
    ASSERT_TRUE(wait_dialog_closed(*chooser));

    chooser = chooser_of(*dialog, IDC_FG_CHOOSE);
    ASSERT_TRUE(chooser);
    mix(*chooser, 0xA0B0C0);
    chooser->click(COLOR_ADD);
    // Nothing in the chooser is read back to tell that the colour was added, so it gets a fixed
    // time before キャンセル is pressed.
    pump_for(200ms);
    chooser->click(IDCANCEL);
    ASSERT_TRUE(wait_dialog_closed(*chooser));
    if (!keep) {
      press_cancel(*dialog);
      continue;
    }
    dialog->set_text(IDC_TARGET, "C:\\windows\\win.ini");  // there: OK asks nothing
    const auto saved = press_ok(*dialog, 1, 0);
    ASSERT_TRUE(saved);
    const model::Item* made = item_at(saved->library.tabs[0], 1, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->style.bg, 0x123456u);
    EXPECT_EQ(made->style.fg, std::nullopt) << "that chooser was cancelled";
    const std::vector<model::Color>& custom = saved->settings.custom_colors;
    // The system's colour chooser works with 16 custom colours, and all of them are stored, not
    // just the one added.
    EXPECT_EQ(custom.size(), 16u);
    // The slot the chooser puts a new colour in is left open, so the whole list is searched.
    EXPECT_NE(std::find(custom.begin(), custom.end(), 0xA0B0C0u), custom.end())
        << "the custom colour added in the cancelled chooser";
  }
}

// The font chooser without sizes: the face chosen there becomes the tile's
// own, its size stays the global one's, and 標準 takes it away again.
TEST_F(E2eProps, AFaceChosenForTheTileIsStoredWithoutASize) {
  constexpr int FACE_LIST = 1136;  // the chooser's face list, as the system numbers it
  const auto dialog = open_props(0, 1);
  ASSERT_TRUE(dialog);
  dialog->click(IDC_FONT_CHOOSE);
  const auto chooser = wait_other_dialog(program_->id(), {L"プロパティ"});
  ASSERT_TRUE(chooser);
  const std::vector<std::string> faces = chooser->entries(FACE_LIST);
  // The test needs some installed face whose name begins with IPA, and takes the first. The
  // assertion below ends it before the iterator is used if there is none.
  const auto ipa = std::find_if(faces.begin(), faces.end(),
                                [](const std::string& f) { return f.starts_with("IPA"); });
  ASSERT_NE(ipa, faces.end()) << faces.size() << " faces";
  chooser->select(FACE_LIST, static_cast<int>(ipa - faces.begin()));
  chooser->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*chooser));
  ASSERT_TRUE(wait_until([&] { return dialog->text(IDC_FONT_LABEL) != "標準"; }));
  // The label may go on after the name of the face, so just its beginning is compared.
  EXPECT_EQ(dialog->text(IDC_FONT_LABEL).substr(0, ipa->size()), *ipa);
  const auto saved = press_ok(*dialog, 0, 1);
  ASSERT_TRUE(saved);
  const model::TileStyle& style = saved->library.tabs[0].items[1].style;
  // This has to be a fatal check, as the next line reads through the optional.
  ASSERT_TRUE(style.font);
  EXPECT_EQ(style.font->face, *ipa);
  EXPECT_EQ(style.size_pt, std::nullopt) << "the chooser's size is not the tile's";

  const auto again = open_props(0, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text(IDC_FONT_LABEL).substr(0, ipa->size()), *ipa);
  // config_ now holds the tile with its own face, so press_ok recognises the saved reset by the
  // face being gone.
  again->click(IDC_FONT_RESET);
  ASSERT_TRUE(wait_until([&] { return again->text(IDC_FONT_LABEL) == "標準"; }));
  const auto reset = press_ok(*again, 0, 1);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->library.tabs[0].items[1].style.font, std::nullopt);
}

TEST_F(E2eProps, ThePromptNamesANewTabAndRenamesOne) {
  auto menu = menu_at(tab_point(0));
  ASSERT_TRUE(menu);
  choose_item(*menu, "タブを追加");
  auto prompt = wait_dialog(program_->id(), L"タブの追加");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->text(IDC_PROMPT_LABEL), "タブ名");
  EXPECT_EQ(prompt->text(IDC_PROMPT_TEXT), "新しいタブ");
  // EM_GETSEL packs the start of the selection into the low word and its end into the high word.
  // The proposal has five characters, so the range 0 to 5 covers all of it.
  const DWORD selected =
      static_cast<DWORD>(SendMessageW(prompt->item(IDC_PROMPT_TEXT), EM_GETSEL, 0, 0));
  EXPECT_EQ(LOWORD(selected), 0);
  EXPECT_EQ(HIWORD(selected), 5) << "the proposal is selected, so typing replaces it";
  // Ordinary and full-width blanks are cut off at both ends, while the one inside the name stays.
  prompt->set_text(IDC_PROMPT_TEXT, "\u3000 新規 タブ \u3000");
  prompt->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*prompt));
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.tabs.size(), 3u);
  // The new tab goes right after the one whose menu was used: タブ1 keeps index 0 and 二 moves on to
  // index 2.
  EXPECT_EQ(saved->library.tabs[1].name, "新規 タブ");
  config_ = *saved;

  // Cancelling and confirming a blank name have the same outcome: the prompt closes and nothing is
  // saved. Unlike the empty target in the properties dialog, a blank name brings no warning that
  // holds the prompt open.
  for (const bool blank : {false, true}) {
    SCOPED_TRACE(blank ? "blank OK" : "キャンセル");
    menu = menu_at(tab_point(0));
    ASSERT_TRUE(menu);
    choose_item(*menu, "名前の変更");
    prompt = wait_dialog(program_->id(), L"タブ名の変更");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text(IDC_PROMPT_TEXT), "タブ1");
    if (blank) prompt->set_text(IDC_PROMPT_TEXT, " \u3000 ");
    prompt->click(blank ? IDOK : IDCANCEL);
    ASSERT_TRUE(wait_dialog_closed(*prompt));
    expect_unsaved();
  }
}

}  // namespace
}  // namespace e2e
