// Writing config.json: the exact layout, key order and number forms, and the
// promise that whatever is written reads back to the same records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/json_write.h"
#include "core/model.h"
#include "tests/core/config_fixtures.h"

namespace {

// Parses a document that is expected to be valid. The function returns a value, so it can only use
// EXPECT, not ASSERT. On a parse error the test is marked failed and goes on with a default
// Config.
model::Config read_ok(std::string_view text) {
  auto result = model::config_from_json(text);
  // gtest evaluates the streamed message only when the check fails, so error() is not called on a
  // result that holds a value.
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(model::Config{});
}

// The lines of the document from the line holding `first` to the one holding
// `last`, both included.
std::string lines_between(const std::string& text, std::string_view first, std::string_view last) {
  // When `first` stands on the very first line, rfind gives npos, and npos + 1 wraps to 0, the
  // start of the text.
  const std::size_t begin = text.rfind('\n', text.find(first)) + 1;
  // `last` is searched from `begin`, so an earlier occurrence cannot match. The final newline is
  // left out, and on the last line of the document `end` is npos and substr runs to the end of the
  // text.
  const std::size_t end = text.find('\n', text.find(last, begin));
  return text.substr(begin, end - begin);
}

TEST(ConfigWrite, FirstRunIsWrittenExactly) {
  const std::string text = model::config_to_json(model::first_run_config());
  EXPECT_EQ(text, fixtures::kFirstRun);
  EXPECT_EQ(read_ok(text), model::first_run_config());
}

TEST(ConfigWrite, FirstRunWithoutOptionalSettingsReadsTheSame) {
  std::string text(fixtures::kFirstRun);
  // The cut starts at the comma before "fonts" and stops before the newline that closes the
  // settings object. That way neither a trailing comma nor an unbalanced brace is left behind.
  const std::size_t from = text.find(",\n    \"fonts\"");
  const std::size_t to = text.find("\n  },\n  \"library\"");
  text.erase(from, to - from);
  EXPECT_EQ(read_ok(text), model::first_run_config());
}

TEST(ConfigWrite, VariantsWithData) {
  model::Config c = model::first_run_config();
  c.settings.open_key = model::OpenKeyCombo{3, 75};
  c.settings.background = model::BackgroundColor{255};
  // A variant that carries data is written as an object whose single key names the alternative,
  // here "color" and "combo". The added newline matches the one that ends the raw string, since
  // lines_between drops it.
  EXPECT_EQ(lines_between(model::config_to_json(c), "\"background\"", "\"vk\"") + "\n",
            R"(    "background": {
      "color": 255
    },
    "name_outline": 0,
    "open_key": {
      "combo": {
        "modifiers": 3,
        "vk": 75
)");
}

TEST(ConfigWrite, OptionalSettingsKeys) {
  model::Config c = model::first_run_config();
  c.settings.hide_from_capture = true;
  c.settings.name_outline = std::nullopt;
  const std::string text = model::config_to_json(c);
  EXPECT_NE(text.find("      \"text_band\": null\n    },\n    \"hide_from_capture\": true\n  },"),
            std::string::npos);
  // An empty name_outline must appear as null, because the first-run value is 0 and the two have
  // to stay distinguishable after reading.
  EXPECT_NE(text.find("\"name_outline\": null,"), std::string::npos);
  EXPECT_EQ(read_ok(text), c);
  // false is not written, and reads back as false.
  EXPECT_EQ(model::config_to_json(model::first_run_config()).find("hide_from_capture"),
            std::string::npos);
}

TEST(ConfigWrite, ItemKeysWrittenOnlyWhenTheyHoldSomething) {
  model::Config c = model::first_run_config();
  model::Item plain;
  plain.name = "a";
  plain.kind = model::ItemKind::app;
  model::Item full = plain;
  full.text_send.enter_at_end = true;
  full.run_as_admin = true;
  full.keep_open = true;
  c.library.tabs[0].items = {plain, full};
  const std::string text = model::config_to_json(c);
  // This slice covers the plain item. No comma follows "folder_view", which shows that it is the
  // last key and that text_send, run_as_admin and keep_open were left out.
  EXPECT_EQ(lines_between(text, "\"row\"", "\"folder_view\""),
            R"(            "row": 0,
            "col": 0,
            "name": "a",
            "kind": "app",
            "target": "",
            "params": "",
            "dir": "",
            "show": "normal",
            "tip": "",
            "icon": null,
            "folder_view": "files_and_folders")");
  // The inner find locates the first item's "row", and the + 1 steps past it so that the outer
  // find lands on the second item.
  const std::size_t second = text.find("\"row\"", text.find("\"row\"") + 1);
  // The comparison runs to the end of the document, so it also fixes the closing brackets and the
  // absence of a final newline.
  EXPECT_EQ(text.substr(text.find("\"folder_view\"", second)),
            R"("folder_view": "files_and_folders",
            "text_send": {
              "enter_at_end": true
            },
            "run_as_admin": true,
            "keep_open": true
          }
        ],
        "view": null
      }
    ],
    "last_tab": 0
  }
})");
  EXPECT_EQ(read_ok(text), c);
}

TEST(ConfigWrite, StyleWithOneFieldWritesAllFourteenKeys) {
  model::Config c = model::first_run_config();
  model::Item item;
  // Only valign is set. That is enough for the whole style to be written: unset optional fields
  // appear as null, while halign has no empty state and shows its default, "center".
  item.style.valign = model::VAlign::top;
  c.library.tabs[0].items = {item};
  const std::string text = model::config_to_json(c);
  EXPECT_EQ(lines_between(text, "\"style\"", "\"band\""),
            R"(            "style": {
              "bg": null,
              "fg": null,
              "size_pt": null,
              "valign": "top",
              "halign": "center",
              "show_name": null,
              "show_icon": null,
              "icon_pct": null,
              "font": null,
              "line": null,
              "outline": null,
              "show_border": null,
              "show_bg": null,
              "band": null)");
  // An empty style leaves the key out altogether.
  c.library.tabs[0].items[0].style = model::TileStyle{};
  EXPECT_EQ(model::config_to_json(c).find("\"style\""), std::string::npos);
}

TEST(ConfigWrite, TextsAreEscapedOnlyWhereJsonNeedsIt) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  // The first case is split because a raw string cannot express \x7f as an escape. In the fourth,
  // the characters to escape sit at bytes 7, 16 and 31, at the edges of eight-byte groups. The
  // fifth pairs them with their neighbours, such as 0x1f with 0x20, and passes a lone 0x80 through
  // unchanged. The last gives its length because a plain literal would end at the NUL.
  const Case cases[] = {
      {"\"\\\t\n\x01\x1f\x7f/日本語\b\f\r", R"("\"\\\t\n\u0001\u001f)"
                                            "\x7f"
                                            R"(/日本語\b\f\r")"},
      {"", R"("")"},
      {"plain text longer than eight bytes", R"("plain text longer than eight bytes")"},
      {"0123456\"89abcdef\\hijklmnopqrstu\x02", R"("0123456\"89abcdef\\hijklmnopqrstu\u0002")"},
      {"\x1f\x20\x21\x22\x23\x5b\x5c\x5d\x7e\x80", "\"\\u001f !\\\"#[\\\\]~\x80\""},
      {std::string_view("a\0b", 3), R"("a\u0000b")"},
  };
  for (const Case& c : cases) {
    json::Output out;
    json::append_string(out, c.text);
    EXPECT_EQ(std::move(out).take(), c.expected) << c.text;
  }
}

TEST(ConfigWrite, FloatForms) {
  struct Case {
    float value;
    const char* expected;
  };
  // Whole numbers keep a ".0" unless an exponent is used. The table brackets both switches to
  // exponent form: 1e12 is still spelled out but 1e13 is not, and 0.000001 is but 2.5e-7 is not.
  // Digits are the fewest that identify the float, so 1.4e-45f becomes 1e-45.
  const Case cases[] = {
      {9.0f, "9.0"},
      {9.75f, "9.75"},
      {62.5f, "62.5"},
      {1.2f, "1.2"},
      {0.5f, "0.5"},
      {0.000001f, "0.000001"},
      {1e13f, "1e+13"},
      {2.5e-7f, "2.5e-7"},
      {1500.0f, "1500.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-9.75f, "-9.75"},
      {123456790000.0f, "123456790000.0"},
      {1e12f, "1000000000000.0"},
      {3.4028235e38f, "3.4028235e+38"},
      {1.0e-7f, "1e-7"},
      {0.1f, "0.1"},
      {16777216.0f, "16777216.0"},
      {1.4e-45f, "1e-45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::float_text(c.value), c.expected);
  }
}

TEST(ConfigWrite, FloatsThatAreNotFiniteNeverBreakTheNextRead) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  model::Config c = model::first_run_config();
  // JSON has no spelling for NaN or infinity, so such values must be replaced for the file to stay
  // readable. In plain fields NaN comes back as 0 and an infinity as the largest finite float of
  // the same sign.
  c.settings.name_line = std::numeric_limits<float>::quiet_NaN();
  c.settings.fonts.name.size_pt = kInf;
  c.settings.fonts.title.size_pt = -kInf;
  model::Item item;
  item.style.icon_pct = kInf;
  item.style.size_pt = std::numeric_limits<float>::quiet_NaN();
  item.style.line = 1.5f;
  c.library.tabs[0].items = {item};

  const model::Config back = read_ok(model::config_to_json(c));
  EXPECT_EQ(back.settings.name_line, 0.0f);
  EXPECT_EQ(back.settings.fonts.name.size_pt, std::numeric_limits<float>::max());
  EXPECT_EQ(back.settings.fonts.title.size_pt, -std::numeric_limits<float>::max());
  const model::TileStyle& style = back.library.tabs[0].items[0].style;
  // Optional fields come back empty instead of clamped, even for infinity, and the valid line
  // width beside them is kept.
  EXPECT_EQ(style.icon_pct, std::nullopt);
  EXPECT_EQ(style.size_pt, std::nullopt);
  EXPECT_EQ(style.line, std::optional(1.5f));
}

TEST(ConfigWrite, HugeFloatsInAFileSurviveTwoSaves) {
  // 1e39 and 1e300 are valid JSON numbers but exceed the float maximum of about 3.4e38. They must
  // settle at that limit after one save, so that a second save changes nothing.
  const std::string text = fixtures::doc_with_settings(
      R"("name_line":1e39,"fonts":{"title":{"face":"M","size_pt":1e300,"bold":false,"italic":false},)"
      R"("tab_active":{"face":"M","size_pt":-1e39,"bold":true,"italic":false},)"
      R"("tab":{"face":"M","size_pt":9,"bold":false,"italic":false},)"
      R"("name":{"face":"M","size_pt":9,"bold":false,"italic":false}})");
  const std::string first_save = model::config_to_json(read_ok(text));
  const std::string second_save = model::config_to_json(read_ok(first_save));
  EXPECT_EQ(first_save, second_save);
  EXPECT_NE(first_save.find("\"name_line\": 3.4028235e+38"), std::string::npos);
  EXPECT_NE(first_save.find("\"size_pt\": -3.4028235e+38"), std::string::npos);
}

// Every readable fixture writes back to a text that reads to the same
// records, and writing those gives the same text again.
TEST(ConfigWrite, RoundTrip) {
  // Many of these inputs differ from the writer's own layout: records given as arrays, an unknown
  // key, escapes such as \/, and the integer limits 4294967295 and -2147483648. The loop therefore
  // compares records with records and one written text with the next, not with the input.
  const std::string texts[] = {
      std::string(fixtures::kFirstRun),
      std::string(fixtures::kEverything),
      fixtures::doc_with_settings(""),
      fixtures::doc_with_settings(R"("foo":[1,{"b":2}],"name_outline":null,"tile_look":{})"),
      fixtures::doc_with_item(R"("style":{"hide_name":true,"text_band":true,"bg":5})"),
      fixtures::doc_with_item(R"("style":{"band":{"none":null},"outline":{"none":null}})"),
      fixtures::doc_with_items(R"([0,0,"a","app","t","","","normal","",["f",3],"folders_only"])"),
      R"({"version":4294967295,"settings":[64,"night","list",["a"],false],"library":[1,2,[["T",[]]],9]})",
      fixtures::doc_with_items(
          R"({"row":1,"col":2,"name":"\ud83d\ude00 \u00e9\t","kind":"url","target":"\/","params":"",)"
          R"("dir":"","show":"minimized","tip":"\u0000","icon":{"file":"x","index":-2147483648},)"
          R"("folder_view":"folders_only"})"),
  };
  for (const std::string& text : texts) {
    const model::Config first = read_ok(text);
    const std::string written = model::config_to_json(first);
    const model::Config second = read_ok(written);
    EXPECT_EQ(second, first) << text;
    EXPECT_EQ(model::config_to_json(second), written) << text;
  }
}

TEST(ConfigWrite, EverythingFixtureIsWrittenBackByteForByte) {
  // Stricter than the round trip: the fixture itself has to be in the writer's exact layout, so a
  // change to key order, indentation or number form must be made in the fixture as well.
  EXPECT_EQ(model::config_to_json(read_ok(fixtures::kEverything)), fixtures::kEverything);
}

}  // namespace
