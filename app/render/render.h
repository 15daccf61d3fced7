// Drawing the launcher window with Direct2D and DirectWrite: the renderer's
// resources, the painting of the whole window, and the drawing of one tile.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/handle.h"
#include "core/icons.h"
#include "core/layout.h"
#include "core/model.h"
#include "core/palette.h"
#include "core/render_geometry.h"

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
  bool operator==(const TileDisplay&) const = default;
};

TileDisplay tile_display(const model::Settings& settings);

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
  // How long the paint may draw cells before it leaves the rest to the next
  // one; none: all of them.
  std::optional<std::chrono::milliseconds> time_budget;
};

// Paints the window. The renderer keeps the frame it painted and what each
// part of it (the chrome, the tab strip, the page, every cell or list line)
// shows, and draws only the parts that would now show something else; the
// frames of the tabs shown lately are kept too. With `changed` (client
// pixels, those of WM_PAINT's update region) only such parts that meet it
// are drawn; a new frame is drawn whole. Gives S_FALSE when the time budget
// left cells for the next paint. A lost device is recreated at the next
// paint.
HRESULT paint(Renderer& renderer, const PaintInput& input,
              std::span<const layout::Rect> changed = {});

// Draws the page of `input.current_tab` ahead of its showing, into the frame
// kept for that tab, without putting it on the window: turning to the tab
// later draws only what changed since. Frames of the tabs in `wanted` are
// kept for this; one of another tab makes room when the kept frames are at
// their limit. Nothing is drawn while no frame of the window's size is shown,
// for the tab shown, or when there is no room. Gives S_FALSE when the time
// budget left cells for the next call.
HRESULT paint_ahead(Renderer& renderer, const PaintInput& input,
                    std::span<const std::size_t> wanted);

// How many frames of other tabs are kept for a window of that size.
std::size_t frames_kept(layout::Size window);

// --- One tile ---------------------------------------------------------------

// Draws one grid cell: the tile in it (item null for an empty cell), with the
// icon when one is given (icon_size is its side in pixels), in its state;
// marked_color frames a marked cell; over a picture an empty cell stays
// transparent. Ends at the first failing call with its error, leaving what
// was drawn so far.
HRESULT draw_tile(ID2D1RenderTarget* target, IDWriteFactory* dwrite,
                  const model::FontSpec& name_font, const TileDisplay& display,
                  const layout::Layout& layout, std::uint16_t row, std::uint16_t col,
                  const model::Item* item, ID2D1Bitmap* icon, std::int32_t icon_size,
                  TileDrawState state, model::Color marked_color, bool picture_drawn);

// The white band behind a tile name: the tile's inner width, pad above and
// below the text block, its corners following the tile's.
HRESULT draw_text_band(ID2D1RenderTarget* target, const D2D1_ROUNDED_RECT& tile, float opacity,
                       float text_top, float text_height, float pad);

// A device bitmap of decoded pixels; null when it cannot be made.
win::ComPtr<ID2D1Bitmap> bitmap_from_image(ID2D1RenderTarget* target, const icons::Image& image);

// --- Resources and drawing helpers ----------------------------------------

// The render target of the window, made when there is none: as large as the
// layout, but never larger than the window's client area.
std::expected<ID2D1RenderTarget*, HRESULT> ensure_target(Renderer& renderer,
                                                         const layout::Layout& layout);
// Drops the target and every device bitmap made with it.
void discard_target(Renderer& renderer);

// The device bitmap of a tile's icon: its own pixels when they are there,
// else the stock icon of its kind at the same size; null when neither is.
win::ComPtr<ID2D1Bitmap> icon_bitmap(Renderer& renderer, ID2D1RenderTarget* target,
                                     const icons::IconPixelCache& icon_pixels,
                                     const icons::StockPixelCache& stock_pixels, icons::IconKey key,
                                     std::uint8_t kind);

// A single-line format: no wrapping, centred vertically, and centred or
// leading horizontally.
std::expected<win::ComPtr<IDWriteTextFormat>, HRESULT> text_format(IDWriteFactory* dwrite,
                                                                   const model::FontSpec& font,
                                                                   std::uint32_t dpi, bool centred);

struct GradientStop {
  float position = 0;
  model::Color color = 0;
};

// A linear gradient of 2 or 3 stops; null when it cannot be made.
win::ComPtr<ID2D1LinearGradientBrush> gradient_brush(ID2D1RenderTarget* target, D2D1_POINT_2F start,
                                                     D2D1_POINT_2F end,
                                                     std::span<const GradientStop> stops);

D2D1_COLOR_F color_f(model::Color color, float alpha = 1.0f);
D2D1_RECT_F rect_f(const layout::Rect& rect);
D2D1_RECT_F rect_f(const RectF& rect);

// Page backgrounds.
void fill_rect_rgb(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color);
// The pin button and every 1-pixel edge of the window.
void fill_int_rect(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color);
void draw_text(ID2D1RenderTarget* target, std::string_view text, IDWriteTextFormat* format,
               const layout::Rect& rect, model::Color color);
// Text with its shadow one pixel down and right; a text wider than the
// rectangle starts at its left edge instead of being centred.
void draw_text_shadowed(ID2D1RenderTarget* target, IDWriteFactory* dwrite, std::string_view text,
                        IDWriteTextFormat* format, const layout::Rect& rect, model::Color color,
                        model::Color shadow);

}  // namespace render
