// The properties dialog's target field and OK as a user meets them: a typed
// target left with Tab is probed and switches the kind and the name, OK asks
// about a path that is not there, and each warning of OK is read from its
// box with the caret where it then stands.
#include <string>
#include <vector>

#include "app/props/props_ids.h"
#include "tests/app/shell_links.h"
#include "tests/e2e/props_fixture.h"

namespace e2e {
namespace {

using model::ItemKind;

// Each test starts with one tile, a file at row 0, column 0. The tests create their own tiles in
// rows 1 and 2 and use this one as the tile whose target is gone.
class E2ePropsTarget : public PropsDialogTest {
 protected:
  void SetUp() override {
    PropsDialogTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so its result is
    // looked at here before anything is started.
    if (HasFatalFailure()) return;
    std::vector<model::Item> items;
    items.push_back(tile(ItemKind::file, "消えた", "C:\\gone\\old.txt", 0, 0));
    start_with(std::move(items));
  }
};

TEST_F(E2ePropsTarget, ATargetLeftWithTabIsProbedAndGivesTheKindAndTheName) {
  // typed goes into the field as it stands, cleaned is what the field holds after the probe, and
  // kind is the label shown in the list.
  struct Case {
    const char* typed;
    const char* cleaned;
    const char* kind;
    const char* name;
  };
  // In the second row the outer blanks and the quotes go while %SystemRoot% stays unexpanded. The
  // third row shows that .exe is enough for アプリ even when no such file exists.
  const Case cases[] = {
      {"C:\\Windows", "C:\\Windows", "フォルダ", "Windows"},
      {" \"%SystemRoot%\\notepad.exe\" ", "%SystemRoot%\\notepad.exe", "アプリ", "notepad"},
      {"C:\\nothing\\x.exe", "C:\\nothing\\x.exe", "アプリ", "x"},
      {"https://example.com/", "https://example.com/", "URL", "example"},
      {"ごみ箱", "ごみ箱", "特殊フォルダ", "ごみ箱"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every case opens a fresh dialog on the same empty cell and cancels it, so no kind or name
    // carries over from the case before.
    const auto dialog = open_props(1, 1);
    ASSERT_TRUE(dialog);
    dialog->set_text(IDC_TARGET, c.typed);
    dialog->leave(IDC_TARGET);
    // The result of the probe arrives some time after the field is left, so kind and name are
    // polled together; the cleaned target is read once they match.
    EXPECT_TRUE(wait_until([&] {
      return dialog->selected_text(IDC_KIND) == c.kind && dialog->text(IDC_NAME) == c.name;
    })) << dialog->selected_text(IDC_KIND) << " " << dialog->text(IDC_NAME);
    EXPECT_EQ(dialog->text(IDC_TARGET), c.cleaned);
    // Comparing through string_view compares the characters; two const char pointers would be
    // compared by address.
    if (std::string_view(c.kind) == "特殊フォルダ") {
      EXPECT_EQ(dialog->selected_text(IDC_FOLDER), "ごみ箱");
      EXPECT_TRUE(dialog->visible(IDC_FOLDER));
    }
    dialog->click(IDCANCEL);
    ASSERT_TRUE(wait_dialog_closed(*dialog));
  }

  // A kind picked by hand stays, whatever the probe finds.
  const auto dialog = open_props(1, 1);
  ASSERT_TRUE(dialog);
  // Entry 1 is ファイル. Without this choice C:\Windows would switch the kind to フォルダ, as in the first
  // case above.
  dialog->select(IDC_KIND, 1);
  dialog->set_text(IDC_NAME, "手で");
  dialog->set_text(IDC_TARGET, "C:\\Windows");
  dialog->leave(IDC_TARGET);
  // OK follows the leaving of the field with no wait between, so it may be pressed while the probe
  // is still running.
  dialog->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*dialog)) << "the folder exists: no question";
  const auto saved = saved_with_tile(config_, 1, 1);
  ASSERT_TRUE(saved);
  const model::Item* made = item_at(saved->library.tabs[0], 1, 1);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, ItemKind::file);
  EXPECT_EQ(made->name, "手で");
}

TEST_F(E2ePropsTarget, OkAsksAboutAPathThatIsNotThereAndOnlyAboutThat) {
  const auto dialog = open_props(1, 2);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_TARGET, "C:\\nothing\\x.exe");
  dialog->click(IDOK);
  auto question = wait_box();
  ASSERT_TRUE(question);
  // 0xFFFF is the id of the static control that holds a message box's text.
  EXPECT_EQ(question->text(0xFFFF), "C:\\nothing\\x.exe が見つかりません。\nこのまま登録しますか?");
  question->click(IDNO);
  ASSERT_TRUE(wait_dialog_closed(*question));
  EXPECT_TRUE(dialog->open()) << "No keeps the dialog";
  // The focus returns some time after the box has closed, so it is polled.
  EXPECT_TRUE(wait_until([&] { return focused_id(*dialog) == IDC_TARGET; }))
      << "the caret is in the target field: " << focused_id(*dialog);
  EXPECT_TRUE(dialog->enabled(IDOK));

  // The target is unchanged since the No, and the question still has to come again: a refusal is
  // not remembered.
  dialog->click(IDOK);
  question = wait_box();
  ASSERT_TRUE(question) << "asked again";
  question->click(IDYES);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  auto saved = saved_with_tile(config_, 1, 2);
  ASSERT_TRUE(saved);
  // config_ is the state handed to the next saved_with_tile, so it has to include the tile just
  // stored.
  config_ = *saved;
  const model::Item* made = item_at(saved->library.tabs[0], 1, 2);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, ItemKind::app);
  EXPECT_EQ(made->target, "C:\\nothing\\x.exe");
  EXPECT_EQ(made->name, "x");

  // A bare program name found on the search path, OK pressed at once.
  const auto found = open_props(1, 3);
  ASSERT_TRUE(found);
  // The field is not left first, so OK itself has to look the name up and fill in the empty name.
  // The kind stays ファイル although a program is found.
  found->set_text(IDC_TARGET, "notepad");
  found->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*found)) << "no question";
  saved = saved_with_tile(config_, 1, 3);
  ASSERT_TRUE(saved);
  config_ = *saved;
  // Assigning to saved replaced the library that made pointed into, so the tile is looked up
  // again.
  made = item_at(saved->library.tabs[0], 1, 3);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, ItemKind::file);
  EXPECT_EQ(made->name, "notepad");

  // An unchanged target is not probed, even when it is gone.
  const auto kept = open_props(0, 0);
  ASSERT_TRUE(kept);
  kept->set_text(IDC_NAME, "まだ消えた");
  kept->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*kept));
  // A question would also have held the dialog open; this makes sure that none is left on the
  // screen.
  EXPECT_TRUE(message_boxes(program_->id()).empty());
  saved = saved_with_tile(config_, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.tabs[0].items[0].name, "まだ消えた");
}

TEST_F(E2ePropsTarget, EachWarningOfOkIsShownAndTheCaretGoesToItsField) {
  // One dialog serves all the cases, which also shows that a warning leaves it usable for the next
  // try.
  const auto dialog = open_props(2, 0);
  ASSERT_TRUE(dialog);
  struct Case {
    const char* what;
    int kind;
    int field;  // filled with the text; 0 for none
    const char* text;
    int button;
    const char* warning;
    int focus;  // 0: not looked at
  };
  // The kind numbers are positions in the list: 0 アプリ, 4 URL, 5 キー送出, 6 テキスト送出. For a URL the
  // browse button fetches the page, so its warning comes from that button and not from OK.
  const Case cases[] = {
      {"empty program", 0, IDC_TARGET, "  ", IDOK, "ファイル名を入力してください", 0},
      {"blank text", 6, IDC_TEXT, "\r\n  \r\n", IDOK, "テキストを入力してください", IDC_TEXT},
      {"no key", 5, IDC_KEY_TEXT, "", IDOK, "キーを入力してください", IDC_KEY_TEXT},
      {"unknown key", 5, IDC_KEY_TEXT, "a+nokey", IDOK, "知らないキー名です: nokey", IDC_KEY_TEXT},
      {"modifier typed", 5, IDC_KEY_TEXT, "Shift+B", IDOK,
       "修飾キーはチェックで指定してください: Shift", IDC_KEY_TEXT},
      {"no address to fetch", 4, IDC_TARGET, "", IDC_BROWSE,
       "http:// か https:// の URL を入力してください", 0},
      {"an address with a blank inside", 4, IDC_TARGET, "http://a b/", IDC_BROWSE,
       "http:// か https:// の URL を入力してください", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The kind is chosen first, so that the field belongs to the rows on show when it is filled.
    dialog->select(IDC_KIND, c.kind);
    if (c.field) dialog->set_text(c.field, c.text);
    EXPECT_EQ(box_after_click(*dialog, c.button), c.warning);
    EXPECT_TRUE(dialog->open());
    if (c.focus) {
      EXPECT_TRUE(wait_until([&] { return focused_id(*dialog) == c.focus; }))
          << focused_id(*dialog);
    }
  }
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  expect_unsaved();
}

// 参照... picks a file in the open dialog; a shortcut is read into the
// fields on a worker, its icon saved into the files folder.
TEST_F(E2ePropsTarget, ABrowsedShortcutIsReadIntoTheFieldsAndAProgramSwitchesTheKind) {
  // SUCCEEDED also accepts S_FALSE, which is returned when the thread already has such an
  // apartment.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const std::filesystem::path shortcut = temp_folder() / L"メモ帳.lnk";
  // Each property has a value of its own, so a field filled from the wrong one is noticed. %NAME%
  // must come back as written, while %SystemRoot% in the folder comes back expanded.
  ASSERT_TRUE(test::write_link(shortcut, {.target = L"C:\\windows\\notepad.exe",
                                          .arguments = L"/a %NAME%",
                                          .work_dir = L"%SystemRoot%",
                                          .description = L"メモを書く",
                                          .icon_file = L"C:\\windows\\system32\\shell32.dll",
                                          .icon_index = 3}));
  const auto dialog = open_props(1, 0);
  ASSERT_TRUE(dialog);
  // Wine keeps no show command in a shortcut: it reads back as normal.
  dialog->select(IDC_SHOW, 2);
  dialog->click(IDC_BROWSE);
  ASSERT_TRUE(open_in_file_dialog(*dialog, shortcut));
  EXPECT_TRUE(wait_until([&] { return dialog->text(IDC_TARGET) == "C:\\windows\\notepad.exe"; }))
      << dialog->text(IDC_TARGET);
  const std::string icon = to_utf8((data_dir() / L"files" / L"メモ帳.ico").wstring());
  // The icon is taken out of shell32.dll into a file of its own, so index 3 there becomes index 0
  // here. The remaining fields are read once target and icon have both arrived.
  EXPECT_TRUE(wait_until([&] { return dialog->text(IDC_ICON_LABEL) == icon + ",0"; }))
      << dialog->text(IDC_ICON_LABEL);
  EXPECT_EQ(dialog->selected_text(IDC_KIND), "アプリ");
  EXPECT_EQ(dialog->text(IDC_NAME), "メモ帳") << "named after the shortcut";
  EXPECT_EQ(dialog->text(IDC_PARAMS), "/a %NAME%") << "arguments as written";
  EXPECT_EQ(dialog->text(IDC_DIR), "C:\\windows");
  // 最小化 was chosen before browsing, so 通常 can only come from the shortcut.
  EXPECT_EQ(dialog->selected_text(IDC_SHOW), "通常") << "the shortcut's";
  EXPECT_EQ(dialog->text(IDC_TIP), "メモを書く");
  dialog->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*dialog)) << "the target exists: no question";
  const auto saved = saved_with_tile(config_, 1, 0);
  ASSERT_TRUE(saved);
  config_ = *saved;
  const model::Item* made = item_at(saved->library.tabs[0], 1, 0);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->target, "C:\\windows\\notepad.exe");
  EXPECT_EQ(made->icon, (model::IconRef{icon, 0}));
  EXPECT_TRUE(path_exists(data_dir() / L"files" / L"メモ帳.ico"));
  std::filesystem::remove(shortcut);

  // A program picked while ファイル was chosen by hand makes the tile a program.
  const auto program = open_props(1, 1);
  ASSERT_TRUE(program);
  // A kind picked by hand withstands the probe of a typed target, as the first test shows, but
  // gives way to a program picked through the button.
  program->select(IDC_KIND, 1);
  program->click(IDC_BROWSE);
  ASSERT_TRUE(open_in_file_dialog(*program, L"C:\\windows\\notepad.exe"));
  EXPECT_TRUE(wait_until([&] { return program->selected_text(IDC_KIND) == "アプリ"; }));
  EXPECT_EQ(program->text(IDC_TARGET), "C:\\windows\\notepad.exe");
  EXPECT_EQ(program->text(IDC_NAME), "notepad");
  program->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*program));
}

}  // namespace
}  // namespace e2e
