/*
 * Checks how program paths are cut down to file names, how open windows become the lines of a
 * list, and how one line is put into words. The list cases run in two steps: list_entries builds
 * the lines from the windows and the current assignment, and initial_line then looks for that
 * assignment in those same lines. Both steps have to compare names without regard to case, or the
 * selection would miss a running program.
 */
#include "core/apps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using apps::AppEntry;
using Entries = std::vector<AppEntry>;

TEST(AppsExeFileName, ThePartAfterTheLastSeparator) {
  EXPECT_EQ(apps::exe_file_name("C:\\Windows\\notepad.exe"), "notepad.exe");
  EXPECT_EQ(apps::exe_file_name("Z:/build/win/edit_probe.exe"), "edit_probe.exe");
  EXPECT_EQ(apps::exe_file_name("C:\\a/b\\c.exe"), "c.exe");
  EXPECT_EQ(apps::exe_file_name("alone.exe"), "alone.exe");
}

TEST(AppsListEntries, OneLinePerProgramInNameOrderWithTheAssignmentKept) {
  struct Case {
    const char* what;
    Entries windows;
    std::optional<std::string> current;
    Entries lines;
    // Index into lines. It is 0 as well when nothing is assigned or the list is empty, so 0 alone
    // does not prove that a line exists.
    std::size_t selected;
  };
  // In the ordering case '.' sorts before 'b', which puts a.exe.exe ahead of ab.exe; a plain byte
  // order would put B.exe first.
  const Case cases[] = {
      {"two Explorer windows: the first in Z order",
       {{"explorer.exe", "ダウンロード"}, {"notepad.exe", "メモ"}, {"Explorer.EXE", "PC"}},
       std::nullopt,
       {{"explorer.exe", "ダウンロード"}, {"notepad.exe", "メモ"}},
       0},
      {"order ignores case; a prefix comes first",
       {{"B.exe", "b"}, {"a.exe", "a"}, {"ab.exe", "ab"}, {"a.exe.exe", "x"}},
       std::nullopt,
       {{"a.exe", "a"}, {"a.exe.exe", "x"}, {"ab.exe", "ab"}, {"B.exe", "b"}},
       0},
      {"an assignment not running is put first and selected",
       {{"notepad.exe", "メモ"}},
       "calc.exe",
       {{"calc.exe", ""}, {"notepad.exe", "メモ"}},
       0},
      {"an assignment in other letters selects the running line",
       {{"a.exe", "a"}, {"notepad.exe", "メモ"}},
       "NOTEPAD.EXE",
       {{"a.exe", "a"}, {"notepad.exe", "メモ"}},
       1},
      {"nothing open, nothing assigned", {}, std::nullopt, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Entries lines = apps::list_entries(c.windows, c.current);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(apps::initial_line(lines, c.current), c.selected);
  }
}

TEST(AppsLineText, RunningAndNotRunning) {
  EXPECT_EQ(apps::line_text({"notepad.exe", "無題 - メモ帳"}), "notepad.exe — 無題 - メモ帳");
  EXPECT_EQ(apps::line_text({"calc.exe", ""}), "calc.exe(実行していません)");
}

}  // namespace
