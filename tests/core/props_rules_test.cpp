/*
 * Exercises the rules behind an item's properties dialog as plain functions, with no window
 * involved. The item's kind comes first, since it decides which rows are shown and what the browse
 * button says. The style tests then go both ways, from a stored value to a list position and from
 * a selection back to the value to store, where an empty optional stands for a setting left at its
 * default. The last tests cover the key preview, the icon label and the geometry of the preview.
 */
#include "core/props_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using model::ItemKind;

TEST(PropsKinds, ListPositionsAndFixedKindsGiveTheKindTheDialogStandsFor) {
  // A kind from the list follows the selection: -1 counts as the first position, and one far past
  // the end, such as 1000, gives system as 7 does. A fixed kind ignores the selection, so restart
  // stays restart at position 1.
  const struct {
    ItemKind opened_as;
    int selection;
    ItemKind effective;
  } cases[] = {
      {ItemKind::file, 0, ItemKind::app},
      {ItemKind::file, 3, ItemKind::special_folder},
      {ItemKind::file, 4, ItemKind::url},
      {ItemKind::app, 7, ItemKind::system},
      {ItemKind::keys, -1, ItemKind::app},  // nothing selected
      {ItemKind::text, 8, ItemKind::system},
      {ItemKind::special_folder, 1000, ItemKind::system},
      {ItemKind::shell_item, 4, ItemKind::shell_item},
      {ItemKind::control_panel, 0, ItemKind::control_panel},
      {ItemKind::shutdown, 5, ItemKind::shutdown},
      {ItemKind::restart, 1, ItemKind::restart},
      {ItemKind::sign_out, 6, ItemKind::sign_out},
  };
  for (const auto& c : cases)
    EXPECT_EQ(props::effective_kind(c.opened_as, c.selection), c.effective)
        << static_cast<int>(c.opened_as) << " at " << c.selection;
}

TEST(PropsKinds, EveryListKindHasItsPositionBackAndFixedKindsHaveOneLabel) {
  // Finding the same position again requires that no kind appears twice in the list.
  for (std::size_t i = 0; i < props::KIND_ENTRIES.size(); ++i) {
    const ItemKind kind = props::KIND_ENTRIES[i].kind;
    EXPECT_FALSE(props::is_fixed_kind(kind)) << i;
    EXPECT_EQ(props::kind_index(kind), i);
    EXPECT_EQ(props::kind_at(static_cast<int>(i)), kind);
  }
  const struct {
    ItemKind kind;
    const char* label;
  } fixed[] = {
      {ItemKind::shell_item, "シェルアイテム"}, {ItemKind::control_panel, "コントロールパネル"},
      {ItemKind::shutdown, "アプリ"},           {ItemKind::restart, "アプリ"},
      {ItemKind::sign_out, "アプリ"},
  };
  for (const auto& f : fixed) {
    EXPECT_TRUE(props::is_fixed_kind(f.kind));
    EXPECT_FALSE(props::kind_index(f.kind));
    EXPECT_EQ(props::fixed_kind_label(f.kind), f.label);
  }
}

TEST(PropsRows, EachKindShowsItsOwnRowsAndTheBrowseButtonItsCaption) {
  // path, folder view (shown, enabled), run as admin, function, folder,
  // keys, text; target enabled; browse caption and enabled.
  struct Case {
    const char* what;
    ItemKind kind;
    bool fixed;
    bool fetching;
    props::Rows rows;
  };
  // The folder view row appears with the path for all these kinds except app, and is enabled only
  // for folder. A running fetch changes the button for url alone, which is why the file case
  // repeats with the flag set. Fixed kinds disable both the target and the button, while keys,
  // text, system and special folder disable just the button.
  const Case cases[] = {
      {"app",
       ItemKind::app,
       false,
       false,
       {true, false, false, true, false, false, false, false, true, "参照...", true}},
      {"file",
       ItemKind::file,
       false,
       false,
       {true, true, false, false, false, false, false, false, true, "参照...", true}},
      {"folder",
       ItemKind::folder,
       false,
       false,
       {true, true, true, false, false, false, false, false, true, "参照...", true}},
      {"url",
       ItemKind::url,
       false,
       false,
       {true, true, false, false, false, false, false, false, true, "取得", true}},
      {"url fetching",
       ItemKind::url,
       false,
       true,
       {true, true, false, false, false, false, false, false, true, "取得中...", false}},
      {"file while a fetch runs",
       ItemKind::file,
       false,
       true,
       {true, true, false, false, false, false, false, false, true, "参照...", true}},
      {"keys",
       ItemKind::keys,
       false,
       false,
       {false, false, false, false, false, false, true, false, true, "参照...", false}},
      {"text",
       ItemKind::text,
       false,
       false,
       {false, false, false, false, false, false, false, true, true, "参照...", false}},
      {"system",
       ItemKind::system,
       false,
       false,
       {false, false, false, false, true, false, false, false, true, "参照...", false}},
      {"special folder",
       ItemKind::special_folder,
       false,
       false,
       {false, false, false, false, false, true, false, false, true, "参照...", false}},
      {"shell item",
       ItemKind::shell_item,
       true,
       false,
       {true, true, false, false, false, false, false, false, false, "参照...", false}},
      {"control panel",
       ItemKind::control_panel,
       true,
       false,
       {true, true, false, false, false, false, false, false, false, "参照...", false}},
      {"shutdown",
       ItemKind::shutdown,
       true,
       false,
       {true, true, false, false, false, false, false, false, false, "参照...", false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(props::rows_for(c.kind, c.fixed, c.fetching), c.rows) << c.what;
}

TEST(PropsStyle, SizeListsShowTheNearestEntryAndGiveTheirValues) {
  // The first entry stands for unset, so each size sits one position later than it would in a bare
  // list of sizes.
  EXPECT_EQ(props::font_size_entries(),
            (std::vector<std::string>{"標準", "6", "7", "8", "9", "10", "11", "12", "14", "16",
                                      "18", "20", "24"}));
  EXPECT_EQ(props::line_spacing_entries(),
            (std::vector<std::string>{"標準", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4",
                                      "1.5", "1.75", "2.0"}));
  // A stored value never shows as unset, even an unusable one: NaN and -5 go to the smallest size
  // at 1, and only an empty optional gives 0.
  const struct {
    std::optional<float> stored;
    std::size_t index;
  } sizes[] = {
      {std::nullopt, 0},
      {6.0f, 1},
      {13.0f, 7} /* a tie goes to 12 */,
      {13.1f, 8},
      {24.0f, 12},
      {300.0f, 12},
      {-5.0f, 1},
      {std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const auto& s : sizes)
    EXPECT_EQ(props::font_size_index(s.stored), s.index) << s.stored.value_or(-1);
  // No selection and the first entry both give unset. A position past the end takes the last size,
  // so 40 gives 24.
  const struct {
    int selection;
    std::optional<float> value;
  } picks[] = {{-1, std::nullopt}, {0, std::nullopt}, {1, 6.0f},
               {8, 14.0f},         {12, 24.0f},       {40, 24.0f}};
  for (const auto& p : picks) EXPECT_EQ(props::font_size_at(p.selection), p.value) << p.selection;

  // Positions are those of the plain spacing table plus one: 1.0 is at 2 there and at 3 here, and
  // position 9 reads entry 8, which is 1.75.
  EXPECT_EQ(props::line_spacing_index(std::nullopt), 0u);
  EXPECT_EQ(props::line_spacing_index(1.0f), 3u);
  EXPECT_EQ(props::line_spacing_at(0), std::nullopt);
  EXPECT_EQ(props::line_spacing_at(-1), std::nullopt);
  EXPECT_EQ(props::line_spacing_at(9), 1.75f);
  EXPECT_EQ(props::line_spacing_at(99), 2.0f);
}

TEST(PropsStyle, TheDefaultIconSizeIsStoredUnset) {
  // Unset shows at position 1, and so does a stored 62.5, which would therefore be read back as
  // unset. 90 is nearer to 100 than to 75 and goes to 3.
  const struct {
    std::optional<float> stored;
    std::size_t index;
  } shown[] = {{std::nullopt, 1}, {62.5f, 1}, {90.0f, 3}, {50.0f, 0}, {0.0f, 0}, {1000.0f, 3}};
  for (const auto& s : shown)
    EXPECT_EQ(props::icon_size_index(s.stored), s.index) << s.stored.value_or(-1);
  // Unlike the font and spacing lists, no selection gives the first size here, not unset, because
  // unset belongs to position 1.
  const struct {
    int selection;
    std::optional<float> value;
  } picks[] = {{-1, 50.0f}, {0, 50.0f}, {1, std::nullopt}, {2, 75.0f}, {3, 100.0f}, {9, 100.0f}};
  for (const auto& p : picks) EXPECT_EQ(props::icon_size_at(p.selection), p.value) << p.selection;
}

TEST(PropsStyle, ShowListsHaveThreeStates) {
  // Unset is kept apart from false, so a tile that follows the default is not mistaken for one
  // that hides something.
  const struct {
    std::optional<bool> value;
    std::size_t index;
  } cases[] = {{std::nullopt, 0}, {true, 1}, {false, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(props::show_index(c.value), c.index);
    EXPECT_EQ(props::show_at(static_cast<int>(c.index)), c.value);
  }
  // A position outside the list falls back to unset at both ends; it is not pulled to the last
  // entry as in the size lists.
  EXPECT_EQ(props::show_at(-1), std::nullopt);
  EXPECT_EQ(props::show_at(3), std::nullopt);
}

TEST(PropsStyle, OutlineFollowsTheGlobalColourUntilTheTileTakesOneOfItsOwn) {
  const std::optional<model::Outline> unset;
  const std::optional<model::Outline> none = model::Outline{model::OutlineNone{}};
  const std::optional<model::Outline> red = model::Outline{model::OutlineColor{0xFF0000}};
  const std::optional<model::Color> global_blue = 0x0000FF;
  const std::optional<model::Color> no_global;
  // One starting outline with what the dialog shows for it and what a switch to an own colour
  // would store.
  struct Case {
    const char* what;
    std::optional<model::Outline> outline;
    std::optional<model::Color> global;
    std::size_t index;
    std::optional<model::Color> swatch;
    // what choosing 色 stores
    model::Color chosen;
  };
  // The swatch follows the global colour only while the outline is unset. An explicit none has no
  // swatch even with a global blue, and so starts from black when a colour is chosen.
  const Case cases[] = {
      {"unset, global blue", unset, global_blue, 0, 0x0000FF, 0x0000FF},
      {"unset, no global", unset, no_global, 0, std::nullopt, 0x000000},
      {"none", none, global_blue, 1, std::nullopt, 0x000000},
      {"own red", red, global_blue, 2, 0xFF0000, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(props::outline_index(c.outline), c.index);
    EXPECT_EQ(props::outline_swatch_color(c.outline, c.global), c.swatch);
    // Position 2 stores the colour the swatch showed, or black if there was none, so a tile that
    // had its own red keeps it.
    EXPECT_EQ(props::outline_at(2, c.outline, c.global),
              (model::Outline{model::OutlineColor{c.chosen}}));
    EXPECT_EQ(props::outline_at(1, c.outline, c.global), none);
    // Both the first entry and no selection drop the tile's own outline, even when it had a
    // colour.
    EXPECT_EQ(props::outline_at(0, c.outline, c.global), unset);
    EXPECT_EQ(props::outline_at(-1, c.outline, c.global), unset);
  }
}

TEST(PropsStyle, FontLabelsAndTextPositions) {
  EXPECT_EQ(props::font_label(std::nullopt), "標準");
  // The label has no size, and bold comes before italic when both are set.
  EXPECT_EQ(props::font_label(model::FaceSpec{"Meiryo", false, false}), "Meiryo");
  EXPECT_EQ(props::font_label(model::FaceSpec{"游ゴシック", true, true}), "游ゴシック 太字 斜体");
  EXPECT_EQ(props::font_label(model::FaceSpec{"A", false, true}), "A 斜体");
  // The nine positions run row by row, so the index is three times the vertical place plus the
  // horizontal one: bottom centre is 2 * 3 + 1 = 7.
  const struct {
    int index;
    model::VAlign valign;
    model::HAlign halign;
  } positions[] = {
      {0, model::VAlign::top, model::HAlign::left},
      {2, model::VAlign::top, model::HAlign::right},
      {4, model::VAlign::middle, model::HAlign::center},
      {7, model::VAlign::bottom, model::HAlign::center},
      {8, model::VAlign::bottom, model::HAlign::right},
  };
  for (const auto& p : positions) {
    EXPECT_EQ(props::position_from_index(p.index), std::make_pair(p.valign, p.halign));
    EXPECT_EQ(props::position_index(p.valign, p.halign), p.index);
  }
}

TEST(PropsKeyRows, TheLiveCheckShowsTheStoredFormOrWhatIsWrong) {
  // Modifiers come out in a fixed order, not the order they were ticked, while typed keys keep
  // theirs and are only trimmed and respelled. Blank text is enough with a modifier but not
  // without one. A modifier typed as text is refused, and the message names the offending word.
  const struct {
    std::vector<keys::Modifier> checked;
    const char* text;
    const char* preview;
  } cases[] = {
      {{keys::SHIFT, keys::CTRL}, "Esc", "Ctrl+Shift+Esc"},
      {{keys::ALT}, "", "Alt"},
      {{keys::ALT}, "  ", "Alt"},
      {{}, "", "キーを入力してください"},
      {{}, "ctrl+a", "修飾キーはチェックで指定してください: ctrl"},
      {{keys::WIN}, "a+nokey", "知らないキー名です: nokey"},
      {{keys::CTRL}, " f5 + a ", "Ctrl+F5+A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(props::key_preview_text(c.checked, c.text), c.preview) << c.text;
}

TEST(PropsIconRow, TheLabelShowsTheReferenceAsStored) {
  EXPECT_EQ(props::icon_label(std::nullopt), "自動");
  // The variable in the path is not expanded, and a negative index keeps its sign.
  EXPECT_EQ(props::icon_label(model::IconRef{"%SystemRoot%\\System32\\shell32.dll", 4}),
            "%SystemRoot%\\System32\\shell32.dll,4");
  EXPECT_EQ(props::icon_label(model::IconRef{"C:\\a.ico", -3}), "C:\\a.ico,-3");
}

TEST(PropsPreview, TheCellFillsThePreviewAndAPictureCoversIt) {
  // The preview is one and a half times the given value, rounded down, and never below 1: 64 gives
  // 96, 1 gives 1, and 0 is raised to 1.
  EXPECT_EQ(props::preview_dpi(96), 144u);
  EXPECT_EQ(props::preview_dpi(64), 96u);
  EXPECT_EQ(props::preview_dpi(0), 1u);
  EXPECT_EQ(props::preview_dpi(1), 1u);
  const props::FloatRect cell{10, 20, 110, 70};  // 100 x 50
  // The picture is scaled by the larger of the two ratios and centred, so it may reach past the
  // cell. 400 x 100 scales by 0.5 to 200 x 50, and the 100 extra across is split into 50 on each
  // side, from -40 to 160. A picture without width has no ratio, so the cell itself comes back.
  const struct {
    std::uint32_t width, height;
    props::FloatRect covered;
  } cases[] = {
      {200, 100, {10, 20, 110, 70}},
      {100, 100, {10, -5, 110, 95}},   // tall: cut above and below
      {400, 100, {-40, 20, 160, 70}},  // wide: cut left and right
      {0, 100, cell},
  };
  for (const auto& c : cases)
    EXPECT_EQ(props::cover_rect(cell, c.width, c.height), c.covered) << c.width << "x" << c.height;
  // A cell without width is returned unchanged.
  EXPECT_EQ(props::cover_rect(props::FloatRect{5, 5, 5, 9}, 10, 10),
            (props::FloatRect{5, 5, 5, 9}));
}

}  // namespace
