/*
 * Pins down the plain functions of the core model: the default settings and first-run config, the
 * merging of a tile's own style with the global look, and the detail text and copying of items.
 * The table-driven tests loop over small local Case structs, so a new rule usually means one more
 * row. Floats are compared exactly, so the model has to yield the very value written here.
 */
#include "core/model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using model::Band;
using model::BandNone;
using model::BandOpacity;
using model::EffectiveLook;
using model::Item;
using model::ItemKind;
using model::TileLook;
using model::TileStyle;

TEST(ModelDefaults, SettingsOfAFirstRun) {
  const model::Settings s = model::default_settings();
  EXPECT_EQ(s.tile_dip, 64);
  EXPECT_EQ(s.theme, model::Theme::light);
  EXPECT_TRUE(s.autostart);
  // The outline is a present colour of value 0, not an absent one; an empty optional would fail
  // here.
  EXPECT_EQ(s.name_outline, std::optional<model::Color>(0x000000));
  EXPECT_TRUE(std::holds_alternative<model::OpenKeyDoubleCtrl>(s.open_key));
  EXPECT_TRUE(std::holds_alternative<model::BackgroundNone>(s.background));
  EXPECT_EQ(s.name_line, 1.2f);
  EXPECT_EQ(s.tile_border, 0xD0D0D0u);
  EXPECT_EQ(s.hover_border, 0xFFFFFFu);
  EXPECT_EQ(s.close_delay_ms, 500);
  EXPECT_EQ(s.tile_look, TileLook{});
  EXPECT_FALSE(s.tile_look.text_band.has_value());
  EXPECT_EQ(s.fonts, model::default_font_set());
}

TEST(ModelDefaults, FontSet) {
  const model::FontSet f = model::default_font_set();
  EXPECT_EQ(f.title, (model::FontSpec{"Meiryo", 9.75f, false, false}));
  EXPECT_EQ(f.tab_active, (model::FontSpec{"Meiryo", 9.75f, true, false}));
  EXPECT_EQ(f.tab, (model::FontSpec{"Meiryo", 9.75f, false, false}));
  EXPECT_EQ(f.name, (model::FontSpec{"Meiryo", 9.0f, false, false}));
}

// The config is checked against default_settings() as a whole, so a changed default needs editing
// only in the test above. The size is an ASSERT because tabs[0] is read next and must exist.
TEST(ModelDefaults, FirstRunHasOneEmptyTabOnASixByFiveGrid) {
  const model::Config c = model::first_run_config();
  EXPECT_EQ(c.version, 1u);
  EXPECT_EQ(c.settings, model::default_settings());
  EXPECT_EQ(c.library.cols, 6);
  EXPECT_EQ(c.library.rows, 5);
  EXPECT_EQ(c.library.last_tab, 0u);
  ASSERT_EQ(c.library.tabs.size(), 1u);
  const model::Tab& tab = c.library.tabs[0];
  EXPECT_EQ(tab.name, "タブ1");
  EXPECT_TRUE(tab.items.empty());
  EXPECT_FALSE(tab.view || tab.background || tab.app);
}

TEST(ModelEffectiveLook, BandBuckets) {
  struct Case {
    // Three states matter: an empty optional leaves the choice to text_band, BandNone removes the
    // band even when text_band is set, and BandOpacity wins over text_band.
    std::optional<Band> style_band;
    std::optional<std::uint8_t> text_band;
    std::optional<float> expected;
  };
  // Opacity rounds up to the next fifth, with 0.2 as the floor and 1.0 as the cap: 20 gives 0.2,
  // 21 gives 0.4, 81 and 255 both give 1.0. The same steps apply to the global value, where 45
  // gives 0.6. In the last row the style's 10 beats the global 90, hence 0.2.
  const Case cases[] = {
      {BandOpacity{0}, std::nullopt, 0.2f},
      {BandOpacity{20}, std::nullopt, 0.2f},
      {BandOpacity{21}, std::nullopt, 0.4f},
      {BandOpacity{40}, std::nullopt, 0.4f},
      {BandOpacity{41}, std::nullopt, 0.6f},
      {BandOpacity{80}, std::nullopt, 0.8f},
      {BandOpacity{81}, std::nullopt, 1.0f},
      {BandOpacity{100}, std::nullopt, 1.0f},
      {BandOpacity{255}, std::nullopt, 1.0f},
      {BandNone{}, 60, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, 45, 0.6f},
      {std::nullopt, 0, 0.2f},
      {BandOpacity{10}, 90, 0.2f},
  };
  for (const Case& c : cases) {
    TileStyle style;
    style.band = c.style_band;
    TileLook look;
    look.text_band = c.text_band;
    EXPECT_EQ(model::effective_look(style, look).band, c.expected)
        << "text_band " << (c.text_band ? int(*c.text_band) : -1);
  }
}

TEST(ModelEffectiveLook, StyleFlagsOverrideTheGlobalLook) {
  struct Case {
    std::optional<bool> style_flag;
    bool look_flag;
    bool expected;
  };
  const Case cases[] = {
      {false, true, false},
      {true, false, true},
      {std::nullopt, true, true},
      {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    TileStyle style;
    // All four flags get the same value, so one row checks four merges; the block after the loop
    // then sets a single flag to catch one that is read from the wrong field.
    style.show_name = style.show_icon = style.show_border = style.show_bg = c.style_flag;
    TileLook look;
    look.show_name = look.show_icon = look.show_border = look.show_bg = c.look_flag;
    const EffectiveLook e = model::effective_look(style, look);
    EXPECT_EQ(e.show_name, c.expected);
    EXPECT_EQ(e.show_icon, c.expected);
    EXPECT_EQ(e.show_border, c.expected);
    EXPECT_EQ(e.show_bg, c.expected);
  }
  // Each flag is merged on its own.
  TileStyle style;
  style.show_icon = false;
  // The other three flags come out true because a default TileLook has them on.
  const EffectiveLook e = model::effective_look(style, TileLook{});
  EXPECT_TRUE(e.show_name && e.show_border && e.show_bg);
  EXPECT_FALSE(e.show_icon);
}

// A style is empty only while no field is set. The value itself does not matter: a background of 0
// or an explicit BandNone still counts as a choice.
TEST(ModelStyleIsEmpty, AnySetFieldCounts) {
  EXPECT_TRUE(model::style_is_empty(TileStyle{}));
  EXPECT_TRUE(model::style_is_empty(Item{}.style));

  // Each call starts from a fresh style and changes one field, so a field left out of
  // style_is_empty fails on its own line.
  const auto with = [](auto change) {
    TileStyle s;
    change(s);
    return model::style_is_empty(s);
  };
  EXPECT_FALSE(with([](TileStyle& s) { s.valign = model::VAlign::top; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.halign = model::HAlign::left; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.show_name = true; }));  // equal to the global flag
  EXPECT_FALSE(with([](TileStyle& s) { s.bg = 0; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.icon_pct = 62.5f; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.font = model::FaceSpec{}; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.outline = model::OutlineNone{}; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.band = BandNone{}; }));
  EXPECT_FALSE(with([](TileStyle& s) { s.line = 1.0f; }));
}

// The default name differs from the targets used below, so a row that expects the target or a
// label also shows that the name was not used.
Item tile(ItemKind kind, std::string target, std::string name = "Name") {
  Item item;
  item.kind = kind;
  item.target = std::move(target);
  item.name = std::move(name);
  return item;
}

TEST(ModelDetailText, ByKind) {
  struct Case {
    Item item;
    std::string expected;
  };
  // App, url and keys give the target unchanged. Text gives its first non-blank line, trimmed,
  // where U+3000 counts as blank and a carriage return is dropped. System and special folder ids
  // map to a Japanese label; an unknown id, including one that differs only in case, falls back to
  // the name on one line, with the break turned into a space between Latin words and removed
  // between kana. A shell item keeps its name, outer spaces included.
  const Case cases[] = {
      {tile(ItemKind::app, "C:\\Tools\\a.exe"), "C:\\Tools\\a.exe"},
      {tile(ItemKind::url, "https://example.com/"), "https://example.com/"},
      {tile(ItemKind::keys, "Ctrl+Shift+ESC"), "Ctrl+Shift+ESC"},
      {tile(ItemKind::text, "\n  word  \nthird"), "word"},
      {tile(ItemKind::text, "\n \n\u3000\n"), ""},
      {tile(ItemKind::text, "first\r\nsecond"), "first"},
      {tile(ItemKind::system, "shutdown"), "シャットダウン"},
      {tile(ItemKind::system, "disk_management"), "ディスクの管理"},
      {tile(ItemKind::system, "Shutdown", "Power\noff"), "Power off"},
      {tile(ItemKind::special_folder, "control_panel"), "すべてのコントロール パネル項目"},
      {tile(ItemKind::special_folder, "nowhere", "ひとつ\nふたつ"), "ひとつふたつ"},
      {tile(ItemKind::shell_item, "0000", "  Shell item  "), "  Shell item  "},
  };
  for (const Case& c : cases) EXPECT_EQ(model::detail_text(c.item), c.expected) << c.item.target;
}

TEST(ModelCloneItem, CopySharesNothing) {
  Item item = tile(ItemKind::app, "C:\\a.exe");
  item.params = "-x";
  item.dir = "C:\\";
  item.tip = "tip";
  item.icon = model::IconRef{"C:\\icons.dll", -3};
  item.style.font = model::FaceSpec{"Meiryo", true, false};
  item.style.bg = 0x112233;

  // Equality is checked before the edits, so the later checks start from a full copy. Appending to
  // each string of the copy would show up in the original if the two shared storage, also inside
  // the optional icon and font.
  Item copy = model::clone_item(item);
  EXPECT_EQ(copy, item);
  copy.name += "x";
  copy.target += "x";
  copy.params += "x";
  copy.dir += "x";
  copy.tip += "x";
  copy.icon->file += "x";
  copy.style.font->face += "x";
  EXPECT_EQ(item.name, "Name");
  EXPECT_EQ(item.target, "C:\\a.exe");
  EXPECT_EQ(item.params, "-x");
  EXPECT_EQ(item.dir, "C:\\");
  EXPECT_EQ(item.tip, "tip");
  EXPECT_EQ(item.icon->file, "C:\\icons.dll");
  EXPECT_EQ(item.style.font->face, "Meiryo");
}

}  // namespace
