// Drawing the launcher window with Direct2D and DirectWrite: the renderer's
// resources, the painting of the whole window, and the drawing of one tile.
#pragma once

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/icons.h"
#include "core/layout.h"
#include "core/model.h"
#include "core/palette.h"

namespace render {

struct Renderer;
struct RendererDeleter {
  void operator()(Renderer* renderer) const;
};
using RendererPtr = std::unique_ptr<Renderer, RendererDeleter>;

// The factories and empty caches; the target is made at the first paint.
// Gives the error of the factory call that failed.
std::expected<RendererPtr, HRESULT> create(HWND main_window);
void resize(Renderer& renderer, UINT width, UINT height);

// The global values the tile painter reads, copied from the settings.
struct TileDisplay {
  std::optional<model::Color> name_outline;
  float name_line = 1.2f;
  model::Color tile_border = 0xD0D0D0;
  model::Color hover_border = 0xFFFFFF;
  float hover_light = 0.2f;  // hover_light ÷ 100
  model::TileLook tile_look;
  std::uint8_t border_px = 1;
  std::uint8_t hover_border_px = 2;
};

enum class TileDrawState : std::uint8_t { normal, hot, marked };

// Where a dragged tile or dropped file would land.
struct DropTarget {
  enum class Kind : std::uint16_t { cell = 0, tab = 1, none = 2 };
  Kind kind = Kind::none;
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  std::size_t tab = 0;
};

// Everything one paint reads; built by the main window for each WM_PAINT and
// lent for the call.
struct PaintInput {
  std::optional<std::size_t> hovered_tab;
  std::optional<std::size_t> tab_insert;
  TileDisplay tile_display;
  DropTarget drop_target;
  layout::Layout layout;
  Palette palette;
  const std::vector<model::Tab>* tabs = nullptr;
  std::string top_text;
  const icons::IconPixelCache* icon_pixels = nullptr;
  const icons::StockPixelCache* stock_pixels = nullptr;
  std::vector<layout::Cell> selected;
  std::vector<layout::Cell> list_order;
  model::FontSet fonts;
  model::Background background;
  std::size_t current_tab = 0;
  icons::Picture picture;  // null while loading or when it cannot be read
  std::uint32_t list_icon_px = 16;
  std::optional<layout::Cell> hot_cell;
  bool pinned = false;
  bool list_view = false;
};

// Paints the whole window; a lost device is recreated at the next paint.
HRESULT paint(Renderer& renderer, const PaintInput& input);

}  // namespace render
