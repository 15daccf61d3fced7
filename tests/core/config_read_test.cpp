// Reading config.json: what each key takes, what it refuses, and the exact
// error texts with their positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/model.h"
#include "tests/core/config_fixtures.h"

namespace {

using fixtures::doc;
using fixtures::doc_with_item;
using fixtures::doc_with_items;
using fixtures::doc_with_settings;
using fixtures::item_with;

// Besides the error, a failure prints the document, since the tests build most of their texts from
// pieces. After a failed load the caller goes on with a default Config.
model::Config read_ok(const std::string& text) {
  auto result = model::config_from_json(text);
  EXPECT_TRUE(result.has_value()) << result.error() << "\n" << text;
  return result.value_or(model::Config{});
}

// The counterpart of read_ok for texts that must be refused. It returns the complete error text;
// callers that do not care about the position pass the result through message_of.
std::string read_error(const std::string& text) {
  auto result = model::config_from_json(text);
  EXPECT_FALSE(result.has_value()) << text;
  // If the text loads after all, an empty string is returned, because error() may not be called on
  // a successful result. The caller's comparison with the expected message then fails as well.
  return result ? std::string() : result.error();
}

// The message without its position, for errors whose column is ours to pick.
std::string message_of(const std::string& error) {
  // The search runs from the end because a message can quote text from the document, which might
  // itself contain these words. Without a match rfind gives npos, and substr then returns the
  // whole string.
  return error.substr(0, error.rfind(" at line "));
}

// Uses at() so that a missing tab or item throws instead of reading out of bounds. The reference
// points into the given Config: a caller passing the temporary from read_ok must copy what it
// needs within the same expression, as the tests here do.
const model::Item& only_item(const model::Config& c) { return c.library.tabs.at(0).items.at(0); }

// A text and the error it must give. The tests that compare through message_of fill expected with
// the message alone, without a position.
struct ErrorCase {
  std::string text;
  std::string expected;  // the whole error text, position included
};

// Lines count from 1 and columns count the bytes read on the current line, so a column of 0 means
// nothing has been read since the last newline.
TEST(ConfigRead, ErrorsWithTheirPositions) {
  // A document that loads, so the rows built on it fail only because of what is put before or
  // after it.
  const std::string valid = doc_with_settings("");
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   \n  ", "EOF while parsing a value at line 2 column 2"},
      {"{}", "missing field `version` at line 1 column 2"},
      {"\xEF\xBB\xBF" + valid, "expected value at line 1 column 1"},
      {valid + "x", "trailing characters at line 1 column " + std::to_string(valid.size() + 1)},
      {valid + "\n  }", "trailing characters at line 2 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"version")", "EOF while parsing an object at line 1 column 10"},
      {R"({"version" 1})", "expected `:` at line 1 column 12"},
      {R"({"version":1 "settings"})", "expected `,` or `}` at line 1 column 14"},
      {R"({"version":1,})", "trailing comma at line 1 column 14"},
      {R"({"version":1,)", "EOF while parsing a value at line 1 column 13"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"version":tru})", "expected ident at line 1 column 15"},
      {R"({"version":nul)", "EOF while parsing a value at line 1 column 14"},
      {R"({"version":01})", "invalid number at line 1 column 13"},
      {R"({"version":1.})", "invalid number at line 1 column 14"},
      {R"({"version":1e+})", "invalid number at line 1 column 15"},
      {R"({"version":-})", "invalid number at line 1 column 13"},
      {R"({"version":-)", "EOF while parsing a value at line 1 column 12"},
      {R"({"version":+1})", "expected value at line 1 column 12"},
      {R"({"x\q":1})", "invalid escape at line 1 column 5"},
      {R"({"\u12":1})", "unexpected end of hex escape at line 1 column 7"},
      {R"({"\u12)", "EOF while parsing a string at line 1 column 6"},
      {R"({"\uD800":1})", "lone leading surrogate in hex escape at line 1 column 9"},
      {R"({"\uD800\n":1})", "lone leading surrogate in hex escape at line 1 column 10"},
      {R"({"\uDC00":1})", "invalid unicode code point at line 1 column 8"},
      {R"({"\uD800\u0041":1})", "invalid unicode code point at line 1 column 14"},
      {"{\"a\tb\":1}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"{\"a\nb\":1}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{\"a\xFF\":1}", "invalid unicode code point at line 1 column 4"},
      {"{\"a\xC0\xAF\":1}", "invalid unicode code point at line 1 column 4"},
      {"{\"a\xED\xA0\x80\":1}", "invalid unicode code point at line 1 column 4"},
      {R"({"abc)", "EOF while parsing a string at line 1 column 5"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"null", "invalid type: null, expected struct Config at line 1 column 4"},
      {"{\n  \"version\": 1,\n  \"settings\": x", "expected value at line 3 column 15"},
      {R"({"version":1e999})", "number out of range at line 1 column 16"},
  };
  // The whole text is compared here, so a change in how the reader counts columns shows up even if
  // the wording stays the same.
  for (const ErrorCase& c : cases) EXPECT_EQ(read_error(c.text), c.expected) << c.text;
}

// Checks wording only, through message_of. The reader stops at the first bad value, so most of
// these documents can leave out later keys and pass an empty library.
TEST(ConfigRead, WrongValuesNameWhatWasFoundAndExpected) {
  // A whole number outside the key's range is an invalid value, while something of another sort is
  // an invalid type. That makes 64.0 a type error for an integer key although it is whole.
  // 18446744073709551616 is 2^64, one more than 64 bits can hold, so it is taken as a floating
  // point number and reported as one. Unknown names list the allowed ones, joined by "or" when
  // there are two and introduced by "one of" when there are three or more.
  const ErrorCase cases[] = {
      {doc_with_settings(R"("tile_gap":300)"), "invalid value: integer `300`, expected u8"},
      {doc(R"("tile_dip":64.0,"theme":"light")", ""),
       "invalid type: floating point `64.0`, expected u16"},
      {doc(R"("tile_dip":-0.0)", ""), "invalid type: floating point `-0.0`, expected u16"},
      {doc(R"("tile_dip":18446744073709551616)", ""),
       "invalid type: floating point `1.8446744073709552e+19`, expected u16"},
      {doc(R"("tile_dip":"64")", ""), "invalid type: string \"64\", expected u16"},
      {doc(R"("tile_dip":[64])", ""), "invalid type: sequence, expected u16"},
      {doc(R"("tile_dip":64,"theme":"light","view":"tile","excluded":{})", ""),
       "invalid type: map, expected a sequence"},
      {doc(R"("tile_dip":64,"theme":"light","view":"tile","excluded":[1])", ""),
       "invalid type: integer `1`, expected a string"},
      {doc(R"("tile_dip":64,"theme":"light","view":"tile","excluded":[],"autostart":null)", ""),
       "invalid type: null, expected a boolean"},
      {doc_with_settings(R"("name_line":"1.2")"), "invalid type: string \"1.2\", expected f32"},
      {doc_with_settings(R"("name_line":null)"), "invalid type: null, expected f32"},
      {doc_with_settings(R"("custom_colors":[-1])"), "invalid value: integer `-1`, expected u32"},
      {doc_with_settings(R"("custom_colors":[4294967296])"),
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":"1"})", "invalid type: string \"1\", expected u32"},
      {R"({"version":1,"settings":"x"})", "invalid type: string \"x\", expected struct Settings"},
      {R"({"version":1,"settings":true})",
       "invalid type: boolean `true`, expected struct Settings"},
      {doc(R"("tile_dip":"a\"b\\c\td")", ""),
       "invalid type: string \"a\\\"b\\\\c\\td\", expected u16"},
      // Enumerations.
      {doc(R"("tile_dip":64,"theme":"dark")", ""),
       "unknown variant `dark`, expected `light` or `night`"},
      {doc(R"("tile_dip":64,"theme":null)", ""), "expected value"},
      {doc(R"("tile_dip":64,"theme":1)", ""), "expected value"},
      {doc(R"("tile_dip":64,"theme":{"light":1})", ""), "invalid type: integer `1`, expected unit"},
      {doc(R"("tile_dip":64,"theme":{"light":null,"x":1})", ""), "expected value"},
      {doc(R"("tile_dip":64,"theme":{1:null})", ""),
       "invalid type: integer `1`, expected variant identifier"},
      {doc(R"("tile_dip":64,"theme":{})", ""), "expected value"},
      {doc_with_settings(R"("open_key":"combo")"),
       "invalid type: unit variant, expected struct variant"},
      {doc_with_settings(R"("open_key":"triple_ctrl")"),
       "unknown variant `triple_ctrl`, expected one of `double_ctrl`, `combo`, `off`"},
      {doc_with_settings(R"("open_key":1)"), "expected value"},
      {doc_with_settings(R"("open_key":{"combo":[3]})"),
       "invalid length 1, expected struct variant OpenKey::Combo with 2 elements"},
      {doc_with_settings(R"("open_key":{"combo":null})"),
       "invalid type: null, expected struct variant OpenKey::Combo"},
      {doc_with_settings(R"("open_key":{"combo":{"modifiers":3}})"), "missing field `vk`"},
      {doc_with_settings(R"("background":"color")"),
       "invalid type: unit variant, expected newtype variant"},
      {doc_with_settings(R"("background":{"color":255,"x":1})"), "expected value"},
      {doc_with_settings(R"("background":{"image":{"path":"p"}})"), "missing field `fit`"},
      {doc_with_settings(R"("background":{"image":["p"]})"),
       "invalid length 1, expected struct variant Background::Image with 3 elements"},
      {doc_with_settings(R"("tile_look":{"show_name":null})"),
       "invalid type: null, expected a boolean"},
      {doc_with_settings(R"("tile_look":{"text_band":256})"),
       "invalid value: integer `256`, expected u8"},
      {doc_with_settings(
           R"("fonts":{"title":{"face":"M","size_pt":9,"bold":false,"italic":false}})"),
       "missing field `tab_active`"},
      {doc_with_settings(R"("fonts":{"title":["M",9,false]})"),
       "invalid length 3, expected struct FontSpec with 4 elements"},
      {R"({"version":1,"settings":[64,"light","tile",[]]})",
       "invalid length 4, expected struct Settings with 21 elements"},
      {R"({"version":1,"settings":[64,"light","tile",[],true,)" +
           std::string(R"({"title":null}]})"),
       "invalid type: null, expected struct FontSpec"},
  };
  // The position is cut off before comparing, so these rows do not depend on the length of the
  // fixture text.
  for (const ErrorCase& c : cases) EXPECT_EQ(message_of(read_error(c.text)), c.expected) << c.text;
}

// Each string is given to tile_dip, which takes a number, so the reader refuses it and quotes it
// back in the message. That quotation is what is tested.
TEST(ConfigRead, StringsInMessagesShowControlCharactersEscaped) {
  // The two spellings differ because the reader first decodes the JSON escape and then escapes the
  // resulting character in its own style.
  struct Case {
    std::string value;  // a JSON string as the file spells it
    std::string shown;  // how "invalid type" shows it
  };
  const Case cases[] = {
      {R"("\u0000")", R"("\0")"},
      {R"("\u0001")", R"("\u{1}")"},
      {R"("\u001f")", R"("\u{1f}")"},
      {R"("\u007f")", R"("\u{7f}")"},
      {R"("\u0080")", R"("\u{80}")"},
      {R"("a\u0085b")", R"("a\u{85}b")"},
      {"\"\xC2\x9F\"", R"("\u{9f}")"},
      {R"("\u00a0é\u3042")", "\"\u00A0é\u3042\""},
  };
  // tile_dip is the first and only setting here, so its error comes before any complaint about
  // missing keys.
  for (const Case& c : cases)
    EXPECT_EQ(message_of(read_error(doc(R"("tile_dip":)" + c.value, ""))),
              "invalid type: string " + c.shown + ", expected u16")
        << c.value;
}

// Each width's limits, the whole number -0 (which is 0), and a float form of
// zero, which an integer key refuses.
TEST(ConfigRead, IntegerKeysTakeEveryWholeNumberOfTheirRange) {
  // Ties an integer width to a real key: doc writes a value into a document at that key, and read
  // gets it back from the loaded Config as text. Both are plain function pointers, so the lambdas
  // assigned to them must not capture anything.
  struct Key {
    std::string (*doc)(std::string_view value);
    std::string (*read)(const model::Config&);
  };
  // tile_gap is an optional setting, so it can simply be added after the required ones.
  const Key u8{
      [](std::string_view v) { return doc_with_settings(R"("tile_gap":)" + std::string(v)); },
      [](const model::Config& c) { return std::to_string(c.settings.tile_gap); }};
  const Key u16{
      [](std::string_view v) { return doc_with_settings(R"("close_delay_ms":)" + std::string(v)); },
      [](const model::Config& c) { return std::to_string(c.settings.close_delay_ms); }};
  const Key u32{
      [](std::string_view v) { return doc_with_settings(R"("tile_border":)" + std::string(v)); },
      [](const model::Config& c) { return std::to_string(c.settings.tile_border); }};
  // The widest unsigned key is in the library, so the document is built with doc and the three
  // other library keys are written out.
  const Key usize{[](std::string_view v) {
                    return doc(fixtures::kRequiredSettings,
                               R"("cols":6,"rows":5,"tabs":[],"last_tab":)" + std::string(v));
                  },
                  [](const model::Config& c) { return std::to_string(c.library.last_tab); }};
  // The icon index is the signed key, reached through an item because it lies inside the icon
  // object.
  const Key i32{[](std::string_view v) {
                  return doc_with_item(R"("icon":{"file":"f","index":)" + std::string(v) + "}");
                },
                [](const model::Config& c) { return std::to_string(only_item(c).icon->index); }};
  // Refers to its Key instead of copying it, so the keys above must outlive the table.
  struct Case {
    const Key& key;
    std::string_view value;
    std::string_view outcome;  // the number read, or the error without its position
  };
  // Each width is tried at its limit and one step beyond: 255 is read for u8 and 256 refused. One
  // past the usize limit is reported as a wrong type and not a wrong value, because 2^64 no longer
  // fits an integer and has become a floating point number. The minus sign of -0 is harmless, but
  // a decimal point or an exponent makes a float, so -0.0 and 0e0 are refused although they equal
  // zero.
  const Case cases[] = {
      {u8, "255", "255"},
      {u8, "256", "invalid value: integer `256`, expected u8"},
      {u8, "-1", "invalid value: integer `-1`, expected u8"},
      {u8, "-0", "0"},
      {u16, "65535", "65535"},
      {u16, "65536", "invalid value: integer `65536`, expected u16"},
      {u16, "-0", "0"},
      {u32, "4294967295", "4294967295"},
      {u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {u32, "-0", "0"},
      {usize, "18446744073709551615", "18446744073709551615"},
      {usize, "18446744073709551616",
       "invalid type: floating point `1.8446744073709552e+19`, expected usize"},
      {usize, "-0", "0"},
      {i32, "2147483647", "2147483647"},
      {i32, "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {i32, "-2147483648", "-2147483648"},
      {i32, "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {i32, "-0", "0"},
      {i32, "-0.0", "invalid type: floating point `-0.0`, expected i32"},
      {i32, "0e0", "invalid type: floating point `0.0`, expected i32"},
  };
  for (const Case& c : cases) {
    const std::string text = c.key.doc(c.value);
    const auto result = model::config_from_json(text);
    // One comparison serves both outcomes, since the number read and the error message are both
    // text. A value wrongly accepted or wrongly refused shows up as a mismatch between the two.
    EXPECT_EQ(result ? c.key.read(*result) : message_of(result.error()), c.outcome) << text;
  }
}

// A missing key is known only when its object ends, so it is placed at the closing brace. A
// repeated key is refused even if the second value would be valid.
TEST(ConfigRead, MissingAndDuplicateKeysArePlacedAtTheirBrace) {
  // The column of a missing key is that of the closing brace of its object.
  const std::string no_autostart =
      doc(R"("tile_dip":64,"theme":"light","view":"tile","excluded":[])", "");
  // find gives the zero-based index of the bracket that closes the excluded list. The brace is the
  // next byte, and one more turns the index into a column counted from 1, hence the 2.
  const std::size_t brace = no_autostart.find("]}") + 2;
  EXPECT_EQ(read_error(no_autostart),
            "missing field `autostart` at line 1 column " + std::to_string(brace));
  // Leaving out the first key as well as autostart shows that the missing key earliest in key
  // order is the one named.
  EXPECT_EQ(message_of(read_error(doc(R"("theme":"light","view":"tile","excluded":[])", ""))),
            "missing field `tile_dip`");
  // doc_with_settings already contains the theme, so adding it again makes the duplicate.
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("theme":"night")"))),
            "duplicate field `theme`");
  // A key spelt with an escape is still that key.
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("th\u0065me":"night")"))),
            "duplicate field `theme`");
  EXPECT_EQ(
      message_of(read_error(doc(fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[])"))),
      "missing field `last_tab`");
}

// Were one of these checks lost, a file without the key would load with a
// default, and the next save would replace the good backup with it.
TEST(ConfigRead, EveryRequiredKeyOfEveryRecordIsMissedAtItsClosingBrace) {
  // One kind of JSON object, together with a document that is valid everywhere except at the place
  // where the object goes.
  struct Record {
    std::string_view name;
    std::string document;  // holding the record's object at the "@"
    std::vector<std::string> required;  // its required members, in key order
  };
  // A complete font, used for the members of the font set that are not being tested. Were one of
  // them incomplete, its own error would hide the expected one.
  const std::string font = R"({"face":"M","size_pt":9,"bold":false,"italic":false})";
  // A complete library, so that documents testing the version or the settings do not fail for lack
  // of one.
  const std::string library = R"({"cols":6,"rows":5,"tabs":[],"last_tab":0})";
  // Only required members are listed; keys that may be absent, such as a tab's view, an item's
  // icon or an image's opacity, do not belong here. Each member must begin with its quoted key,
  // because the loop below takes the name from it. A new required key needs an entry in its
  // record, or the final read of the complete object fails.
  const Record records[] = {
      {"Config",
       "@",
       {R"("version":1)", R"("settings":{)" + std::string(fixtures::kRequiredSettings) + "}",
        R"("library":)" + library}},
      {"Settings",
       R"({"version":1,"settings":@,"library":)" + library + "}",
       {R"("tile_dip":64)", R"("theme":"light")", R"("view":"tile")", R"("excluded":[])",
        R"("autostart":true)"}},
      {"FontSet",
       doc_with_settings(R"("fonts":@)"),
       {R"("title":)" + font, R"("tab_active":)" + font, R"("tab":)" + font,
        R"("name":)" + font}},
      {"FontSpec",
       doc_with_settings(R"("fonts":{"title":@,"tab_active":)" + font + R"(,"tab":)" + font +
                         R"(,"name":)" + font + "}"),
       {R"("face":"M")", R"("size_pt":9)", R"("bold":false)", R"("italic":false)"}},
      {"OpenKey::Combo", doc_with_settings(R"("open_key":{"combo":@})"),
       {R"("modifiers":3)", R"("vk":75)"}},
      {"Background::Image", doc_with_settings(R"("background":{"image":@})"),
       {R"("path":"p")", R"("fit":"fill")"}},
      {"Library",
       R"({"version":1,"settings":{)" + std::string(fixtures::kRequiredSettings) +
           R"(},"library":@})",
       {R"("cols":6)", R"("rows":5)", R"("tabs":[])", R"("last_tab":0)"}},
      {"Tab",
       doc(fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[@],"last_tab":0)"),
       {R"("name":"T")", R"("items":[])"}},
      {"Item",
       doc_with_items("@"),
       {R"("row":0)", R"("col":0)", R"("name":"a")", R"("kind":"app")", R"("target":"t")",
        R"("params":"")", R"("dir":"")", R"("show":"normal")", R"("tip":"")",
        R"("folder_view":"files_and_folders")"}},
      {"IconRef", doc_with_item(R"("icon":@)"), {R"("file":"f")", R"("index":0)"}},
      {"FaceSpec", doc_with_item(R"("style":{"font":@})"),
       {R"("face":"M")", R"("bold":false)", R"("italic":false)"}},
  };
  for (const Record& record : records) {
    // The first @ marks the place, so neither the documents nor the texts built into them may
    // contain another one before it.
    const std::size_t at = record.document.find('@');
    // Without the marker the replace below would be called with npos and throw, so the test stops
    // here and names the record.
    ASSERT_NE(at, std::string::npos) << record.name;
    // Leaves out one required member at a time and keeps the others, so just one key can be
    // reported.
    for (std::size_t missing = 0; missing < record.required.size(); ++missing) {
      std::string object = "{";
      for (std::size_t i = 0; i < record.required.size(); ++i) {
        if (i == missing) continue;
        // A size above 1 means a member already follows the opening brace. Testing the size and
        // not the index keeps the commas right when the first member is the one left out.
        if (object.size() > 1) object += ',';
        object += record.required[i];
      }
      object += '}';
      const std::string& member = record.required[missing];
      // Cuts the key out from between its quotes. For "tile_dip":64 the second quote is at index
      // 9, so 8 characters are taken from index 1.
      const std::string key = member.substr(1, member.find('"', 1) - 1);
      // Works on a copy because the document with its marker is needed again for the next missing
      // key.
      std::string text = record.document;
      text.replace(at, 1, object);
      // The object starts at the zero-based index at, so its last byte, the closing brace, is at
      // index at + size - 1, which is column at + size counted from 1. This holds because the
      // documents have no line breaks.
      EXPECT_EQ(read_error(text), "missing field `" + key + "` at line 1 column " +
                                      std::to_string(at + object.size()))
          << record.name;
    }
    // With nothing left out the object must load, which shows that the errors above came from the
    // missing key and that the list of required members is sufficient.
    std::string whole = "{";
    for (const std::string& member : record.required)
      whole += (whole.size() > 1 ? "," : "") + member;
    // The copy is a temporary that lives until the end of this statement, long enough for read_ok.
    // Its result is not needed, since read_ok itself reports a failure.
    read_ok(std::string(record.document).replace(at, 1, whole + "}"));
  }
}

// Optional settings take their defaults when absent, and numbers are held only to the range of
// their type.
TEST(ConfigRead, SettingsDefaultsAndRanges) {
  const model::Config c = read_ok(doc_with_settings(""));
  // This also ties the fixture to the program: the five values in kRequiredSettings must equal
  // those of default_settings(), so changing one of these defaults means changing the fixture as
  // well.
  EXPECT_EQ(c.settings, model::default_settings());

  // Any number that fits the key's type is kept as it is; the reader does not limit a gap to a
  // sensible size.
  const model::Config wide = read_ok(doc_with_settings(R"("tile_gap":200)"));
  EXPECT_EQ(wide.settings.tile_gap, 200);
  // tile_dip is one of the required five, so the settings are written out in full; adding it
  // through doc_with_settings would repeat the key.
  const model::Config dip =
      read_ok(doc(R"("tile_dip":500,"theme":"light","view":"tile","excluded":[],"autostart":true)",
                  R"("cols":6,"rows":5,"tabs":[],"last_tab":0)"));
  EXPECT_EQ(dip.settings.tile_dip, 500);

  // name_outline: absent is black, null is none, a number is that colour.
  EXPECT_EQ(read_ok(doc_with_settings("")).settings.name_outline, std::optional<model::Color>(0));
  // Null has a meaning of its own here and must not be treated like an absent key, which would
  // give black.
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_outline":null)")).settings.name_outline,
            std::nullopt);
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_outline":255)")).settings.name_outline,
            std::optional<model::Color>(255));

  // A choice without a value can be written as its name or as an object with that name and null.
  // Both forms must be read.
  EXPECT_TRUE(std::holds_alternative<model::OpenKeyOff>(
      read_ok(doc_with_settings(R"("open_key":{"off":null})")).settings.open_key));
  // The array form lists the members in key order, so 3 is the modifiers and 75 the vk.
  EXPECT_EQ(read_ok(doc_with_settings(R"("open_key":{"combo":[3,75]})")).settings.open_key,
            model::OpenKey(model::OpenKeyCombo{3, 75}));
  EXPECT_EQ(read_ok(doc_with_settings(R"("background":{"none":null})")).settings.background,
            model::Background(model::BackgroundNone{}));

  // Neither text gives an opacity, so the 100 expected here is the default the reader fills in.
  const model::BackgroundImage tiled{"p", model::Fit::tile, 100};
  EXPECT_EQ(read_ok(doc_with_settings(R"("background":{"image":{"path":"p","fit":"tile"}})"))
                .settings.background,
            model::Background(tiled));
  // The array may end before the optional opacity but not before the required fit; ["p"] alone is
  // refused with an invalid length.
  const model::BackgroundImage filled{"p", model::Fit::fill, 100};
  EXPECT_EQ(
      read_ok(doc_with_settings(R"("background":{"image":["p","fill"]})")).settings.background,
      model::Background(filled));

  // No member of tile_look is required, so an empty object is the same as the default look.
  EXPECT_EQ(read_ok(doc_with_settings(R"("tile_look":{})")).settings.tile_look, model::TileLook{});
  EXPECT_EQ(read_ok(doc_with_settings(R"("tile_look":{"text_band":null})")).settings.tile_look,
            model::TileLook{});

  // The array form: the required values, then defaults.
  const model::Config array =
      read_ok(R"({"version":1,"settings":[64,"light","tile",[],true],"library":[6,5,[],0]})");
  // The five values in the array are those of kRequiredSettings, so the result must equal the
  // defaults just as the object form does.
  EXPECT_EQ(array.settings, model::default_settings());
  // Columns 6 and rows 5 differ, so reading the two in the wrong order would be noticed.
  EXPECT_EQ(array.library.cols, 6);
  EXPECT_EQ(array.library.rows, 5);
  EXPECT_TRUE(array.library.tabs.empty());
}

// Keys the reader does not know are skipped at each level, whatever their value, and do not come
// back when the configuration is written.
TEST(ConfigRead, UnknownKeysAreReadAndDropped) {
  // The repeated foo shows that duplicates are refused only for known keys. Key names are matched
  // by exact case, so Theme is an unknown key; otherwise it would clash with the theme already
  // present. tile_gap comes last to show that reading continues properly after the skipped values.
  const std::string text =
      doc_with_settings(R"("foo":1,"foo":{"a":[1,2,{"b":null}]},"Theme":"x","tile_gap":7)");
  EXPECT_EQ(read_ok(text).settings.tile_gap, 7);
  EXPECT_EQ(model::config_to_json(read_ok(text)).find("foo"), std::string::npos);
  // Puts unknown keys into the item and into its style, icon and text_send objects. Row differs
  // from the known row only by case and must not change it.
  const std::string item = doc_with_item(
      R"("Row":5,"extra":[true,false],"style":{"zz":{"q":1}},"icon":{"file":"f","index":1,"x":2},)"
      R"("text_send":{"enter_at_end":true,"later":null})");
  // The expected item is the plain one plus the two members that were really set, so comparing
  // whole items also catches a skipped value that leaked into some other field.
  model::Item expected = only_item(read_ok(doc_with_item("")));
  expected.icon = model::IconRef{"f", 1};
  expected.text_send.enter_at_end = true;
  EXPECT_EQ(only_item(read_ok(item)), expected);
  // The same for the library and for a tab, with the unknown keys placed between known ones.
  const model::Config tabs =
      read_ok(doc(fixtures::kRequiredSettings, R"("cols":6,"extra":1,"rows":5,"tabs":[{"name":"T",)"
                                               R"("old":"x","items":[]}],"last_tab":0,"zz":[])"));
  EXPECT_EQ(tabs.library.tabs.at(0).name, "T");
  const std::string written = model::config_to_json(tabs);
  // The quotes are part of the search, so only a key or string with exactly this name would match.
  for (const char* dropped : {"\"extra\"", "\"old\"", "\"zz\""})
    EXPECT_EQ(written.find(dropped), std::string::npos) << dropped;
  // An unknown value must still be well-formed JSON.
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":[1,])"))), "trailing comma");
  // This and the lines below repeat the syntax errors of ordinary values inside a skipped one:
  // separators, key types, escapes, numbers and literals are still checked.
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":{"a":1,})"))), "trailing comma");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":[1 2])"))), "expected `,` or `]`");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":{"a" 1})"))), "expected `:`");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":{3:1})"))), "key must be a string");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":"\x")"))), "invalid escape");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":01)"))), "invalid number");
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("foo":nope)"))), "expected ident");
  // Skipping checks the form only, so a huge number is no error there.
  EXPECT_TRUE(model::config_from_json(doc_with_settings(R"("foo":1e999)")).has_value());
}

// An unknown value may be nested to any depth, so the reader has to skip it without a function
// call per level; a recursive skip would risk running out of stack at this depth.
TEST(ConfigRead, DeepNestingUnderAnUnknownKeyNeverRecurses) {
  // Far deeper than a real file would be, while the text stays small: 200000 bytes for the lists.
  const std::size_t depth = 100000;
  const std::string open(depth, '[');
  const std::string close(depth, ']');
  EXPECT_TRUE(model::config_from_json(doc_with_settings(R"("deep":)" + open + close)).has_value());

  std::string objects;
  // Each step opens an object and writes the key whose value is the next object. The innermost
  // value is the 0 added below.
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
  objects += "0" + std::string(depth, '}');
  EXPECT_TRUE(model::config_from_json(doc_with_settings(R"("deep":)" + objects)).has_value());

  // The text ends while the lists are still open, which tests the error path at full depth.
  const std::string unclosed = R"({"version":1,"settings":{"deep":)" + open;
  // The innermost open value is a list, so the message speaks of a list although objects surround
  // it. The text is one line, so its length is also the column of the last byte.
  EXPECT_EQ(read_error(unclosed),
            "EOF while parsing a list at line 1 column " + std::to_string(unclosed.size()));
}

// The reader takes the library as the file states it: a grid with no columns or with 65535 rows
// loads unchanged.
TEST(ConfigRead, LibraryTabsAndItems) {
  const model::Config c =
      read_ok(doc(fixtures::kRequiredSettings,
                  R"("cols":0,"rows":65535,"tabs":[{"name":"A","items":[]},)"
                  R"({"name":"B","items":[],"view":"tile","app":null}],"last_tab":7)"));
  EXPECT_EQ(c.library.cols, 0);
  EXPECT_EQ(c.library.rows, 65535);
  EXPECT_EQ(c.library.last_tab, 7u);  // not checked against the tabs
  // Guards the indexing of the two tabs below.
  ASSERT_EQ(c.library.tabs.size(), 2u);
  EXPECT_EQ(c.library.tabs[0].view, std::nullopt);
  EXPECT_EQ(c.library.tabs[1].view, std::optional(model::View::tile));
  // Null and an absent key mean the same for the app of a tab.
  EXPECT_EQ(c.library.tabs[1].app, std::nullopt);

  // Copied out of the temporary Config, and used below as the reference for the other spellings of
  // the same item.
  const model::Item plain = only_item(read_ok(doc_with_item("")));
  EXPECT_EQ(plain.icon, std::nullopt);
  EXPECT_TRUE(model::style_is_empty(plain.style));
  // The three flags are read as false when their keys are absent.
  EXPECT_FALSE(plain.text_send.enter_at_end || plain.run_as_admin || plain.keep_open);
  // A null icon is the same as no icon key, unlike style and text_send, where null is refused.
  EXPECT_EQ(only_item(read_ok(doc_with_item(R"("icon":null)"))), plain);

  // Gives the first 11 of the item's 15 values in key order, with null for the icon in tenth
  // place. The four after folder_view are optional and take their defaults, so the item equals the
  // one read from an object.
  const model::Item array = only_item(
      read_ok(doc_with_items(R"([0,0,"a","app","t","","","normal","",null,"files_and_folders"])")));
  EXPECT_EQ(array, plain);
}

TEST(ConfigRead, ItemErrors) {
  std::string no_tip(fixtures::kPlainItem);
  // Removes the tip member together with the comma before it, 9 characters in all: the comma, the
  // quoted key (5), the colon and the two quotes of the empty value. Leaving the comma would cause
  // a syntax error instead of a missing field.
  no_tip.replace(no_tip.find(R"(,"tip":"")"), 9, "");
  // The short objects such as {"row":65536} fail on their value before the missing keys are
  // noticed. In the array form, 10 values stop before the required folder_view and give an invalid
  // length. After the full 15 values another one counts as trailing characters, and a comma
  // directly before the bracket as a trailing comma.
  const ErrorCase cases[] = {
      {doc_with_items(no_tip + "}"), "missing field `tip`"},
      {doc_with_item(R"("name":"again")"), "duplicate field `name`"},
      {doc_with_items(R"({"row":65536})"), "invalid value: integer `65536`, expected u16"},
      {doc_with_items(R"({"row":-1})"), "invalid value: integer `-1`, expected u16"},
      {doc_with_items(R"({"row":1.5})"), "invalid type: floating point `1.5`, expected u16"},
      {doc_with_item(R"("style":null)"), "invalid type: null, expected struct StyleFile"},
      {doc_with_item(R"("text_send":null)"), "invalid type: null, expected struct TextSend"},
      {doc_with_item(R"("run_as_admin":null)"), "invalid type: null, expected a boolean"},
      {doc_with_item(R"("keep_open":null)"), "invalid type: null, expected a boolean"},
      {doc_with_item(R"("icon":{"file":"f"})"), "missing field `index`"},
      {doc_with_item(R"("icon":{"file":"f","index":2147483648})"),
       "invalid value: integer `2147483648`, expected i32"},
      {doc_with_item(R"("icon":{"file":"f","index":-2147483649})"),
       "invalid value: integer `-2147483649`, expected i32"},
      {doc_with_items(R"({"row":0,"col":0,"name":"a","kind":"shortcut"})"),
       "unknown variant `shortcut`, expected one of `app`, `file`, `folder`, `url`, "
       "`shell_item`, `shutdown`, `restart`, `sign_out`, `control_panel`, `keys`, `text`, "
       "`system`, `special_folder`"},
      {doc_with_items(R"([0,0,"a","app","t","","","normal","",null])"),
       "invalid length 10, expected struct Item with 15 elements"},
      {doc_with_items(R"([0,0,"a","app","t","","","normal","",null,"files_and_folders",{},)"
                      R"({},false,false,1])"),
       "trailing characters"},
      {doc_with_items(R"([0,0,"a","app","t","","","normal","",null,"files_and_folders",{},)"
                      R"({},false,false,])"),
       "trailing comma"},
      {doc(fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[{"items":[]}],"last_tab":0)"),
       "missing field `name`"},
      {doc(fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[["T"]],"last_tab":0)"),
       "invalid length 1, expected struct Tab with 5 elements"},
      {doc(fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[],"last_tab":-1)"),
       "invalid value: integer `-1`, expected usize"},
  };
  // Only the message is compared, since the column would change with the fixture text around the
  // item.
  for (const ErrorCase& c : cases) EXPECT_EQ(message_of(read_error(c.text)), c.expected) << c.text;
}

// Style members are optional, older flag names are still understood, and unset is kept apart from
// an explicit "none".
TEST(ConfigRead, TileStyle) {
  // Returns the style by value, so it is copied before the temporary Config it lies in is gone.
  const auto style = [](std::string_view members) {
    return only_item(read_ok(doc_with_item(R"("style":)" + std::string(members)))).style;
  };
  EXPECT_TRUE(model::style_is_empty(style("{}")));
  // The array form may be empty too, since a style has no required value.
  EXPECT_TRUE(model::style_is_empty(style("[]")));
  EXPECT_TRUE(model::style_is_empty(style(R"({"x":{"y":[1]}})")));

  // Unset, "none" and a value are three different bands.
  EXPECT_EQ(style(R"({"band":null})").band, std::nullopt);
  // "none" is stored as a value of its own, so a tile can state that it has no band and not merely
  // leave the question open.
  EXPECT_EQ(style(R"({"band":"none"})").band, std::optional<model::Band>(model::BandNone{}));
  EXPECT_EQ(style(R"({"band":{"none":null}})").band, std::optional<model::Band>(model::BandNone{}));
  EXPECT_EQ(style(R"({"band":{"opacity":40}})").band,
            std::optional<model::Band>(model::BandOpacity{40}));
  EXPECT_EQ(style(R"({"outline":{"color":255}})").outline,
            std::optional<model::Outline>(model::OutlineColor{255}));

  // Older flags win over the current keys.
  EXPECT_EQ(style(R"({"text_band":true,"band":"none"})").band,
            std::optional<model::Band>(model::BandOpacity{60}));
  // The older flag carries no opacity, so true is given 60.
  EXPECT_EQ(style(R"({"text_band":true})").band,
            std::optional<model::Band>(model::BandOpacity{60}));
  // False does not switch the band off; it leaves the current key in charge, and its 40 is kept.
  EXPECT_EQ(style(R"({"text_band":false,"band":{"opacity":40}})").band,
            std::optional<model::Band>(model::BandOpacity{40}));
  // The flag has the opposite sense of the current key: hide_name true becomes show_name false,
  // even against an explicit show_name true.
  EXPECT_EQ(style(R"({"hide_name":true,"show_name":true})").show_name, std::optional(false));
  // hide_name false is not turned into show_name true. The current key decides, and its null
  // leaves the value unset.
  EXPECT_EQ(style(R"({"hide_name":false,"show_name":null})").show_name, std::nullopt);
  EXPECT_EQ(style(R"({"hide_icon":true})").show_icon, std::optional(false));
  // Like hide_name, no_border is reversed and wins over the current key.
  EXPECT_EQ(style(R"({"no_border":true,"show_border":true})").show_border, std::optional(false));
  EXPECT_EQ(style(R"({"clear_bg":true})").show_bg, std::optional(false));

  EXPECT_EQ(style(R"({"icon_pct":62.5})").icon_pct, std::optional(62.5f));
  EXPECT_EQ(style(R"({"size_pt":9})").size_pt, std::optional(9.0f));
  // An empty face with both flags false is still a font that has been set, not the same as having
  // no font.
  EXPECT_EQ(style(R"({"font":{"face":"","bold":false,"italic":false}})").font,
            std::optional(model::FaceSpec{"", false, false}));
  EXPECT_EQ(style(R"({"valign":"top","halign":"right"})").valign, model::VAlign::top);

  // The array form follows the key order, older flags included.
  const model::TileStyle from_array = style(
      R"([1,2,3.5,"top","left",true,true,50,null,1.5,"none",null,null,{"opacity":20},false,true])");
  // The values are matched by position: 1 is the bg, 3.5 in third place the size, "left" in fifth
  // the halign, and the opacity object in fourteenth the band. Inserting a key into the middle of
  // the reader's order would shift these, so this test guards the order.
  EXPECT_EQ(from_array.bg, std::optional<model::Color>(1));
  EXPECT_EQ(from_array.size_pt, std::optional(3.5f));
  EXPECT_EQ(from_array.halign, model::HAlign::left);
  EXPECT_EQ(from_array.show_icon, std::optional(false));  // hide_icon true
  EXPECT_EQ(from_array.band, std::optional<model::Band>(model::BandOpacity{20}));
}

// Errors inside a style, compared without their position.
TEST(ConfigRead, TileStyleErrors) {
  // Places the style in an otherwise valid item, so that the style is the only thing that can be
  // refused.
  const auto error = [](std::string_view style) {
    return message_of(read_error(doc_with_item(R"("style":)" + std::string(style))));
  };
  // A repeated key is refused even when both values are null and would leave the member unset.
  EXPECT_EQ(error(R"({"bg":null,"bg":null})"), "duplicate field `bg`");
  EXPECT_EQ(error(R"("top")"), "invalid type: string \"top\", expected struct StyleFile");
  EXPECT_EQ(error("7"), "invalid type: integer `7`, expected struct StyleFile");
  EXPECT_EQ(error("false"), "invalid type: boolean `false`, expected struct StyleFile");
  EXPECT_EQ(error(R"({"valign":"up"})"),
            "unknown variant `up`, expected one of `top`, `middle`, `bottom`");
  EXPECT_EQ(error(R"({"halign":"centre"})"),
            "unknown variant `centre`, expected one of `left`, `center`, `right`");
  // The alignments may be left out but not set to null, unlike bg or show_name. Values that are
  // neither a name nor an object give the short message without a list of names.
  for (const char* bad : {"null", "1", "true", "[]"})
    EXPECT_EQ(error(std::string(R"({"valign":)") + bad + "}"), "expected value") << bad;
  // The names listed are those that can be written in a file. Unset is not among them, because it
  // is expressed by null.
  EXPECT_EQ(error(R"({"band":"wide"})"), "unknown variant `wide`, expected `none` or `opacity`");
  EXPECT_EQ(error(R"({"outline":"thick"})"), "unknown variant `thick`, expected `none` or `color`");
  // The name is known, but this choice needs a number with it, so the bare string is refused with
  // a different message from an unknown name.
  EXPECT_EQ(error(R"({"band":"opacity"})"), "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(error(R"({"outline":"color"})"),
            "invalid type: unit variant, expected newtype variant");
  // An object that stands for a choice must have exactly one member, so the reader expects the
  // closing brace right after the first value.
  EXPECT_EQ(error(R"({"band":{"opacity":40,"x":1}})"), "expected value");
  // For the same reason a repeated key is not reported as a duplicate here: the second member is
  // refused before its name matters.
  EXPECT_EQ(error(R"({"outline":{"color":1,"color":2}})"), "expected value");
  // The older flags take only true or false. Null is accepted by the current show_ keys but not by
  // these.
  EXPECT_EQ(error(R"({"clear_bg":null})"), "invalid type: null, expected a boolean");
  EXPECT_EQ(error(R"({"hide_icon":1})"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(error(R"({"text_band":"yes"})"), "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(error(R"({"show_icon":"yes"})"), "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(error(R"({"font":{"face":"M","italic":true}})"), "missing field `bold`");
  // Both face and italic are missing, and the one that comes first in key order is reported.
  EXPECT_EQ(error(R"({"font":{"bold":true}})"), "missing field `face`");
  EXPECT_EQ(error(R"({"font":["M",true]})"),
            "invalid length 2, expected struct FaceSpec with 3 elements");
  // The opacity is limited only by its type: 255 is the largest number that fits, and it is not
  // checked as a percentage.
  EXPECT_EQ(error(R"({"band":{"opacity":256}})"), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(error(R"({"bg":-1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(error(R"({"fg":1.5})"), "invalid type: floating point `1.5`, expected u32");
}

// A float key rounds the number to a 64-bit float and that to a 32-bit one,
// whether the text spells it as a whole number or not.
TEST(ConfigRead, FloatKeysReadEverySpellingOfANumberAlike) {
  // Two spellings of one number, without and with a fraction or exponent, and the float both must
  // give.
  struct Case {
    std::string_view whole;
    std::string_view other;
    float value;
  };
  // Near 2^53 floats are 2^30 apart. Rounding the first number to a double drops the final 1 and
  // leaves exactly the midpoint 2^53 + 2^29, which then goes to the even neighbour, 2^53.
  // Converting the integer straight to a float would still see the 1, round up and give
  // 9007200328482816, so a whole number must take the same two steps as the other spelling.
  const Case cases[] = {
      // 2^53 + 2^29 + 1: to a double 2^53 + 2^29, half-way between two floats.
      {"9007199791611905", "9007199791611905.0", 9007199254740992.0f},
      {"9007199791611905", "9.007199791611905e15", 9007199254740992.0f},
      {"-9007199791611905", "-9007199791611905.0", -9007199254740992.0f},
      // 2^63 + 2^39 + 1, beyond the signed range.
      {"9223372586610589697", "9223372586610589697.0", 9223372036854775808.0f},
      {"-0", "-0.0", -0.0f},
      {"0", "0.0", 0.0f},
  };
  const auto read = [](std::string_view number) {
    return read_ok(doc_with_settings(R"("name_line":)" + std::string(number)));
  };
  for (const Case& c : cases) {
    const model::Config whole = read(c.whole);
    const model::Config other = read(c.other);
    EXPECT_EQ(whole.settings.name_line, c.value) << c.whole;
    // -0.0f compares equal to 0.0f, so the value check above cannot see a lost sign. Unlike an
    // integer key, a float key keeps the minus of -0.
    EXPECT_EQ(std::signbit(whole.settings.name_line), std::signbit(c.value)) << c.whole;
    // Comparing the written texts shows that both spellings also save alike, the sign of zero
    // included as far as the writer shows it. Using EXPECT_TRUE keeps two whole documents out of
    // the failure message, which names the spelling instead.
    EXPECT_TRUE(model::config_to_json(whole) == model::config_to_json(other)) << c.whole;
  }
}

// A number that fits a double but not a float is brought to the nearest end of the float range and
// does not become infinity.
TEST(ConfigRead, FloatsBeyondTheFloatRangeStayInRange) {
  // About 3.4e38, so 1e39 is just beyond it.
  constexpr float kMax = std::numeric_limits<float>::max();
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_line":1e39)")).settings.name_line, kMax);
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_line":-1e39)")).settings.name_line, -kMax);
  // Still well within a double, whose limit is about 1.8e308, so it is limited and not refused.
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_line":1e300)")).settings.name_line, kMax);
  // Representable as a double but far below the smallest float, so the second rounding gives zero.
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_line":1e-300)")).settings.name_line, 0.0f);
  // Too small even for a double. Unlike a number that is too large, it is not an error and reads
  // as zero.
  EXPECT_EQ(read_ok(doc_with_settings(R"("name_line":1e-400)")).settings.name_line, 0.0f);
  // The optional floats of a tile style are limited in the same way as those of the settings.
  EXPECT_EQ(only_item(read_ok(doc_with_item(R"("style":{"icon_pct":1e39})"))).style.icon_pct,
            std::optional(kMax));
  // Beyond even a 64-bit float, a number is refused where a value is read.
  EXPECT_EQ(message_of(read_error(doc_with_settings(R"("name_line":1e309)"))),
            "number out of range");
}

}  // namespace
