#include "core/props_target.h"

#include <gtest/gtest.h>

#include <string>

#include "core/shell.h"

namespace {

using model::ItemKind;
using props::CommitKeep;
using props::CommitProbe;
using props::CommitSelectFolder;
using props::CommitSelectUrl;
using props::Probe;

model::Item opened_as(ItemKind kind, std::string target = {}) {
  model::Item item;
  item.kind = kind;
  item.target = std::move(target);
  return item;
}

std::string times(std::string_view s, int n) {
  std::string repeated;
  for (int i = 0; i < n; ++i) repeated += s;
  return repeated;
}

// Kind-list positions.
constexpr int APP = 0, FILE_ = 1, FOLDER = 2, SPECIAL = 3, URL = 4, KEYS = 5, TEXT = 6;

TEST(PropsTargetCommit, LeavingTheFieldCleansTheTextAndSwitchesOrProbesAsTheTextSays) {
  const std::uint8_t recycle_bin = shell::special_folder_from_name("ごみ箱");
  struct Case {
    const char* what;
    model::Item opened;
    int selection;
    bool kind_chosen;
    const char* typed;
    std::optional<props::TargetCommit> commit;
  };
  const Case cases[] = {
      {"a quoted path is probed without its quotes", opened_as(ItemKind::file), FILE_, false,
       "  \"C:\\Windows\"  ", props::TargetCommit{"C:\\Windows", CommitProbe{"C:\\Windows"}}},
      {"a URL selects URL", opened_as(ItemKind::file), FILE_, false, " https://example.com/ ",
       props::TargetCommit{"https://example.com/", CommitSelectUrl{}}},
      {"a special folder's name selects it", opened_as(ItemKind::file), FILE_, false, "ごみ箱",
       props::TargetCommit{"ごみ箱", CommitSelectFolder{recycle_bin}}},
      {"a kind picked by hand stays for a URL", opened_as(ItemKind::file), FILE_, true,
       "https://example.com/", props::TargetCommit{"https://example.com/", CommitKeep{}}},
      {"a kind picked by hand stays for a folder name", opened_as(ItemKind::file), FILE_, true,
       "ごみ箱", props::TargetCommit{"ごみ箱", CommitKeep{}}},
      {"a hand-picked kind still probes a path", opened_as(ItemKind::file), FILE_, true,
       "C:\\x.txt", props::TargetCommit{"C:\\x.txt", CommitProbe{"C:\\x.txt"}}},
      {"the stored target is not probed again", opened_as(ItemKind::app, "C:\\a.exe"), APP, false,
       "C:\\a.exe", props::TargetCommit{"C:\\a.exe", CommitKeep{}}},
      {"the stored URL does not select URL again", opened_as(ItemKind::url, "http://a/"), URL,
       false, "http://a/", props::TargetCommit{"http://a/", CommitKeep{}}},
      {"a key tile's target counts as empty", opened_as(ItemKind::keys, "C:\\a.exe"), APP, false,
       "C:\\a.exe", props::TargetCommit{"C:\\a.exe", CommitProbe{"C:\\a.exe"}}},
      {"a shell path is not probed", opened_as(ItemKind::file), FILE_, false, "::{20D04FE0}",
       props::TargetCommit{"::{20D04FE0}", CommitKeep{}}},
      {"a scheme is not probed", opened_as(ItemKind::file), FILE_, false, "mailto:a@b",
       props::TargetCommit{"mailto:a@b", CommitKeep{}}},
      {"an empty field is not probed", opened_as(ItemKind::file), FILE_, false, " \"\" ",
       props::TargetCommit{"", CommitKeep{}}},
      {"a URL tile whose text lost its scheme is probed", opened_as(ItemKind::url, "http://a/"),
       URL, false, "example.com", props::TargetCommit{"example.com", CommitProbe{"example.com"}}},
      {"a fixed kind's field does not count", opened_as(ItemKind::shell_item, "::{x}"), URL,
       false, "C:\\y", std::nullopt},
      {"a kind without a target field", opened_as(ItemKind::file), KEYS, false, "C:\\y",
       std::nullopt},
      {"nothing selected counts as the first entry", opened_as(ItemKind::file), -1, false,
       "C:\\y", props::TargetCommit{"C:\\y", CommitProbe{"C:\\y"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(props::commit_target(c.opened, c.selection, c.kind_chosen, c.typed), c.commit)
        << c.what;
}

TEST(PropsTargetCommit, OkWaitsForTheProbeOnlyForAChangedPlainPathOfAProgramFileOrFolder) {
  struct Case {
    const char* what;
    model::Item opened;
    int selection;
    const char* cleaned;
    bool needs_probe;
  };
  const Case cases[] = {
      {"new file", opened_as(ItemKind::file), FILE_, "C:\\nothing\\x.txt", true},
      {"new program", opened_as(ItemKind::file), APP, "notepad", true},
      {"new folder", opened_as(ItemKind::file), FOLDER, "C:\\Windows", true},
      {"unchanged target", opened_as(ItemKind::app, "C:\\gone.exe"), APP, "C:\\gone.exe", false},
      {"URL kind", opened_as(ItemKind::file), URL, "C:\\x", false},
      {"special folder kind", opened_as(ItemKind::file), SPECIAL, "C:\\x", false},
      {"text kind", opened_as(ItemKind::file), TEXT, "C:\\x", false},
      {"shell path", opened_as(ItemKind::file), FILE_, "::{645FF040}", false},
      {"scheme", opened_as(ItemKind::file), FILE_, "shell:Desktop", false},
      {"URL typed as a file", opened_as(ItemKind::file), FILE_, "https://a/", false},
      {"empty", opened_as(ItemKind::file), FILE_, "", false},
      {"fixed kind", opened_as(ItemKind::shell_item, "::{x}"), APP, "C:\\x", false},
      {"a text tile's old target does not count", opened_as(ItemKind::text, "C:\\x"), FILE_,
       "C:\\x", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(props::ok_needs_probe(c.opened, c.selection, c.cleaned), c.needs_probe) << c.what;
}

TEST(PropsTargetCommit, AProbeAnswerSwitchesToTheKindThePathHasUnlessTheUserChoseOne) {
  struct Case {
    const char* what;
    model::Item opened;
    int selection;
    bool kind_chosen;
    const char* path;
    Probe answer;
    std::optional<std::size_t> switched_to;
  };
  const Case cases[] = {
      {"a folder", opened_as(ItemKind::file), FILE_, false, "C:\\Windows", Probe::folder, FOLDER},
      {"a bare program name found stays a file", opened_as(ItemKind::file), FILE_, false,
       "notepad", Probe::file, std::nullopt},
      {"a program by its extension", opened_as(ItemKind::file), FILE_, false,
       "%SystemRoot%\\notepad.exe", Probe::file, APP},
      {"a missing program still by its extension", opened_as(ItemKind::file), FILE_, false,
       "C:\\nothing\\x.exe", Probe::missing, APP},
      {"a folder found back as a file", opened_as(ItemKind::file), FOLDER, false, "C:\\a.txt",
       Probe::file, FILE_},
      {"a URL tile's bare host name", opened_as(ItemKind::url, "http://a/"), URL, false,
       "example.com", Probe::missing, APP},
      {"a kind picked by hand", opened_as(ItemKind::file), FILE_, true, "C:\\Windows",
       Probe::folder, std::nullopt},
      {"the stored target", opened_as(ItemKind::file, "C:\\Windows"), FILE_, false, "C:\\Windows",
       Probe::folder, std::nullopt},
      {"a fixed kind", opened_as(ItemKind::control_panel, "x"), FILE_, false, "C:\\Windows",
       Probe::folder, std::nullopt},
      {"a kind without a target field", opened_as(ItemKind::file), KEYS, false, "C:\\Windows",
       Probe::folder, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(props::kind_after_probe(c.opened, c.selection, c.kind_chosen, c.path, c.answer),
              c.switched_to)
        << c.what;
}

TEST(PropsAutoName, EachKindNamesTheTileAfterWhatItsRowsHold) {
  props::Fields fields;
  fields.target = " C:\\Tools\\Editor.exe ";
  fields.modifiers = {keys::SHIFT, keys::CTRL};
  fields.key_text = "esc";
  fields.text = "\r\n  最初の行\r\n二行目";
  fields.function = 3;
  fields.folder = 4;
  const struct {
    ItemKind kind;
    const char* name;
  } cases[] = {
      {ItemKind::app, "Editor"},        {ItemKind::folder, "Editor.exe"},
      {ItemKind::keys, "Ctrl+Shift+Esc"}, {ItemKind::text, "最初の行"},
      {ItemKind::system, "スリープ"},   {ItemKind::special_folder, "ごみ箱"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(props::suggest_name(c.kind, fields), c.name) << static_cast<int>(c.kind);

  fields.key_text = "nokey";
  EXPECT_EQ(props::suggest_name(ItemKind::keys, fields), "") << "no combination, no name";
  fields.function = 99;
  fields.folder = 99;
  EXPECT_EQ(props::suggest_name(ItemKind::system, fields), "ディスクの管理") << "past the end";
  EXPECT_EQ(props::suggest_name(ItemKind::special_folder, fields), "ネットワーク ショートカット")
      << "past the end";
  fields.function = -1;
  fields.folder = -1;
  EXPECT_EQ(props::suggest_name(ItemKind::system, fields), "") << "nothing selected, no name";
  EXPECT_EQ(props::suggest_name(ItemKind::special_folder, fields), "") << "nothing selected";
}

// A tile whose key names no entry opens with nothing selected in its list;
// OK keeps the key and the name until the user picks an entry.
TEST(PropsCollect, AKeyThatNamesNoEntryIsKeptUntilAnEntryIsPicked) {
  const struct {
    ItemKind kind;
    const char* key;
    int props::Fields::*list;
    std::string picked_key;
    const char* picked_name;
  } cases[] = {
      {ItemKind::system, "bogus", &props::Fields::function, "sleep", "スリープ"},
      {ItemKind::special_folder, "nope", &props::Fields::folder,
       std::string(shell::special_folder_key(4)), "ごみ箱"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    model::Item opened = opened_as(c.kind, c.key);
    opened.name = "独自";
    props::Fields fields;
    fields.name = "独自";
    fields.tip = "新しいヒント";
    fields.*c.list = -1;
    auto made = props::collect_tile(opened, c.kind, fields, std::nullopt, model::TileStyle{});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->target, c.key);
    EXPECT_EQ(made->name, "独自");
    EXPECT_EQ(made->tip, "新しいヒント");

    fields.name.clear();
    made = props::collect_tile(opened, c.kind, fields, std::nullopt, model::TileStyle{});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->target, c.key);
    EXPECT_EQ(made->name, "独自") << "an empty name field keeps the tile's name";
    opened.name.clear();
    made = props::collect_tile(opened, c.kind, fields, std::nullopt, model::TileStyle{});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, c.key) << "no name at all: the key";

    fields.*c.list = c.kind == ItemKind::system ? 3 : 4;
    made = props::collect_tile(opened, c.kind, fields, std::nullopt, model::TileStyle{});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->target, c.picked_key) << "the user's pick replaces it";
    EXPECT_EQ(made->name, c.picked_name);
  }
  EXPECT_EQ(props::system_key_at(opened_as(ItemKind::system, "bogus"), -1), "bogus");
  EXPECT_EQ(props::special_folder_key_at(opened_as(ItemKind::special_folder, "nope"), -1), "nope");
  EXPECT_EQ(props::system_key_at(opened_as(ItemKind::file, "bogus"), -1), "shutdown")
      << "only the tile's own kind has a key to keep";
}

// The text field's limit holds for what the dialog fills in and stores, not
// only for typing: units as the field counts them, nothing split.
TEST(PropsCollect, TheTextIsCutToWhatTheFieldHolds) {
  const std::string a4999(4999, 'a');
  const struct {
    const char* what;
    std::string text;
    std::string kept;
  } cases[] = {
      {"short", "一行目\r\n二行目", "一行目\r\n二行目"},
      {"exactly the limit", std::string(5000, 'a'), std::string(5000, 'a')},
      {"one past", std::string(5001, 'b'), std::string(5000, 'b')},
      {"a line end across the limit", a4999 + "\r\nx", a4999},
      {"a pair of units across the limit", a4999 + "\xF0\x9F\x98\x80", a4999},
      {"a pair of units within", std::string(4998, 'a') + "\xF0\x9F\x98\x80z",
       std::string(4998, 'a') + "\xF0\x9F\x98\x80"},
      {"characters of three bytes", times("あ", 6000), times("あ", 5000)},
  };
  for (const auto& c : cases) EXPECT_EQ(props::limit_text_field(c.text), c.kept) << c.what;
  props::Fields fields;
  fields.text = std::string(100000, 'x');
  const auto made =
      props::collect_tile(opened_as(ItemKind::text), ItemKind::text, fields, std::nullopt, {});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->target, std::string(5000, 'x')) << "stored cut";
}

// Every warning OK shows, with where the caret goes, and that a refusal
// comes before anything is written.
TEST(PropsCollect, FieldsThatMakeNoTileAreRefusedWithTheirWarning) {
  struct Case {
    const char* what;
    ItemKind kind;
    std::function<void(props::Fields&)> fill;
    props::Refusal refusal;
  };
  const Case cases[] = {
      {"blank program", ItemKind::app, [](props::Fields& f) { f.target = " \t "; },
       {"ファイル名を入力してください", props::Focus::stay}},
      {"empty folder", ItemKind::folder, [](props::Fields&) {},
       {"ファイル名を入力してください", props::Focus::stay}},
      {"empty URL", ItemKind::url, [](props::Fields& f) { f.target = "  "; },
       {"ファイル名を入力してください", props::Focus::stay}},
      {"empty shell item", ItemKind::shell_item, [](props::Fields&) {},
       {"ファイル名を入力してください", props::Focus::stay}},
      {"blank text", ItemKind::text, [](props::Fields& f) { f.text = "\r\n \r\n"; },
       {"テキストを入力してください", props::Focus::text}},
      {"no key", ItemKind::keys, [](props::Fields&) {},
       {"キーを入力してください", props::Focus::key_text}},
      {"unknown key", ItemKind::keys, [](props::Fields& f) { f.key_text = "a+nokey"; },
       {"知らないキー名です: nokey", props::Focus::key_text}},
      {"modifier typed", ItemKind::keys, [](props::Fields& f) { f.key_text = "Shift+B"; },
       {"修飾キーはチェックで指定してください: Shift", props::Focus::key_text}},
  };
  for (const Case& c : cases) {
    props::Fields fields;
    fields.text = "kept";
    c.fill(fields);
    const auto made = props::collect_tile(opened_as(ItemKind::file), c.kind, fields, std::nullopt,
                                          model::TileStyle{});
    ASSERT_FALSE(made) << c.what;
    EXPECT_EQ(made.error(), c.refusal) << c.what;
  }
}

TEST(PropsCollect, EachKindStoresItsOwnRowsAndKeepsTheRestOfTheOpenedTile) {
  model::Item opened = opened_as(ItemKind::app, "C:\\old.exe");
  opened.name = "古い";
  opened.params = "--old";
  opened.dir = "C:\\old";
  opened.show = model::Show::minimized;
  opened.run_as_admin = true;
  opened.row = 2;
  opened.col = 3;
  opened.text_send.enter_at_end = true;

  props::Fields fields;
  fields.target = "  C:\\Tools\\Editor.exe ";
  fields.params = " -x ";
  fields.dir = " C:\\Tools ";
  fields.tip = " ヒント ";
  fields.text = "一行目\r\n二行目\r\n";
  fields.modifiers = {keys::WIN, keys::ALT};
  fields.key_text = "f4";
  fields.show = 7;
  fields.folder_view = 1;
  fields.function = 3;
  fields.folder = 4;
  fields.run_as_admin = true;
  fields.keep_open = true;
  const model::IconRef icon{"%SystemRoot%\\System32\\shell32.dll", 4};
  model::TileStyle style;
  style.bg = 0x123456;

  struct Expected {
    ItemKind kind;
    std::string target;
    std::string name;
    std::string params;
    std::string dir;
    model::Show show;
    model::FolderView folder_view;
    bool run_as_admin;
    bool enter_at_end;
  };
  const auto kept = model::FolderView::files_and_folders;
  const auto only = model::FolderView::folders_only;
  const Expected cases[] = {
      {ItemKind::app, "C:\\Tools\\Editor.exe", "Editor", " -x ", "C:\\Tools",
       model::Show::minimized, only, true, true},
      {ItemKind::folder, "C:\\Tools\\Editor.exe", "Editor.exe", " -x ", "C:\\Tools",
       model::Show::minimized, only, false, true},
      {ItemKind::url, "C:\\Tools\\Editor.exe", "Editor", " -x ", "C:\\Tools",
       model::Show::minimized, only, false, true},
      {ItemKind::keys, "Alt+Win+F4", "Alt+Win+F4", "--old", "C:\\old", model::Show::minimized,
       kept, true, true},
      {ItemKind::text, "一行目\n二行目\n", "一行目", "--old", "C:\\old", model::Show::minimized,
       kept, true, false},
      {ItemKind::system, "sleep", "スリープ", "--old", "C:\\old", model::Show::minimized, kept,
       true, true},
      {ItemKind::special_folder, std::string(shell::special_folder_key(4)), "ごみ箱", "--old",
       "C:\\old", model::Show::minimized, kept, true, true},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(static_cast<int>(e.kind));
    const auto made = props::collect_tile(opened, e.kind, fields, icon, style);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, e.kind);
    EXPECT_EQ(made->target, e.target);
    EXPECT_EQ(made->name, e.name) << "an empty name takes the kind's default";
    EXPECT_EQ(made->params, e.params);
    EXPECT_EQ(made->dir, e.dir);
    EXPECT_EQ(made->show, e.show) << "a list position past the end is the last entry";
    EXPECT_EQ(made->folder_view, e.folder_view);
    EXPECT_EQ(made->run_as_admin, e.run_as_admin);
    EXPECT_EQ(made->text_send.enter_at_end, e.enter_at_end);
    EXPECT_EQ(made->tip, " ヒント ") << "as typed";
    EXPECT_EQ(made->icon, icon);
    EXPECT_EQ(made->style, style);
    EXPECT_TRUE(made->keep_open);
    EXPECT_EQ(made->row, 2);
    EXPECT_EQ(made->col, 3);
  }

  fields.name = "\r\n 一 \r\n\r\n二\r\n三\r\n四";
  const auto named = props::collect_tile(opened, ItemKind::app, fields, std::nullopt, style);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, "一\n二\n三四") << "three lines at most";
  EXPECT_FALSE(named->icon) << "automatic";
}

TEST(PropsCollect, TheNotFoundQuestionNamesThePath) {
  EXPECT_EQ(props::not_found_question("C:\\nothing\\x.exe"),
            "C:\\nothing\\x.exe が見つかりません。\nこのまま登録しますか?");
}

}  // namespace
