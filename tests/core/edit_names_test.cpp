/*
 * Checks how tile names, kinds and targets are worked out from plain text: line joining, path
 * splitting, shortcut fields, default names, and the classing and cleaning of typed targets. Most
 * tests keep a table of literal rows next to the assertion and loop over it with EXPECT macros, so
 * one bad row is reported and the remaining rows still run. The functions are used as plain
 * input-to-output calls, and the tests share no state, so their order does not matter. Several
 * rows hold Japanese, full-width or deliberately invalid UTF-8 text, because the rules tell ASCII
 * characters from the rest and must also cope with broken bytes.
 */
#include "core/edit_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model.h"

namespace {

using model::ItemKind;

struct JoinCase {
  std::string_view input;
  std::string_view expected;
};

// Trimming starts only once a line feed is present. Here the outer blanks of "  Program Files  "
// survive, while the trimming test below strips the same kind of blanks from text that has line
// feeds.
TEST(EditJoinLines, TextWithoutLineFeedComesBackUntouched) {
  const std::string_view cases[] = {
      "  Program Files  ",
      "\u3000name\u3000",
      "a\rb",  // a carriage return alone is not a line break
      "",
  };
  for (std::string_view text : cases) EXPECT_EQ(edit::join_lines(text), text);
}

// The characters on both sides of the break decide. In "Windows\n10" they are 's' and '1', both
// ASCII letters or digits, so a blank goes in. In "Files\n(x86)" the right one is '(' and in
// "Tool\nツール" it is not ASCII, so the parts are joined directly.
TEST(EditJoinLines, BlankOnlyBetweenAsciiLettersAndDigits) {
  const JoinCase cases[] = {
      {"Program\nFiles", "Program Files"},
      {"a\nb\nc", "a b c"},
      {"Windows\n10", "Windows 10"},
      {"スタート\nメニュー", "スタートメニュー"},
      {"Tool\nツール", "Toolツール"},
      {"e-\nmail", "e-mail"},
      {"Files\n(x86)", "Files(x86)"},
      {"(\nx", "(x"},
      {"café\nbar", "cafébar"},  // only ASCII letters ask for a blank
  };
  // All rows share one source line, so the input is streamed into the message to show which row
  // failed.
  for (const JoinCase& c : cases) EXPECT_EQ(edit::join_lines(c.input), c.expected) << c.input;
}

// Empty lines are dropped before the blank rule looks at neighbours. The first row splits into
// "a", two lines that trim to nothing, and "b"; 'a' and 'b' then meet and get one blank, not
// three. The carriage return of a CRLF ending goes away with the trimming, and text made up of
// nothing but blank lines ends as an empty string.
TEST(EditJoinLines, TrimsLinesAndSkipsEmptyOnes) {
  const JoinCase cases[] = {
      {"  a  \n\n \u3000\n  b ", "a b"},
      {"a\r\nb\r\n", "a b"},
      {"\n\nonly\n", "only"},
      {"\u3000漢字\u3000\n\t仮名 ", "漢字仮名"},
      {"\n", ""},
      {" \n \r\n\u3000", ""},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(edit::join_lines(c.input), c.expected) << c.input;
}

// --- Kinds and new tiles from paths ------------------------------------------

TEST(EditFileNamePart, TakesTheTextAfterTheLastSeparator) {
  struct PartCase {
    std::string_view path;
    std::string_view part;
  };
  // Both slashes separate, and the later one wins whichever kind it is. A trailing separator
  // leaves an empty part, and the colon of a drive is no separator, so "C:" comes back whole.
  const PartCase cases[] = {
      {"C:\\Tools\\run.exe", "run.exe"},
      {"C:/Tools/run.exe", "run.exe"},
      {"a/b\\c", "c"},
      {"a\\b/c", "c"},
      {"C:\\Tools\\", ""},
      {"name", "name"},
      {"", ""},
      {"\\", ""},
      {"C:", "C:"},
      {"\\\\server\\share", "share"},
  };
  for (const PartCase& c : cases) EXPECT_EQ(edit::file_name_part(c.path), c.part) << c.path;
}

TEST(EditFileNamePart, IsAViewIntoThePath) {
  const std::string path = "C:\\dir\\file.txt";
  // "C:\\dir\\" is seven characters once the escapes are resolved, so "file.txt" begins at offset
  // 7. Equal pointers prove that nothing was copied, which means the result is valid only as long
  // as the path it came from.
  EXPECT_EQ(edit::file_name_part(path).data(), path.data() + 7);
}

struct KindCase {
  std::string_view path;
  bool is_folder;
  ItemKind kind;
};

// The order of the rules shows where two could apply: a URL stays a URL even with the folder flag
// set, and the folder flag beats an ".exe" ending. The extension is looked at after those two, and
// anything left is a file.
TEST(EditKindFromPath, FirstRuleThatApplies) {
  // Trailing separators are ignored, so "run.bat//\\" is still an app. The dot must not be the
  // first character of the last part: ".exe" is a file, while in "..exe" the last dot has index 1.
  // ASCII case does not matter, but full-width letters do not match, and an invalid byte before
  // the dot does no harm.
  const KindCase cases[] = {
      {"C:\\Tools\\run.BAT", false, ItemKind::app},
      {"C:\\Tools\\run.bat\\", false, ItemKind::app},
      {"C:\\Tools\\run.bat//\\", false, ItemKind::app},
      {"C:\\a.exe\\b", false, ItemKind::file},
      {".exe", false, ItemKind::file},
      {"C:\\x\\.exe", false, ItemKind::file},
      {"..exe", false, ItemKind::app},  // the last dot is not the first character
      {"setup.exe.bak", false, ItemKind::file},
      {"a.Com", false, ItemKind::app},
      {"a.cmd", false, ItemKind::app},
      {"a.exe ", false, ItemKind::file},
      {"a.exee", false, ItemKind::file},
      {"a.ｅｘｅ", false, ItemKind::file},
      {"a.", false, ItemKind::file},
      {"https://example.com/setup.exe", false, ItemKind::url},
      {"https://example.com/", true, ItemKind::url},
      {"x://", false, ItemKind::url},
      {"C:\\Games\\game.exe", true, ItemKind::folder},
      {"D:\\Backup.old", true, ItemKind::folder},
      {"", false, ItemKind::file},
      {"", true, ItemKind::folder},
      {"\\\\", false, ItemKind::file},
      {"C:\\a.exe\xff", false, ItemKind::file},
      {"C:\\\xff.exe", false, ItemKind::app},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(edit::kind_from_path(c.path, c.is_folder), c.kind) << c.path << " " << c.is_folder;
  }
}

TEST(EditItemFromPath, NamesTheTileAfterTheLastPart) {
  struct NameCase {
    std::string_view path;
    bool is_folder;
    std::string_view name;
  };
  // Trailing separators go first, then the last part is taken, then its final extension is cut
  // unless the tile is a folder. So "D:\\Backup.old\\" gives "Backup" for a file and
  // "D:\\Backup.old" keeps its whole name for a folder. A dot in first place starts no extension,
  // which keeps ".profile" whole, while ".." loses its second dot.
  const NameCase cases[] = {
      {"D:\\Music\\", true, "Music"},
      {"C:\\docs\\report.final.docx", false, "report.final"},
      {"C:\\Users\\me\\.profile", false, ".profile"},
      {"D:\\Backup.old", true, "Backup.old"},
      {"D:\\Backup.old\\", false, "Backup"},
      {"C:/Tools/run.exe", false, "run"},
      {"name.", false, "name"},
      {"..", false, "."},
      {"C:\\", true, "C:"},
      {"\\\\//", false, ""},
      {"https://example.com/page.html", false, "page"},
      {"C:\\写真\\夏.jpg", false, "夏"},
  };
  for (const NameCase& c : cases) {
    const model::Item item = edit::item_from_path(c.path, c.is_folder);
    EXPECT_EQ(item.name, c.name) << c.path;
    // The target keeps the path exactly as given, trailing separator included; only the name is
    // shortened.
    EXPECT_EQ(item.target, c.path);
    // The kind is compared with kind_from_path instead of a literal, so the two functions must
    // agree; the literal kinds are pinned in the test above.
    EXPECT_EQ(item.kind, edit::kind_from_path(c.path, c.is_folder)) << c.path;
  }
}

// Every field the path does not decide keeps the default of a new tile.
TEST(EditItemFromPath, LeavesEveryOtherFieldAtItsDefault) {
  model::Item music;
  music.name = "Music";
  music.kind = ItemKind::folder;
  music.target = "D:\\Music\\";
  EXPECT_EQ(edit::item_from_path("D:\\Music\\", true), music);

  const model::Item blank = edit::item_from_path("", false);
  EXPECT_EQ(blank, model::Item{});
  // The comparison with model::Item{} would hold for any set of defaults, so the defaults
  // themselves are pinned one by one here.
  EXPECT_EQ(blank.kind, ItemKind::file);
  EXPECT_EQ(blank.style.valign, model::VAlign::bottom);
  EXPECT_EQ(blank.style.halign, model::HAlign::center);
  EXPECT_EQ(blank.show, model::Show::normal);
}

TEST(EditItemFromLink, NamedAfterTheShortcutStandingForItsTarget) {
  // The fields are filled by position: target, parameters, working directory, tip and show
  // command. Swapping two of the strings would still compile.
  const edit::ShortcutFields link{"C:\\Program Files\\Editor\\editor.exe", "--new", "C:\\work",
                                  "Edits text", 3};
  model::Item expected;
  // The name comes from "Editor.lnk" and not from "editor.exe"; the capital E tells the two
  // sources apart.
  expected.name = "Editor";
  expected.kind = ItemKind::app;
  expected.target = link.target;
  expected.params = "--new";
  expected.dir = "C:\\work";
  expected.tip = "Edits text";
  expected.show = model::Show::maximized;
  EXPECT_EQ(edit::item_from_link("C:\\Users\\me\\Desktop\\Editor.lnk", link, false), expected);
}

TEST(EditItemFromLink, KindFollowsTheTargetAndTheCallersFolderFlag) {
  struct LinkKindCase {
    std::string_view link_path;
    std::string_view target;
    bool is_folder;
    std::string_view name;
    ItemKind kind;
  };
  // Only the last extension of the link is cut, in any letter case, so "Games.exe.lnk" becomes
  // "Games.exe". The kind ignores that name and looks at the target, where a URL again wins over
  // the folder flag.
  const LinkKindCase cases[] = {
      {"C:\\d\\Docs.lnk", "D:\\Docs", true, "Docs", ItemKind::folder},
      {"C:\\d\\Site.lnk", "https://example.com/", true, "Site", ItemKind::url},
      {"C:\\d\\Notes.LNK", "D:\\notes.txt", false, "Notes", ItemKind::file},
      {"C:\\d\\Tool.v2.lnk", "D:\\tool.cmd", false, "Tool.v2", ItemKind::app},
      {"C:\\d\\Empty.lnk", "", false, "Empty", ItemKind::file},
      {"C:\\d\\Games.exe.lnk", "D:\\Games", true, "Games.exe", ItemKind::folder},
  };
  for (const LinkKindCase& c : cases) {
    const model::Item item =
        edit::item_from_link(c.link_path, {std::string(c.target), "", "", "", 1}, c.is_folder);
    EXPECT_EQ(item.name, c.name) << c.link_path;
    EXPECT_EQ(item.kind, c.kind) << c.link_path;
    EXPECT_EQ(item.target, c.target);
  }
}

TEST(EditItemFromLink, ShowCommandsMapToWindowStates) {
  struct ShowCase {
    std::int32_t show_cmd;
    model::Show show;
  };
  // In this table 3 alone maximizes and 2, 6 and 7 minimize. The other numbers, among them 0, -1
  // and 11, fall back to a normal window instead of failing.
  const ShowCase cases[] = {
      {1, model::Show::normal},    {10, model::Show::normal},   {0, model::Show::normal},
      {-1, model::Show::normal},   {3, model::Show::maximized}, {2, model::Show::minimized},
      {6, model::Show::minimized}, {7, model::Show::minimized}, {4, model::Show::normal},
      {5, model::Show::normal},    {11, model::Show::normal},
  };
  for (const ShowCase& c : cases) {
    const model::Item item =
        edit::item_from_link("E.lnk", {"C:\\e.exe", "", "", "", c.show_cmd}, false);
    EXPECT_EQ(item.show, c.show) << c.show_cmd;
  }
}

TEST(EditIsLnkPath, NeedsANameBeforeTheExtension) {
  struct LnkCase {
    std::string_view path;
    bool is_lnk;
  };
  // Unlike the extension check of kind_from_path, a trailing separator is not ignored here:
  // "a.lnk\\" is no shortcut. A blank after the extension also spoils the match, while an invalid
  // byte counts as a name before it.
  const LnkCase cases[] = {
      {"a.lnk", true},     {"C:\\x\\Editor.LNK", true},
      {"a.LnK", true},     {".lnk", false},
      {"lnk", false},      {"", false},
      {"a.lnk ", false},   {"a.lnk\\", false},
      {"a.ｌｎｋ", false}, {"\xff.lnk", true},
      {"a.link", false},   {"alnk", false},
  };
  for (const LnkCase& c : cases) EXPECT_EQ(edit::is_lnk_path(c.path), c.is_lnk) << c.path;
}

// --- Default names -----------------------------------------------------------

TEST(EditDefaultName, ByKind) {
  struct DefaultCase {
    ItemKind kind;
    std::string_view target;
    std::string_view name;
  };
  const DefaultCase cases[] = {
      {ItemKind::keys, " ctrl + SHIFT + a ", "Ctrl+Shift+A"},
      {ItemKind::keys, "Win", "Win"},
      {ItemKind::keys, "Ctrl+Foo", ""},
      {ItemKind::keys, "A+Ctrl", ""},
      {ItemKind::keys, "", ""},
      {ItemKind::text, "\n  \nこんにちは\n世界", "こんにちは"},
      {ItemKind::text, "", ""},
      {ItemKind::system, "shutdown", "シャットダウン"},
      {ItemKind::system, "disk_management", "ディスクの管理"},
      {ItemKind::system, "reboot", ""},
      {ItemKind::system, "Shutdown", ""},  // keys match exactly
      {ItemKind::system, " shutdown", ""},
      {ItemKind::special_folder, "recycle_bin", "ごみ箱"},
      {ItemKind::special_folder, "control_panel", "すべてのコントロール パネル項目"},
      {ItemKind::special_folder, "ごみ箱", ""},
      {ItemKind::special_folder, "", ""},
      {ItemKind::app, "  C:\\Tools\\run.exe  ", "run"},
      {ItemKind::file, "C:\\docs\\a.b.txt", "a.b"},
      {ItemKind::folder, " D:\\Backup.old\\ ", "Backup.old"},
      {ItemKind::url, "https://example.com/", "example"},
      {ItemKind::url, "https://example.com/docs/index.html", "index"},
      {ItemKind::shell_item, "::{AAA}\\::{BBB}", "::{BBB}"},
      {ItemKind::file, " \u3000 ", ""},
      {ItemKind::file, "", ""},
  };
  for (const DefaultCase& c : cases) {
    EXPECT_EQ(edit::default_name(c.kind, c.target), c.name)
        << static_cast<int>(c.kind) << " " << c.target;
  }
}

TEST(EditLabelFromText, FirstNonBlankLineCutTo20Characters) {
  struct LabelCase {
    std::string_view text;
    std::string_view label;
  };
  // The line is trimmed before it is counted, and the limit counts characters, not bytes: twenty
  // kana take 60 bytes and stay whole. The ellipsis comes on top of the twenty kept characters, so
  // a cut label is 21 characters long.
  const LabelCase cases[] = {
      {"   \nsecond\nthird", "second"},
      {"\u3000\t\r\n  hello  \r\nworld", "hello"},
      {"123456789012345678901", "12345678901234567890…"},
      {"12345678901234567890", "12345678901234567890"},
      {"  12345678901234567890  ", "12345678901234567890"},
      {"あいうえおかきくけこさしすせそたちつてと", "あいうえおかきくけこさしすせそたちつてと"},
      {"あいうえおかきくけこさしすせそたちつてとな", "あいうえおかきくけこさしすせそたちつてと…"},
      {"", ""},
      {" \n\u3000\n\r\n", ""},
      {"a\rb", "a\rb"},  // a lone carriage return breaks no line
  };
  for (const LabelCase& c : cases) EXPECT_EQ(edit::label_from_text(c.text), c.label) << c.text;
}

// Each invalid byte counts as one character and is carried through, never
// cut in half or read beyond the text.
TEST(EditLabelFromText, InvalidUtf8CountsBytePerByte) {
  const std::string bad(25, '\xff');
  EXPECT_EQ(edit::label_from_text(bad), std::string(20, '\xff') + "…");
  EXPECT_EQ(edit::label_from_text("\xe3\x81"), "\xe3\x81");
  // Nineteen letters and one complete three-byte character make twenty, so the lone lead byte
  // after them is the twenty-first and is replaced by the ellipsis.
  EXPECT_EQ(edit::label_from_text(std::string(19, 'a') + "\xe3\x81\x82\xe3"),
            std::string(19, 'a') + "\xe3\x81\x82…");
}

TEST(EditLimitNameLines, RunsTheThirdAndLaterLinesTogether) {
  struct LimitCase {
    std::string_view name;
    std::string_view limited;
  };
  // The first two lines stay, and the rest are joined by the same blank rule as join_lines: "c",
  // "d", "e" become "c d e", but "c-" and "d" become "c-d". Empty lines are not counted, so
  // "first\n\nsecond" has two lines. A single line is trimmed here, which join_lines does not do.
  const LimitCase cases[] = {
      {"a\nb\nc\nd\ne", "a\nb\nc d e"},
      {"first\n\nsecond", "first\nsecond"},
      {"  one  \r\n\u3000two\u3000\n three ", "one\ntwo\nthree"},
      {"a\nb\nスタート\nメニュー", "a\nb\nスタートメニュー"},
      {"a\nb\nc-\n\n  d", "a\nb\nc-d"},
      {"  single  ", "single"},
      {"", ""},
      {"\n \n\u3000", ""},
  };
  for (const LimitCase& c : cases) EXPECT_EQ(edit::limit_name_lines(c.name), c.limited) << c.name;
}

TEST(EditLimitNameLines, ManyLinesEndInOneThirdLine) {
  std::string name;
  for (int i = 0; i < 10000; ++i) name += "w\n";
  std::string expected = "w\nw\nw";
  for (int i = 3; i < 10000; ++i) expected += " w";
  EXPECT_EQ(edit::limit_name_lines(name), expected);
}

// --- Typed targets -----------------------------------------------------------

TEST(EditClassifyTarget, UrlsThenSpecialFolderNames) {
  struct ClassCase {
    std::string_view text;
    edit::TargetClass target_class;
  };
  const ClassCase cases[] = {
      {"https://example.com/", edit::TARGET_URL},
      {"ごみ箱://", edit::TARGET_URL},
      {"デスクトップ", 0},
      {"pc", 1},
      {"すべてのコントロール パネル項目", 3},
      {"コントロールパネル", 3},
      {"コントロール パネル", 3},
      {"ごみ箱", 4},
      {"スタートメニュー", 13},
      {"ネットワーク ショートカット", 23},
      {"C:\\Windows", edit::TARGET_OTHER},
      {"recycle_bin", edit::TARGET_OTHER},  // a key is not a display name
      {"", edit::TARGET_OTHER},
      {"\u3000", edit::TARGET_OTHER},
      {"\xff", edit::TARGET_OTHER},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(edit::classify_target(c.text), c.target_class) << c.text;
  }
}

TEST(EditCleanTargetText, DropsBlanksAndQuotesAroundThePath) {
  struct CleanCase {
    std::string_view text;
    std::string_view cleaned;
  };
  // Blanks and quotes are stripped from both ends as one set, in any mixture, until another
  // character stands there. Quotes inside the text stay, and text made only of these characters
  // becomes empty.
  const CleanCase cases[] = {
      {"  \"C:\\Program Files\\x.exe\"  ", "C:\\Program Files\\x.exe"},
      {"\"\" C:\\a \"\"", "C:\\a"},
      {"\u3000\"C:\\a\"\u3000", "C:\\a"},
      {"a \"quoted\" word", "a \"quoted\" word"},
      {"\"\"\"", ""},
      {" \" \" ", ""},
      {"", ""},
      {" \"\xff\" ", "\xff"},
  };
  for (const CleanCase& c : cases) EXPECT_EQ(edit::clean_target_text(c.text), c.cleaned) << c.text;
}

TEST(EditIsPlainPath, SchemesAndShellPathsAreNotPlain) {
  struct PlainCase {
    std::string_view text;
    bool plain;
  };
  // Two or more ASCII letters, digits, '+', '-' or '.' before the first colon are taken for a
  // scheme. One character is a drive, so "c:" is plain, and a blank, an underscore or a non-ASCII
  // character before the colon rules a scheme out. A leading "::" is not plain, but a single ":"
  // is.
  const PlainCase cases[] = {
      {"C:\\x", true},
      {"\\\\server\\share", true},
      {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", false},
      {"::", false},
      {"shell:startup", false},
      {"ms-settings:display", false},
      {"mailto:me@example.com", false},
      {"a+b.c-d:x", false},
      {"a b:c", true},
      {"", false},
      {"relative\\path", true},
      {":x", true},
      {"c:", true},
      {"Ｃ:\\x", true},          // one character, although three bytes
      {"ｍａｉｌｔｏ:x", true},  // not ASCII, so no scheme
      {"ab\xff:x", true},
      {"x_y:z", true},
  };
  for (const PlainCase& c : cases) EXPECT_EQ(edit::is_plain_path(c.text), c.plain) << c.text;
}

TEST(EditSuggestName, FollowsTheTargetUntilTheUserTypesAName) {
  struct SuggestCase {
    std::string_view field;
    std::string_view previous_default;
    std::string_view new_default;
    std::optional<std::string> suggested;
  };
  // A name is suggested when the trimmed field is empty or still equals the previous default, so "
  // old " gives way to "run" but "mine" does not. No value means that the field should be left
  // alone, which is also the answer when the new default is empty or already there.
  const SuggestCase cases[] = {
      {"", "", "run", "run"},
      {"  \u3000", "old", "run", "run"},
      {"old", "old", "run", "run"},
      {" old ", "old", "run", "run"},
      {"mine", "old", "run", std::nullopt},
      {"run", "run", "run", std::nullopt},
      {"run", "", "run", std::nullopt},
      {"", "old", "", std::nullopt},
      {"old", "old", "", std::nullopt},
      {"", "", " run ", " run "},  // the default is taken as given
  };
  for (const SuggestCase& c : cases) {
    EXPECT_EQ(edit::suggest_name(c.field, c.previous_default, c.new_default), c.suggested)
        << "'" << c.field << "' '" << c.previous_default << "' '" << c.new_default << "'";
  }
}
}  // namespace
