/*
 * Holds one constant colour set per theme and returns a copy of the one asked for. The designators
 * must follow the declaration order of Palette, and a field left out would silently become 0,
 * which is black.
 */
#include "core/palette.h"

namespace render {
namespace {

// The current tab stands out by a reversed gradient: other tabs darken downwards, this one
// lightens from 0xA0A0A0 to 0xFFFFFF.
constexpr Palette LIGHT{
    .frame_top = 0xFFFFFF,
    .frame_bottom = 0xA0A0A0,
    .edge_light = 0xFFFFFF,
    .edge_dark = 0x000000,
    .title_text = 0x707070,
    .title_shadow = 0xFFFFFF,
    .tab_top = 0xCFCFCF,
    .tab_bottom = 0x606060,
    .tab_text = 0xFFFFFF,
    .tab_shadow = 0x202020,
    .current_top = 0xA0A0A0,
    .current_bottom = 0xFFFFFF,
    .current_text = 0x202020,
    .current_shadow = 0xFFFFFF,
    .list_top = 0xFFFFFF,
    .list_bottom = 0xA0A0A0,
    .list_text = 0x202020,
    .accent = 0xFFCE24,
    .accent_mid = 0xFFFFFB,
    .accent_text = 0xFF6A00,
    .accent_shadow = 0xFF0000,
    .drop_cell = 0xFFCE24,
};

// All text shadows are black here, and drop_cell repeats accent_mid, where LIGHT repeats accent.
constexpr Palette NIGHT{
    .frame_top = 0x5A5A5A,
    .frame_bottom = 0x1E1E1E,
    .edge_light = 0x6A6A6A,
    .edge_dark = 0x000000,
    .title_text = 0x9A9A9A,
    .title_shadow = 0x000000,
    .tab_top = 0x505050,
    .tab_bottom = 0x202020,
    .tab_text = 0xD0D0D0,
    .tab_shadow = 0x000000,
    .current_top = 0x2A2A2A,
    .current_bottom = 0x5A5A5A,
    .current_text = 0xFFFFFF,
    .current_shadow = 0x000000,
    .list_top = 0x4A4A4A,
    .list_bottom = 0x262626,
    .list_text = 0xE6E6E6,
    .accent = 0x2A5AA8,
    .accent_mid = 0x8FB4F0,
    .accent_text = 0xFFFFFF,
    .accent_shadow = 0x000000,
    .drop_cell = 0x8FB4F0,
};

}  // namespace

// A theme value other than night gets LIGHT.
Palette palette_for(model::Theme theme) { return theme == model::Theme::night ? NIGHT : LIGHT; }

}  // namespace render
