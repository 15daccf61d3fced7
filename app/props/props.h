// The tile properties dialog: a tile edited or made, with a preview drawn
// as the window draws tiles.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/dialogs/custom_colors.h"
#include "core/iconpick.h"
#include "core/icons.h"
#include "core/model.h"

namespace props {

inline constexpr bool BUILT = true;

// Honoured only in a program started with it set to a file's path: each path
// probe waits until that file appears and takes it away before it answers,
// so that a test decides when the answer comes.
inline constexpr wchar_t PROBE_GATE_VARIABLE[] = L"VORLAPAN_TEST_PROBE_GATE";

// What the window gives the dialog; only read by it.
struct PropsContext {
  model::FontSpec name_font;
  std::vector<iconpick::IconSource> icon_candidates;
  // The tile's icon as the window last drew it, else its stock icon.
  std::optional<icons::Image> current_icon;
  // What the tile is drawn on: the tab's own background, else the global one.
  model::Background background;
  icons::Picture picture;  // shared with the window's cache; null: none loaded
  std::optional<model::Color> name_outline;
  float name_line = 1.2f;
  model::Color tile_border = 0;
  model::Color hover_border = 0;
  float hover_light = 0.2f;  // a fraction
  model::TileLook tile_look;
  std::uint8_t border_px = 1;
  std::uint8_t hover_border_px = 2;
  std::uint8_t tile_gap = 6;
  dialog::CustomColors custom_colors{};
  // Where icons the dialog makes are saved: the data folder's "files".
  std::filesystem::path files_folder;
};

// Every field of the item set by the dialog but its cell.
struct Edited {
  model::Item item;
  dialog::CustomColors custom_colors{};
  // The icon file the dialog made for the tile: nothing else names it, so
  // the caller deletes it when the tile finds no place.
  std::optional<std::filesystem::path> made_icon;
};
// None when the dialog was cancelled.
using PropsResult = std::optional<Edited>;

// `item` is the tile to edit; a new tile is a blank file tile.
PropsResult open(HWND owner, const model::Item& item, const PropsContext& context);

}  // namespace props
