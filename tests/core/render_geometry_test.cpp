// Where the painter draws: tile shapes, name fonts and outlines, the band,
// filling pictures and the tab insertion bar.
#include "core/render_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace render {

void PrintTo(const RectF& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const PointF& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const TileShape& s, std::ostream* os) {
  PrintTo(s.rect, os);
  *os << " r " << s.radius;
}

}  // namespace render

namespace {

using render::RectF;

// pad = margin − gap ÷ 2 = 9, so cell (0, 0) starts at (4 + 9, 30 + 24 + 9)
// and its tile, half the gap further in, at (16, 66) with side 58.
constexpr layout::Layout AT_96{.cell = 64,
                               .topbar = 30,
                               .tabstrip = 24,
                               .border = 4,
                               .button = 22,
                               .grip = 6,
                               .dpi = 96,
                               .gap = 6,
                               .margin = 12,
                               .cols = 4,
                               .rows = 3};

layout::Layout at_144() {
  model::Settings settings;
  return layout::build(settings, 4, 3, 144);
}

TEST(TileShape, FrameLiesInsideTheTileAndTheRadiusShrinksWithIt) {
  struct Case {
    layout::Layout layout;
    std::uint16_t row, col;
    float frame;
    render::TileShape expected;
  };
  // No gap: pad = margin = 12, the tile is the cell at (16, 66).
  layout::Layout tiny = AT_96;
  tiny.cell = 4;
  tiny.gap = 0;
  const Case cases[] = {
      {AT_96, 0, 0, 2, {{17, 67, 73, 123}, 9}},
      {AT_96, 0, 0, 1, {{16.5f, 66.5f, 73.5f, 123.5f}, 9.5f}},
      {AT_96, 2, 1, 5, {{16 + 64 + 2.5f, 66 + 128 + 2.5f, 74 + 64 - 2.5f, 124 + 128 - 2.5f}, 7.5f}},
      // A frame wider than the corner allows: square corners, not negative.
      {tiny, 0, 0, 5, {{16 + 2.5f, 66 + 2.5f, 20 - 2.5f, 70 - 2.5f}, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::tile_shape(c.layout, c.row, c.col, c.frame), c.expected)
        << c.row << "," << c.col << " frame " << c.frame;

  // At 144 dpi a 64-DIP cell is 96 px and a 2-DIP frame 3 px.
  const layout::Layout l = at_144();
  ASSERT_EQ(l.cell, 96);
  EXPECT_FLOAT_EQ(render::tile_shape(l, 0, 0, 3).radius, 13.5f);
}

TEST(NameFont, StyleOverridesAndTheSizeFollowsTheCell) {
  const model::FontSpec global{"Meiryo", 9, false, false};
  model::TileStyle own;
  own.font = model::FaceSpec{"IPAGothic", true, true};
  own.size_pt = 12;
  model::TileStyle only_size;
  only_size.size_pt = 15;
  layout::Layout big = AT_96;
  big.cell = 128;
  layout::Layout no_dpi = AT_96;
  no_dpi.dpi = 0;
  struct Case {
    const char* what;
    model::TileStyle style;
    layout::Layout layout;
    render::NameFont expected;
  };
  const Case cases[] = {
      {"global at 96 dpi, 64 px cell", {}, AT_96, {"Meiryo", 12, false, false}},
      {"own face, weight, slant and size", own, AT_96, {"IPAGothic", 16, true, true}},
      {"own size, global face", only_size, AT_96, {"Meiryo", 20, false, false}},
      {"twice the cell, twice the size", {}, big, {"Meiryo", 24, false, false}},
      {"144 dpi", {}, at_144(), {"Meiryo", 18, false, false}},
      {"no dpi draws nothing rather than dividing by zero",
       {},
       no_dpi,
       {"Meiryo", 0, false, false}},
  };
  for (const Case& c : cases) {
    const render::NameFont font = render::name_font(c.style, global, c.layout);
    EXPECT_EQ(font.face, c.expected.face) << c.what;
    EXPECT_FLOAT_EQ(font.px, c.expected.px) << c.what;
    EXPECT_EQ(font.bold, c.expected.bold) << c.what;
    EXPECT_EQ(font.italic, c.expected.italic) << c.what;
  }
}

// Whatever size or spacing the file holds, what is drawn is a size that
// Direct2D and DirectWrite can make: sizes that are no positive number fall
// back, the rest are held to their bounds.
TEST(DrawnText, SizesAndLineSpacingStayWithinTheirBounds) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Case {
    std::optional<float> value;
    float font_pt;  // with the fallback 9
    float line;     // with the fallback 1.2
  };
  const Case cases[] = {
      {9.75f, 9.75f, 4},
      {1.5f, 1.5f, 1.5f},
      {0.8f, 1, 0.8f},
      {200, 200, 4},
      {200.5f, 200, 4},
      {1e35f, 200, 4},
      {3e38f, 200, 4},
      {kMax, 200, 4},
      {kInf, 200, 4},
      {0.25f, 1, 0.5f},
      {1e-30f, 1, 0.5f},
      {std::numeric_limits<float>::denorm_min(), 1, 0.5f},
      {0, 9, 1.2f},
      {-0.0f, 9, 1.2f},
      {-1, 9, 1.2f},
      {-3e38f, 9, 1.2f},
      {-kInf, 9, 1.2f},
      {kNan, 9, 1.2f},
      {std::nullopt, 9, 1.2f},
  };
  for (const Case& c : cases) {
    const std::string what = c.value ? std::to_string(*c.value) : "unset";
    EXPECT_EQ(render::drawn_font_pt(c.value, 9), c.font_pt) << what;
    EXPECT_EQ(render::drawn_line_factor(c.value, 1.2f), c.line) << what;
  }
}

TEST(DrawnText, EachWindowFontFallsBackToItsOwnDefault) {
  model::FontSet file;
  file.title = {"IPAGothic", 1e35f, true, true};
  file.tab_active.size_pt = std::numeric_limits<float>::quiet_NaN();
  file.tab.size_pt = -4;
  file.name.size_pt = 0;
  const model::FontSet drawn = render::drawn_fonts(file);
  const model::FontSet defaults = model::default_font_set();
  EXPECT_EQ(drawn.title, (model::FontSpec{"IPAGothic", render::MAX_FONT_PT, true, true}));
  EXPECT_EQ(drawn.tab_active, defaults.tab_active);
  EXPECT_EQ(drawn.tab, defaults.tab);
  EXPECT_EQ(drawn.name, defaults.name);
  EXPECT_EQ(render::drawn_fonts(defaults), defaults);
}

// A tile's own size or spacing that is no number counts as unset, and the
// global one behind it is held to the same bounds.
TEST(DrawnText, TileNamesFromTheStyleThenTheSettingsThenTheDefaults) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::optional<float> own;
    float global;
    float expected_pt;
    float expected_line;
  };
  const Case cases[] = {
      {"own", 12, 9, 12, 4},
      {"own too large", 3e38f, 9, 200, 4},
      {"own negative, the global", -12, 10, 10, 4},
      {"own NaN, the global", kNan, 10, 10, 4},
      {"unset, the global", std::nullopt, 1.5f, 1.5f, 1.5f},
      {"unset, the global too large", std::nullopt, 1e35f, 200, 4},
      {"unset, the global zero: the default", std::nullopt, 0, 9, 1.2f},
      {"both NaN: the default", kNan, kNan, 9, 1.2f},
  };
  for (const Case& c : cases) {
    model::TileStyle style;
    style.size_pt = c.own;
    style.line = c.own;
    const model::FontSpec global{"Meiryo", c.global, false, false};
    // At 96 dpi and a 64-pixel cell a point is 4/3 of a pixel.
    EXPECT_FLOAT_EQ(render::name_font(style, global, AT_96).px, c.expected_pt * 4 / 3) << c.what;
    EXPECT_FLOAT_EQ(render::name_line(style, c.global), c.expected_line) << c.what;
  }
}

TEST(NameFont, LinesShareTheirExtraHeightAboveAndBelow) {
  const render::LineSpacing single = render::name_line_spacing(12, 1);
  EXPECT_FLOAT_EQ(single.height, 12);
  EXPECT_FLOAT_EQ(single.baseline, 0.88f * 12);
  const render::LineSpacing wide = render::name_line_spacing(12, 1.5f);
  EXPECT_FLOAT_EQ(wide.height, 18);
  EXPECT_FLOAT_EQ(wide.baseline, 0.88f * 12 + 3);
}

TEST(NameOutline, StyleFirstThenTheGlobalOutline) {
  model::TileStyle unset;
  model::TileStyle none;
  none.outline = model::OutlineNone{};
  model::TileStyle red;
  red.outline = model::OutlineColor{0xFF0000};
  struct Case {
    const model::TileStyle& style;
    std::optional<model::Color> global;
    std::optional<model::Color> expected;
  };
  const Case cases[] = {
      {unset, 0x000000, 0x000000},    {unset, std::nullopt, std::nullopt},
      {none, 0x000000, std::nullopt}, {red, std::nullopt, 0xFF0000},
      {red, 0x00FF00, 0xFF0000},
  };
  for (const Case& c : cases) EXPECT_EQ(render::name_outline(c.style, c.global), c.expected);
}

TEST(NameOutline, CopiesLieOneDipAway) {
  const std::vector<render::PointF> at_96{{9, 19},  {10, 19}, {11, 19}, {9, 20},
                                          {11, 20}, {9, 21},  {10, 21}, {11, 21}};
  const auto got_96 = render::outline_offsets({10, 20}, 96);
  EXPECT_EQ(std::vector(got_96.begin(), got_96.end()), at_96);
  const auto got_144 = render::outline_offsets({10, 20}, 144);
  EXPECT_EQ(got_144[0], (render::PointF{8.5f, 18.5f}));
  EXPECT_EQ(got_144[7], (render::PointF{11.5f, 21.5f}));
}

TEST(NameLines, OnlyTheFirstThreeLinesStay) {
  struct Case {
    std::vector<std::uint32_t> lines;
    std::size_t name_units;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {{}, 0, std::nullopt},
      {{5, 6, 7}, 18, std::nullopt},
      {{5, 6, 7, 8}, 26, 18},
      {{4, 5, 6, 7, 8}, 30, 15},
      // Never more than the name holds.
      {{4, 5, 6, 7}, 12, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::name_units_shown(c.lines, c.name_units), c.expected) << c.lines.size();
}

TEST(TabsAhead, NeighboursOfTheCurrentTabFirstAlternatingAfterAndBefore) {
  struct Case {
    std::size_t current, count, most;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {5, 12, 6, {6, 4, 7, 3, 8, 2}},
      {0, 12, 5, {1, 2, 3, 4, 5}},  // at the first tab only those after it
      {11, 12, 3, {10, 9, 8}},      // at the last only those before
      {1, 4, 6, {2, 0, 3}},         // fewer tabs than frames
      {0, 1, 6, {}},
      {0, 0, 6, {}},
      {3, 12, 0, {}},
      {2, 12, 1, {3}},
      {5, 3, 6, {}},  // no current tab
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::tabs_ahead(c.current, c.count, c.most), c.expected)
        << c.current << " of " << c.count << ", " << c.most;
}

TEST(Band, SpansTheShapeAndPadsTheTextWithinIt) {
  const RectF shape{17, 67, 73, 123};
  struct Case {
    float top, height;
    RectF expected;
  };
  const Case cases[] = {
      {100, 16, {17, 99, 73, 117}},
      {67.5f, 16, {17, 67, 73, 84.5f}},  // cut at the shape's top
      {110, 16, {17, 109, 73, 123}},     // and at its bottom
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::band_rect(shape, c.top, c.height, 1), c.expected) << c.top;
  EXPECT_FLOAT_EQ(render::band_pad(AT_96), 1);
  EXPECT_FLOAT_EQ(render::band_pad(at_144()), 1.5f);
}

TEST(FillPicture, CoversThePageCentredByTheLargerRatio) {
  struct Case {
    const char* what;
    layout::Rect page;
    std::uint32_t w, h;
    RectF expected;
  };
  const Case cases[] = {
      // 800 / 1920 beats 400 / 1047: full width, cut at top and bottom.
      {"wide page", {0, 0, 800, 400}, 1920, 1047, {0, -18.125f, 800, 418.125f}},
      // 600 / 512 beats 200 / 512: full height, cut at both sides.
      {"tall page", {10, 20, 210, 620}, 512, 512, {-190, 20, 410, 620}},
      {"same shape", {0, 0, 300, 200}, 30, 20, {0, 0, 300, 200}},
      {"empty picture is stretched", {5, 6, 105, 206}, 0, 40, {5, 6, 105, 206}},
      {"empty page", {5, 6, 5, 206}, 40, 40, {5, 6, 5, 206}},
  };
  for (const Case& c : cases) {
    const RectF r = render::fill_picture_rect(c.page, c.w, c.h);
    EXPECT_NEAR(r.left, c.expected.left, 0.01) << c.what;
    EXPECT_NEAR(r.top, c.expected.top, 0.01) << c.what;
    EXPECT_NEAR(r.right, c.expected.right, 0.01) << c.what;
    EXPECT_NEAR(r.bottom, c.expected.bottom, 0.01) << c.what;
  }
}

TEST(FillPicture, OpacityAboveAHundredCountsAsAHundred) {
  const std::pair<std::uint8_t, float> cases[] = {{0, 0}, {40, 0.4f}, {100, 1}, {101, 1}, {250, 1}};
  for (const auto& [percent, fraction] : cases)
    EXPECT_FLOAT_EQ(render::picture_opacity(percent), fraction) << int{percent};
}

TEST(TabInsertBar, StaysWholeInsideTheStrip) {
  // Three tabs over W = 4 × 64 + 2 × 9 = 274: each 91 wide, the last 92.
  struct Case {
    layout::Layout layout;
    std::uint64_t slot, tabs;
    RectF expected;
  };
  const layout::Layout l144 = at_144();
  const float strip_right_144 = static_cast<float>(layout::tab_rect(l144, 1, 2).right);
  const Case cases[] = {
      {AT_96, 0, 3, {4, 30, 10, 54}},  // before the first: at the left end
      {AT_96, 1, 3, {4 + 91 - 3, 30, 4 + 91 + 3, 54}},
      {AT_96, 3, 3, {278 - 6, 30, 278, 54}},  // past the last: at the right end
      {AT_96, 9, 3, {278 - 6, 30, 278, 54}},
      {AT_96, 0, 0, {4, 30, 10, 54}},  // no tabs: the strip as one tab
      {l144,
       2,
       2,
       {strip_right_144 - 9, static_cast<float>(l144.topbar), strip_right_144,
        static_cast<float>(l144.topbar + l144.tabstrip)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::tab_insert_rect(c.layout, c.slot, c.tabs), c.expected)
        << c.slot << " of " << c.tabs << " at " << c.layout.dpi;
}

}  // namespace

namespace {

// Where a copy's text lands on the target: its layer's place plus the text's
// place inside the layer.
render::PointF text_at(const render::NamePlan& plan, std::size_t copy) {
  const render::NamePlan::Copy& c = plan.copies[copy];
  const render::PointF inside = plan.origins[c.layer];
  return {static_cast<float>(c.at.x) + inside.x, static_cast<float>(c.at.y) + inside.y};
}

TEST(NamePlan, EachCopyLandsWhereItIsDrawnAndSharesALayerOnlyAtTheSamePlaceInAPixel) {
  const layout::Rect tile{16, 66, 74, 124};
  struct Case {
    const char* what;
    render::PointF origin;
    std::optional<std::uint32_t> dpi;
    std::size_t layers;
  };
  const Case cases[] = {
      {"no outline: the fill alone", {21, 100.37f}, std::nullopt, 1},
      {"96 dpi: whole pixels apart, one outline layer", {21, 100.37f}, 96, 2},
      {"192 dpi: two pixels apart", {21, 90.8125f}, 192, 2},
      {"144 dpi: half pixels, three places", {21, 100.37f}, 144, 4},
      {"144 dpi on a half pixel", {21, 100.5f}, 144, 4},
      {"120 dpi: every copy at its own place", {21, 100.37f}, 120, 9},
      {"far out on the target", {1021, 1900.6f}, 144, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const render::NamePlan plan = render::name_plan(tile, c.origin, c.dpi);
    EXPECT_EQ(plan.layers, c.layers);
    ASSERT_EQ(plan.count, c.dpi ? 9u : 1u);
    std::vector<render::PointF> expected;
    if (c.dpi) {
      const auto outline = render::outline_offsets(c.origin, *c.dpi);
      expected.assign(outline.begin(), outline.end());
    }
    expected.push_back(c.origin);
    for (std::size_t i = 0; i < plan.count; ++i) {
      EXPECT_EQ(text_at(plan, i), expected[i]) << "copy " << i;
      // A shared layer holds the copy at the same place within the pixel.
      for (std::size_t j = 0; j < i; ++j) {
        const bool same = expected[i].x - std::floor(expected[i].x) ==
                              expected[j].x - std::floor(expected[j].x) &&
                          expected[i].y - std::floor(expected[i].y) ==
                              expected[j].y - std::floor(expected[j].y);
        const bool shared = plan.copies[i].layer == plan.copies[j].layer;
        if (i + 1 < plan.count) {
          EXPECT_EQ(shared, same) << i << "," << j;
        } else {
          EXPECT_FALSE(shared) << "the fill shares with " << j;
        }
      }
    }
    // The fill is drawn last from the last layer, which no outline copy uses.
    EXPECT_EQ(plan.copies[plan.count - 1].layer, plan.layers - 1);
    // Every copy's layer covers the whole tile, so that nothing is cut
    // short of the tile's edge.
    for (std::size_t i = 0; i < plan.count; ++i) {
      const render::LayerPart part = render::layer_part(tile, plan.copies[i].at, plan.size);
      EXPECT_EQ(part.target, tile) << "copy " << i;
    }
  }
}

TEST(NamePlan, ALayerIsComposedOnlyWhereItMeetsTheTile) {
  const layout::Rect tile{10, 20, 50, 60};
  struct Case {
    layout::Point at;
    layout::Size size;
    render::LayerPart expected;
  };
  const Case cases[] = {
      {{8, 18}, {44, 44}, {{10, 20, 50, 60}, {2, 2, 42, 42}}},
      {{40, 55}, {44, 44}, {{40, 55, 50, 60}, {0, 0, 10, 5}}},
      {{0, 0}, {5, 5}, {}},
      {{INT32_MAX - 1, 0}, {44, 44}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(render::layer_part(tile, c.at, c.size), c.expected);
}

}  // namespace
