// The colours of the window chrome in the two themes, and the few colours
// that both themes share.
#pragma once

#include "core/model.h"

namespace render {

// Every colour is 0x00RRGGBB.
struct Palette {
  model::Color frame_top = 0;       // first stop of the frame gradients
  model::Color frame_bottom = 0;    // last stop of the frame gradients
  model::Color edge_light = 0;      // light 1-pixel edges
  model::Color edge_dark = 0;       // dark 1-pixel edges, the outer outline
  model::Color title_text = 0;      // top-bar text
  model::Color title_shadow = 0;    // top-bar text shadow
  model::Color tab_top = 0;         // gradient top of a tab
  model::Color tab_bottom = 0;      // gradient bottom of a tab
  model::Color tab_text = 0;        // tab name
  model::Color tab_shadow = 0;      // tab name shadow
  model::Color current_top = 0;     // gradient top of the current tab
  model::Color current_bottom = 0;  // gradient bottom of the current tab
  model::Color current_text = 0;    // current tab name
  model::Color current_shadow = 0;  // current tab name shadow
  model::Color list_top = 0;        // gradient top of the list page
  model::Color list_bottom = 0;     // gradient bottom of the list page
  model::Color list_text = 0;       // list labels
  model::Color accent = 0;          // hovered tab, hot list entry, insert marker, tab drop frame
  model::Color accent_mid = 0;      // middle stop of the accent gradients
  model::Color accent_text = 0;     // hovered tab name, hot list label
  model::Color accent_shadow = 0;   // hovered tab name shadow
  model::Color drop_cell = 0;       // frame of the grid cell a tile would drop on
  bool operator==(const Palette&) const = default;
};

Palette palette_for(model::Theme theme);

// The same in both themes.
inline constexpr model::Color PIN_FACE_PINNED = 0xFFD34D;
inline constexpr model::Color PIN_FACE = 0xFFFFFF;
inline constexpr model::Color PIN_OUTLINE_PINNED = 0xB07A00;
inline constexpr model::Color PIN_OUTLINE = 0x888888;
inline constexpr model::Color PIN_GLYPH = 0x000000;
inline constexpr model::Color EMPTY_PAGE = 0x8E8E8E;  // also a picture not (yet) shown
inline constexpr model::Color SELECTION_FRAME = 0xE53935;

}  // namespace render
