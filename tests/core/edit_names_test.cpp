#include "core/edit_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct JoinCase {
  std::string_view input;
  std::string_view expected;
};

TEST(EditJoinLines, TextWithoutLineFeedComesBackUntouched) {
  const std::string_view cases[] = {
      "  Program Files  ",
      "\u3000name\u3000",
      "a\rb",  // a carriage return alone is not a line break
      "",
  };
  for (std::string_view text : cases) EXPECT_EQ(edit::join_lines(text), text);
}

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
  for (const JoinCase& c : cases) EXPECT_EQ(edit::join_lines(c.input), c.expected) << c.input;
}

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

}  // namespace
