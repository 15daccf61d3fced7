/*
 * Checks the fixed option tables and the functions that stand between them and a dialog. Pickers
 * turn a stored value into a list position, accessors turn a position back into a value, and a
 * round trip over the positions ties the two together. The remaining tests cover the texts shown
 * for values and the checks on what a user types, where a refusal carries the message to show.
 * Positions are indices into the tables, so reordering or inserting an entry shifts the expected
 * numbers throughout.
 */
#include "core/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(OptionTables, HoldTheEntriesInDropDownOrder) {
  // The length is part of the std::array type, so these comparisons pin the number of entries as
  // well as their values and order.
  EXPECT_EQ(options::LINE_SPACINGS,
            (std::array<float, 10>{0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.75f, 2.0f}));
  EXPECT_EQ(options::CLOSE_DELAYS_MS, (std::array<std::uint16_t, 6>{0, 200, 300, 500, 750, 1000}));
  EXPECT_EQ(options::HOVER_LIGHTS, (std::array<std::uint8_t, 6>{10, 15, 20, 25, 30, 40}));
  EXPECT_EQ(options::BAND_OPACITIES, (std::array<std::uint8_t, 5>{100, 80, 60, 40, 20}));
}

// Ties between two entries are where a picker most easily goes wrong: in
// single precision 1.625 lies exactly between 1.5 and 1.75.
TEST(OptionPickers, LineSpacingTakesTheNearestAndTheLowerOnATie) {
  // 1.875 is an exact tie between 1.75 and 2.0 and takes the lower, at 8. 0.85 only looks like a
  // tie: as floats, 0.9 is slightly nearer than 0.8, so the answer is 1. A NaN compares false with
  // any distance, so nothing replaces the first entry.
  const struct {
    float value;
    std::size_t index;
  } cases[] = {
      {1.625f, 7},
      {1.875f, 8},
      {1.25f, 4},
      {0.85f, 1},
      {5.0f, 9},
      {0.0f, 0},
      {0.8f, 0},
      {2.0f, 9},
      {-3.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      // Every distance to infinity is infinite: none is smaller than the first.
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(options::line_spacing_index(c.value), c.index) << c.value;
}

TEST(OptionPickers, IntegerTablesTakeTheNearestAndTheLowerOnATie) {
  // 100 lies halfway between 0 and 200 and stays at 0, while 101 already goes to 200. 250, 625 and
  // 875 are ties too and take the lower neighbour.
  const struct {
    std::uint16_t ms;
    std::size_t index;
  } delays[] = {{100, 0}, {101, 1}, {250, 1}, {875, 4}, {65535, 5}, {0, 0}, {500, 3}, {625, 3}};
  for (const auto& c : delays) EXPECT_EQ(options::close_delay_index(c.ms), c.index) << c.ms;
  // 35 ties between 30 and 40 and takes 30. 12 is nearer to 10 and 13 is nearer to 15, so the
  // switch falls between them.
  const struct {
    std::uint8_t percent;
    std::size_t index;
  } lights[] = {{35, 4}, {0, 0}, {255, 5}, {12, 0}, {13, 1}, {20, 2}};
  // The braces widen the percentage to int, because a std::uint8_t would be streamed as a
  // character.
  for (const auto& c : lights)
    EXPECT_EQ(options::hover_light_index(c.percent), c.index) << int{c.percent};
}

TEST(OptionPickers, BandsAreBucketedByTwentiesAfterTheirLeadingEntries) {
  // A percentage goes up to the next multiple of twenty, not to the nearest: 41 belongs to 60, at
  // global position 3. 0 joins the 20 bucket, and values above 100 join the 100 bucket. Style
  // positions are one higher because that list has one more leading entry.
  const struct {
    std::optional<std::uint8_t> percent;
    std::size_t global_index;
    std::size_t style_index;
  } cases[] = {
      {std::nullopt, 0, 1},  // the style's "none" is a band of its own
      {0, 5, 6},
      {1, 5, 6},
      {20, 5, 6},
      {21, 4, 5},
      {40, 4, 5},
      {41, 3, 4},
      {60, 3, 4},
      {61, 2, 3},
      {80, 2, 3},
      {81, 1, 2},
      {100, 1, 2},
      {101, 1, 2},
      {255, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent ? std::to_string(*c.percent) : "none");
    EXPECT_EQ(options::text_band_index(c.percent), c.global_index);
    // A missing global percentage means no band, which a style has to state with an explicit
    // BandNone.
    const std::optional<model::Band> band =
        c.percent ? model::Band{model::BandOpacity{*c.percent}} : model::Band{model::BandNone{}};
    EXPECT_EQ(options::style_band_index(band), c.style_index);
  }
  // A style that sets no band at all is a state apart from BandNone and takes position 0.
  EXPECT_EQ(options::style_band_index(std::nullopt), 0u);
}

// 6 is the first position past the six delays, and SIZE_MAX is the largest there is; both must end
// on the last entry without reading beyond the table.
TEST(OptionAccessors, GiveTheEntryAndTheLastOnePastTheEnd) {
  EXPECT_EQ(options::line_spacing_at(0), 0.8f);
  EXPECT_EQ(options::line_spacing_at(8), 1.75f);
  EXPECT_EQ(options::line_spacing_at(99), 2.0f);
  EXPECT_EQ(options::close_delay_at(3), 500);
  EXPECT_EQ(options::close_delay_at(6), 1000);
  EXPECT_EQ(options::hover_light_at(2), 20);
  EXPECT_EQ(options::hover_light_at(SIZE_MAX), 40);

  // The same position means different things in the two lists: 5 is 20 percent in the global one
  // but 40 in the style one, where BandNone occupies position 1.
  const struct {
    std::size_t index;
    std::optional<std::uint8_t> global;
    std::optional<model::Band> style;
  } bands[] = {
      {0, std::nullopt, std::nullopt},  {1, 100, model::BandNone{}},
      {2, 80, model::BandOpacity{100}}, {5, 20, model::BandOpacity{40}},
      {6, 20, model::BandOpacity{20}},  {50, 20, model::BandOpacity{20}},
  };
  for (const auto& c : bands) {
    EXPECT_EQ(options::text_band_from_index(c.index), c.global) << c.index;
    EXPECT_EQ(options::style_band_from_index(c.index), c.style) << c.index;
  }
}

// Every drop-down position read back through its picker is the same position.
TEST(OptionAccessors, EveryPositionRoundTripsThroughItsPicker) {
  // This holds only while the entries of a table are distinct, since a repeated value would be
  // picked at its first position.
  for (std::size_t i = 0; i < options::LINE_SPACINGS.size(); ++i)
    EXPECT_EQ(options::line_spacing_index(options::line_spacing_at(i)), i);
  for (std::size_t i = 0; i < options::CLOSE_DELAYS_MS.size(); ++i)
    EXPECT_EQ(options::close_delay_index(options::close_delay_at(i)), i);
  for (std::size_t i = 0; i < options::HOVER_LIGHTS.size(); ++i)
    EXPECT_EQ(options::hover_light_index(options::hover_light_at(i)), i);
  // The bound is inclusive because the unset entry comes before the opacities, giving one position
  // more than the table has.
  for (std::size_t i = 0; i <= options::BAND_OPACITIES.size(); ++i)
    EXPECT_EQ(options::text_band_index(options::text_band_from_index(i)), i);
  // Two entries come before the opacities here, unset and BandNone, so there is one further
  // position to cover.
  for (std::size_t i = 0; i <= options::BAND_OPACITIES.size() + 1; ++i)
    EXPECT_EQ(options::style_band_index(options::style_band_from_index(i)), i);
}

TEST(OptionTexts, ShowValuesAsTheDialogsWriteThem) {
  // Font sizes drop a trailing .0 but factors keep one decimal, so 9 and 1.0 are both right. 1e20
  // is written out in full, showing the value the float really holds. Delays are milliseconds
  // shown as seconds without needless zeros, so 750 reads 0.75, and zero is a plain 0.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {options::font_spec_text({"Meiryo", 9.75f, false, false}), "Meiryo 9.75pt"},
      {options::font_spec_text({"Meiryo", 9.0f, false, false}), "Meiryo 9pt"},
      {options::font_spec_text({"Meiryo", 9.75f, true, true}), "Meiryo 9.75pt 太字 斜体"},
      {options::font_spec_text({"游ゴシック", 12.0f, false, true}), "游ゴシック 12pt 斜体"},
      {options::font_spec_text({"A", 1e20f, true, false}), "A 100000002004087734272pt 太字"},
      {options::format_factor(0.8f), "0.8"},
      {options::format_factor(1.2f), "1.2"},
      {options::format_factor(1.75f), "1.75"},
      {options::format_factor(1.0f), "1.0"},
      {options::format_factor(2.0f), "2.0"},
      {options::format_seconds(0), "0"},
      {options::format_seconds(1000), "1.0"},
      {options::format_seconds(300), "0.3"},
      {options::format_seconds(750), "0.75"},
      {options::format_seconds(1500), "1.5"},
      {options::format_seconds(65535), "65.535"},
      {options::version_text("1.3.0"), "バージョン 1.3.0"},
      {options::quoted("C:\\Program Files\\Vorlapan\\Vorlapan.exe"),
       "\"C:\\Program Files\\Vorlapan\\Vorlapan.exe\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(OptionChecks, TypedNumbersWithinTheirBounds) {
  const std::string gap_error = "タイルの間隔は 0〜20 です";
  // White space at both ends and a single plus sign are accepted, then only ASCII digits. Leading
  // zeros are harmless however many there are, so length alone must not cause a refusal. 65536
  // must be refused rather than wrap to 0 in 16 bits, since 0 is a valid gap.
  const struct {
    std::string_view text;
    std::optional<std::uint16_t> value;
  } gaps[] = {
      {" 7 ", 7},
      {"+7", 7},
      {"007", 7},
      {"20", 20},
      {"0", 0},
      {"\u30007\t", 7},  // ideographic space and a tab are white space too
      {"21", {}},
      {"-1", {}},
      {"7a", {}},
      {"+", {}},
      {"-", {}},
      {"", {}},
      {"  ", {}},
      {"++7", {}},
      {"+-7", {}},
      {"7 7", {}},
      {"65536", {}},
      {"99999999999999999999", {}},
      {"00000000000000000020", 20},
      {"２", {}},  // a full-width figure is not a decimal figure
  };
  for (const auto& c : gaps) {
    SCOPED_TRACE(std::string(c.text));
    const auto parsed = options::parse_tile_gap(c.text);
    // Bad form and bad range give the same message, so one error text serves all refused cases.
    if (c.value)
      EXPECT_EQ(parsed, *c.value);
    else
      EXPECT_EQ(parsed, std::unexpected(gap_error));
  }
  EXPECT_EQ(options::parse_outer_margin("41"),
            std::unexpected(std::string("外側の余白は 0〜40 です")));
  EXPECT_EQ(options::parse_outer_margin("40"), 40);
  // The bound is inclusive, and the given name and bound are built into the message, so the name
  // plays no part when parsing succeeds.
  EXPECT_EQ(options::parse_bounded("255", 255, "x"), 255);
  EXPECT_EQ(options::parse_bounded("256", 255, "幅"),
            std::unexpected(std::string("幅は 0〜255 です")));
}

TEST(OptionChecks, CellSizeFrom48To128) {
  const std::string error = "マスの大きさは 48〜128 です";
  // 47 and 129 are the nearest values outside the range; 0 and 65535 are the ends of the type.
  for (std::uint16_t bad : {0, 47, 129, 65535})
    EXPECT_EQ(options::check_cell_size(bad), std::unexpected(error)) << bad;
  for (std::uint16_t good : {48, 64, 128}) EXPECT_TRUE(options::check_cell_size(good)) << good;
}

TEST(OptionChecks, ProgramListKeepsTheFirstSpellingOfEachProgram) {
  // The text is split into lines, trimmed of spaces and carriage returns, and blank lines are
  // dropped. A later line that differs only in ASCII letter case is a duplicate. The result keeps
  // the order of first appearance and is not sorted, so B.exe stays ahead of a.exe. Spaces inside
  // a name survive.
  const struct {
    std::string_view text;
    std::vector<std::string> programs;
  } cases[] = {
      {"a.exe\r\n\r\n  A.EXE \nb.exe\n", {"a.exe", "b.exe"}},
      {"", {}},
      {"\n\r\n \n", {}},
      {"B.exe\nb.EXE\na.exe\nB.EXE", {"B.exe", "a.exe"}},
      {"last.exe", {"last.exe"}},
      {"my tool.exe \r", {"my tool.exe"}},
      // Letter case beyond ASCII counts: these are two programs.
      {"Ä.exe\nä.exe", {"Ä.exe", "ä.exe"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(options::parse_exe_list(c.text), c.programs) << std::string(c.text);
}

}  // namespace
