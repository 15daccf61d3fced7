// Where the painter puts what it draws, in device pixels of a layout: a
// tile's rounded shape, the band behind its name, the name's font and
// outline, a background picture that fills the page, and the tab insertion
// bar. Direct2D takes floating-point rectangles, so these are f32; the
// window side only hands them over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"
#include "core/model.h"

namespace render {

struct RectF {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const RectF&) const = default;
};

struct PointF {
  float x = 0;
  float y = 0;
  bool operator==(const PointF&) const = default;
};

RectF to_rect_f(const layout::Rect& rect);

// A tile's background, highlight and frame share this shape: the tile inset
// by half the frame width, so that a frame stroked on its outline lies
// exactly inside the tile. The radius shrinks by the same half and is never
// negative.
struct TileShape {
  RectF rect;
  float radius = 0;
  bool operator==(const TileShape&) const = default;
};
TileShape tile_shape(const layout::Layout& layout, std::uint16_t row, std::uint16_t col,
                     float frame_width);

// Sizes in points and line-spacing factors come from the file as they were
// written there: a font of 1e35 points has Direct2D build glyph geometry
// past the end of the stack, and one near the float limit never finishes.
// What is drawn stays within these bounds; a value that is no positive
// number (NaN, zero, negative) gives the fallback instead. The configuration
// keeps what it holds.
inline constexpr float MIN_FONT_PT = 1;
inline constexpr float MAX_FONT_PT = 200;
inline constexpr float MIN_LINE_FACTOR = 0.5f;
inline constexpr float MAX_LINE_FACTOR = 4;
float drawn_font_pt(std::optional<float> size_pt, float fallback);
float drawn_line_factor(std::optional<float> line, float fallback);
// The window's four fonts as drawn, each size falling back to the default
// font of its place.
model::FontSet drawn_fonts(const model::FontSet& fonts);

// The font of a tile's name: the style's face and size where it sets them,
// else the global name font's. The size is given for a 64-DIP cell and
// scaled with the real cell, so that names grow and shrink with the tiles.
struct NameFont {
  std::string face;  // UTF-8
  float px = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const NameFont&) const = default;
};
NameFont name_font(const model::TileStyle& style, const model::FontSpec& global,
                   const layout::Layout& layout);

// Every line of a name is `line` × px high, the extra shared equally above
// and below the glyphs.
struct LineSpacing {
  float height = 0;
  float baseline = 0;
  bool operator==(const LineSpacing&) const = default;
};
LineSpacing name_line_spacing(float px, float line);
// The line-spacing factor of a tile's name: the style's own, else the global
// one, as drawn.
float name_line(const model::TileStyle& style, float global);

// The outline colour of a name: the style's own, none when the style says
// none, else the global outline (none: no outline).
std::optional<model::Color> name_outline(const model::TileStyle& style,
                                         std::optional<model::Color> global);

// The eight places of the outline copies around the text's origin, one
// device-independent pixel away.
std::array<PointF, 8> outline_offsets(PointF origin, std::uint32_t dpi);

// How a name is composed from layers. It is drawn as nine copies, the eight
// outline copies in the order above and the fill on top, each clipped to the
// tile. Copies that lie at the same place within a pixel are the same pixels
// moved by whole pixels, so each such place is drawn once into a transparent
// layer of its own (the fill always apart, for its colour) and every copy is
// composed from its layer at a whole-pixel offset, unscaled. Blending a copy
// composed that way puts on the tile what drawing that copy there puts, so a
// name composed from kept layers is the name drawn anew.
inline constexpr std::size_t MAX_NAME_COPIES = 9;
struct NamePlan {
  struct Copy {
    std::uint8_t layer = 0;
    layout::Point at;  // where the layer's top-left pixel lies on the tile's target
    bool operator==(const Copy&) const = default;
  };
  // Where the text lies inside each layer; the last layer is the fill's.
  std::array<PointF, MAX_NAME_COPIES> origins{};
  std::size_t layers = 0;
  // In the order of drawing; the last copy is the fill.
  std::array<Copy, MAX_NAME_COPIES> copies{};
  std::size_t count = 0;
  layout::Size size;  // of every layer: the tile and room for the outline's offsets
  bool operator==(const NamePlan&) const = default;
};
// The layers of a name whose text starts at origin on the tile's target;
// with an outline the eight copies lie one DIP at `outline_dpi` away.
NamePlan name_plan(const layout::Rect& tile, PointF origin,
                   std::optional<std::uint32_t> outline_dpi);

// The part of a layer composed at `at` that falls inside the tile, as the
// rectangle on the target and the same pixels in the layer.
struct LayerPart {
  layout::Rect target;
  layout::Rect layer;
  bool operator==(const LayerPart&) const = default;
};
LayerPart layer_part(const layout::Rect& tile, layout::Point at, layout::Size size);

inline constexpr std::size_t MAX_NAME_LINES = 3;

// How much of a text is laid out: a tile's three lines, a list line, a tab
// header and the top bar never show more, and a layout of a text of some
// 100,000 units can end the thread that makes it.
inline constexpr std::size_t MAX_LAID_OUT_UNITS = 1000;

// The start of `text` that is laid out, cut between characters (a view into
// `text`).
std::string_view laid_out_part(std::string_view text);

// How many UTF-16 units of a name stay when its layout has more than three
// lines (each length counts its trailing blanks and line break); none when
// the whole name is shown.
std::optional<std::size_t> name_units_shown(std::span<const std::uint32_t> line_lengths,
                                            std::size_t name_units);

// The tabs whose pages are drawn ahead while the window idles, those a user
// is likely to turn to next first: the neighbours of the current tab, one
// after, one before, two after, and so on, at most `most` of them.
std::vector<std::size_t> tabs_ahead(std::size_t current, std::size_t count, std::size_t most);

// The white band behind a name: the shape's full width, pad above and below
// the text block, never outside the shape.
RectF band_rect(const RectF& shape, float text_top, float text_height, float pad);
float band_pad(const layout::Layout& layout);

// A picture of width × height that covers the whole page, centred; the clip
// of the page cuts the overhang. An empty page or picture is stretched over
// the page instead.
RectF fill_picture_rect(const layout::Rect& page, std::uint32_t width, std::uint32_t height);

// A picture's opacity as a fraction; above 100 % counts as 100 %.
float picture_opacity(std::uint8_t percent);

// The bar that marks where a dragged tab header would be inserted (slot 0..n
// of n tabs): six DIP wide, centred on the slot's left edge and kept whole
// inside the strip at either end.
RectF tab_insert_rect(const layout::Layout& layout, std::uint64_t slot, std::uint64_t tab_count);

}  // namespace render
