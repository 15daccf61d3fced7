// The two themes' colour tables, field by field.
#include "core/palette.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using render::Palette;

// Ties one palette field to its expected colour in both themes. The name serves only the failure
// message; the value is read through the member pointer.
struct Row {
  const char* field;
  model::Color Palette::*member;
  model::Color light;
  model::Color night;
};

// Since fields are found by pointer, the rows need not follow the order of the record. The size
// check in the test counts rows without looking at which fields they name, so each field needs a
// row of its own.
constexpr Row ROWS[] = {
    {"frame_top", &Palette::frame_top, 0xFFFFFF, 0x5A5A5A},
    {"frame_bottom", &Palette::frame_bottom, 0xA0A0A0, 0x1E1E1E},
    {"edge_light", &Palette::edge_light, 0xFFFFFF, 0x6A6A6A},
    {"edge_dark", &Palette::edge_dark, 0x000000, 0x000000},
    {"title_text", &Palette::title_text, 0x707070, 0x9A9A9A},
    {"title_shadow", &Palette::title_shadow, 0xFFFFFF, 0x000000},
    {"tab_top", &Palette::tab_top, 0xCFCFCF, 0x505050},
    {"tab_bottom", &Palette::tab_bottom, 0x606060, 0x202020},
    {"tab_text", &Palette::tab_text, 0xFFFFFF, 0xD0D0D0},
    {"tab_shadow", &Palette::tab_shadow, 0x202020, 0x000000},
    {"current_top", &Palette::current_top, 0xA0A0A0, 0x2A2A2A},
    {"current_bottom", &Palette::current_bottom, 0xFFFFFF, 0x5A5A5A},
    {"current_text", &Palette::current_text, 0x202020, 0xFFFFFF},
    {"current_shadow", &Palette::current_shadow, 0xFFFFFF, 0x000000},
    {"list_top", &Palette::list_top, 0xFFFFFF, 0x4A4A4A},
    {"list_bottom", &Palette::list_bottom, 0xA0A0A0, 0x262626},
    {"list_text", &Palette::list_text, 0x202020, 0xE6E6E6},
    {"accent", &Palette::accent, 0xFFCE24, 0x2A5AA8},
    {"accent_mid", &Palette::accent_mid, 0xFFFFFB, 0x8FB4F0},
    {"accent_text", &Palette::accent_text, 0xFF6A00, 0xFFFFFF},
    {"accent_shadow", &Palette::accent_shadow, 0xFF0000, 0x000000},
    {"drop_cell", &Palette::drop_cell, 0xFFCE24, 0x8FB4F0},
};

// The size comparison relies on the palette holding nothing but colours. A new field stops the
// build until a row is added for it.
TEST(Palette, EveryColourOfBothThemes) {
  // One row for every field of the record.
  static_assert(sizeof(Palette) == std::size(ROWS) * sizeof(model::Color));
  const Palette light = render::palette_for(model::Theme::light);
  const Palette night = render::palette_for(model::Theme::night);
  for (const Row& row : ROWS) {
    // The .* operator binds more loosely than the plain dot, so this applies row.member to the
    // palette without parentheses.
    EXPECT_EQ(light.*row.member, row.light) << row.field;
    EXPECT_EQ(night.*row.member, row.night) << row.field;
  }
}

}  // namespace
