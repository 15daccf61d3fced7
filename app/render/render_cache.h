// What the renderer keeps between paints besides its device bitmaps: the
// layers of the tile names drawn lately, and the frames of the pages shown
// lately together with what each of their parts shows. Both only change how
// often a thing is drawn: a kept layer or part is used only where drawing it
// anew would give the same pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/render.h"

namespace render {

// Everything that changes how a tile's name is drawn.
struct NameKey {
  std::string text;
  NameFont font;
  float line = 0;
  model::HAlign halign = model::HAlign::center;
  model::VAlign valign = model::VAlign::bottom;
  layout::Rect tile;
  layout::Rect content;
  std::optional<model::Color> outline;
  model::Color fill = 0;
  std::uint32_t dpi = 0;
  bool operator==(const NameKey&) const = default;
};

struct NameKeyHash {
  std::size_t operator()(const NameKey& key) const;
};

// The colour and options a layer of a name is drawn with.
struct NameLayerLook {
  model::Color color = 0;
  D2D1_DRAW_TEXT_OPTIONS options = D2D1_DRAW_TEXT_OPTIONS_NONE;
};

// A name ready to compose: its outline drawn into layers, and its text as
// laid out, from which the fill is drawn straight onto the opaque frame so
// that it keeps ClearType (text drawn into a transparent layer cannot use
// it). The last layer of the plan is the fill's and has no bitmap. Also
// where its block of lines lies, which the band behind it follows. A layer
// is a bitmap of its own, or a place on a sheet that many names share.
struct NameLayers {
  NamePlan plan;
  std::array<win::ComPtr<ID2D1Bitmap>, MAX_NAME_COPIES> layers;
  std::array<layout::Point, MAX_NAME_COPIES> in_bitmap{};  // each layer's top-left pixel
  std::array<std::uint64_t, MAX_NAME_COPIES> sheets{};     // holding each layer; 0: none
  win::ComPtr<IDWriteTextLayout> text;
  NameLayerLook fill;
  layout::TextBlock block;
  // What the name keeps of its own: its text layout, and its layers when
  // they are not on a sheet (a sheet counts its own bytes).
  std::size_t bytes = 0;
  std::uint64_t used = 0;  // the paint that composed it last
  bool on_sheet(std::uint64_t id) const {
    return std::find(sheets.begin(), sheets.end(), id) != sheets.end();
  }
  bool on_any_sheet() const {
    return std::any_of(sheets.begin(), sheets.end(), [](std::uint64_t id) { return id != 0; });
  }
};

// What a text layout of a name is taken to hold, as DirectWrite tells no
// size: its own copy of the text, the glyphs, their advances and offsets,
// the clusters and the lines, with room to spare.
inline constexpr std::size_t TEXT_LAYOUT_BYTES = 2048;
inline constexpr std::size_t TEXT_LAYOUT_BYTES_PER_UNIT = 64;

// A layer of a name on a sheet: its pixels there, and whose they are.
struct SheetPlace {
  layout::Rect rect;
  const NameKey* name = nullptr;
};

// A transparent bitmap of bands of the window's size, on which the outline
// layers of names lie where their copies lie on the frame, in one band or
// another: one target and one flush for all the names a paint makes, and the
// same copy of the names of one band is composed in one call, as all of them
// lie the same way from their layers. Layers on one sheet never overlap: a
// layer that would goes to another band or sheet. Its pixels are
// transparent wherever no layer lies.
struct NameSheet {
  // Making a target costs as much as drawing tens of names on one, so a
  // sheet holds several pages: some 16 MB.
  static constexpr std::size_t SHEET_PIXELS = std::size_t{4} << 20;
  win::ComPtr<ID2D1BitmapRenderTarget> target;
  win::ComPtr<ID2D1Bitmap> bitmap;
  layout::Size size;
  layout::Point origin;  // the frame pixel its top-left pixel stands for
  std::int32_t bands = 1;
  std::int32_t band_height = 0;
  std::vector<SheetPlace> places;
  // Where names that went had their layers: made transparent before the
  // sheet is drawn on again.
  std::vector<layout::Rect> stale;
  std::uint64_t id = 0;
  std::uint64_t used = 0;  // the paint that composed one of its names last
  bool drawing = false;    // between BeginDraw and EndDraw
  std::size_t bytes() const {
    return std::size_t{4} * static_cast<std::size_t>(size.width) *
           static_cast<std::size_t>(size.height);
  }
};

// The names of the pages shown lately, their outlines on sheets. What a
// paint composes stays at least until the next paint; once the sheets and
// the names' own bytes pass the budget, the ones composed from longest ago
// go, a sheet with all its names, and a name's place on a sheet is taken by
// another only when a new sheet would pass the budget. A sheet of a 10 × 8
// window holds eight pages of names at 96 dpi, three at 144 dpi, where a
// name's outline takes up to three bands, one for each place within a pixel.
struct NameCache {
  static constexpr std::size_t BUDGET_BYTES = std::size_t{48} << 20;
  std::unordered_map<NameKey, NameLayers, NameKeyHash> names;
  std::vector<NameSheet> sheets;
  std::uint64_t next_sheet = 1;
  std::size_t bytes = 0;  // of the sheets and of what the names keep of their own
};

// --- What the parts of a kept frame show ------------------------------------
// A part is drawn again only when what it would show now differs from what
// it shows.

// A device bitmap as a part shows it: held, so that a bitmap made later at
// the same address cannot pass for it, and equal only to itself (ComPtr
// itself would compare as two truth values).
struct ShownBitmap {
  win::ComPtr<ID2D1Bitmap> bitmap;
  bool operator==(const ShownBitmap& other) const { return bitmap.Get() == other.bitmap.Get(); }
};

struct BordersShown {
  layout::Layout layout;
  Palette palette;
  bool operator==(const BordersShown&) const = default;
};

struct TopBarShown {
  layout::Layout layout;
  Palette palette;
  model::FontSpec font;
  std::string text;
  bool pinned = false;
  bool operator==(const TopBarShown&) const = default;
};

struct TabStripShown {
  layout::Layout layout;
  Palette palette;
  model::FontSpec tab_font;
  model::FontSpec current_font;
  std::vector<std::string> names;
  std::size_t current = 0;
  std::optional<std::size_t> hovered;
  std::optional<std::size_t> insert;
  std::optional<std::size_t> drop;
  bool operator==(const TabStripShown&) const = default;
};

// The page under the cells: its background, and what every cell or list
// line on it shares.
struct PageShown {
  bool list = false;
  layout::Layout layout;
  model::Background background;
  ShownBitmap picture;  // the page's picture as drawn; none: not drawn
  TileDisplay display;
  model::FontSpec name_font;
  Palette palette;                // the list's colours; the grid takes none from it
  std::uint32_t list_icon_px = 0;
  std::size_t lines = 0;          // of the list
  bool operator==(const PageShown&) const = default;
};

// One cell of the grid, drawn with the page's shared values.
struct CellShown {
  bool tile = false;
  std::string name;
  model::TileStyle style;
  ShownBitmap icon;
  std::int32_t icon_size = 0;
  TileDrawState state = TileDrawState::normal;
  model::Color frame = 0;
  bool operator==(const CellShown&) const = default;
};

// One line of the list.
struct LineShown {
  std::string label;
  ShownBitmap icon;
  bool hot = false;
  bool selected = false;
  bool operator==(const LineShown&) const = default;
};

// None where a part holds nothing known: never drawn, or drawn over since.
struct FrameShown {
  std::optional<BordersShown> borders;
  std::optional<TopBarShown> top_bar;
  std::optional<TabStripShown> tab_strip;
  std::optional<PageShown> page;
  std::vector<std::optional<CellShown>> cells;  // row by row
  std::vector<std::optional<LineShown>> lines;
};

// The frame of another tab shown lately, for when the tab comes back.
struct KeptFrame {
  win::ComPtr<ID2D1BitmapRenderTarget> frame;
  FrameShown shown;
  std::size_t tab = 0;
};

// Besides the frame on the screen, the frames of the tabs shown last, as
// long as they are of the window's size: at most this many, and within the
// bytes.
inline constexpr std::size_t MAX_KEPT_FRAMES = 6;
inline constexpr std::size_t MAX_KEPT_FRAME_BYTES = std::size_t{64} << 20;

}  // namespace render
