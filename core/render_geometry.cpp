#include "core/render_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/text.h"

namespace render {

RectF to_rect_f(const layout::Rect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

TileShape tile_shape(const layout::Layout& layout, std::uint16_t row, std::uint16_t col,
                     float frame_width) {
  const RectF tile = to_rect_f(layout::tile_rect(layout, row, col));
  const float half = frame_width / 2;
  // 10 px at a 64 px cell; the multiplication keeps f32 results exact for
  // every cell a layout can have.
  const float radius =
      std::max(0.0f, 10.0f * static_cast<float>(layout.cell) * 0.015625f - 0.5f * frame_width);
  return {{tile.left + half, tile.top + half, tile.right - half, tile.bottom - half}, radius};
}

namespace {

float within(std::optional<float> value, float fallback, float least, float most) {
  if (!value || !(*value > 0)) return fallback;  // NaN compares false
  return std::clamp(*value, least, most);
}

model::FontSpec drawn(model::FontSpec font, const model::FontSpec& fallback) {
  font.size_pt = drawn_font_pt(font.size_pt, fallback.size_pt);
  return font;
}

}  // namespace

float drawn_font_pt(std::optional<float> size_pt, float fallback) {
  return within(size_pt, fallback, MIN_FONT_PT, MAX_FONT_PT);
}

float drawn_line_factor(std::optional<float> line, float fallback) {
  return within(line, fallback, MIN_LINE_FACTOR, MAX_LINE_FACTOR);
}

model::FontSet drawn_fonts(const model::FontSet& fonts) {
  const model::FontSet defaults = model::default_font_set();
  return {drawn(fonts.title, defaults.title), drawn(fonts.tab_active, defaults.tab_active),
          drawn(fonts.tab, defaults.tab), drawn(fonts.name, defaults.name)};
}

NameFont name_font(const model::TileStyle& style, const model::FontSpec& global,
                   const layout::Layout& layout) {
  NameFont font;
  font.face = style.font ? style.font->face : global.face;
  font.bold = style.font ? style.font->bold : global.bold;
  font.italic = style.font ? style.font->italic : global.italic;
  const float size_pt = drawn_font_pt(
      style.size_pt, drawn_font_pt(global.size_pt, model::default_font_set().name.size_pt));
  // A hand-made layout at 0 dpi must not divide by zero.
  const std::int32_t cell64 = std::max(1, layout::scale(64, layout.dpi));
  font.px = static_cast<float>(layout.cell) / static_cast<float>(cell64) *
            (size_pt * static_cast<float>(layout.dpi) / 72.0f);
  return font;
}

LineSpacing name_line_spacing(float px, float line) {
  const float height = line * px;
  return {height, 0.88f * px + (height - px) / 2};
}

float name_line(const model::TileStyle& style, float global) {
  return drawn_line_factor(style.line,
                           drawn_line_factor(global, model::default_settings().name_line));
}

std::optional<model::Color> name_outline(const model::TileStyle& style,
                                         std::optional<model::Color> global) {
  if (!style.outline) return global;
  if (const auto* color = std::get_if<model::OutlineColor>(&*style.outline)) return color->color;
  return std::nullopt;
}

std::array<PointF, 8> outline_offsets(PointF o, std::uint32_t dpi) {
  const float d = static_cast<float>(dpi) / 96.0f;
  return {{{o.x - d, o.y - d},
           {o.x, o.y - d},
           {o.x + d, o.y - d},
           {o.x - d, o.y},
           {o.x + d, o.y},
           {o.x - d, o.y + d},
           {o.x, o.y + d},
           {o.x + d, o.y + d}}};
}

namespace {

// A coordinate as a whole pixel and the place within it; both parts are
// exact, so copies at the same place compare equal bit for bit.
struct PixelPlace {
  std::int64_t whole = 0;
  float within = 0;
};

PixelPlace pixel_place(float v) {
  if (!std::isfinite(v)) return {};
  const float whole = std::floor(v);
  return {static_cast<std::int64_t>(whole), v - whole};
}

std::int32_t saturated(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

NamePlan name_plan(const layout::Rect& tile, PointF origin,
                   std::optional<std::uint32_t> outline_dpi) {
  std::array<PointF, MAX_NAME_COPIES> at{};
  std::size_t count = 0;
  if (outline_dpi)
    for (const PointF copy : outline_offsets(origin, *outline_dpi)) at[count++] = copy;
  const std::size_t fill = count;
  at[count++] = origin;

  struct Place {
    PixelPlace x, y;
  };
  std::array<Place, MAX_NAME_COPIES> places{};
  for (std::size_t i = 0; i < count; ++i) places[i] = {pixel_place(at[i].x), pixel_place(at[i].y)};
  const Place& home = places[fill];
  // Room around the tile for the copy lying farthest from the fill.
  std::int64_t room = 0;
  for (std::size_t i = 0; i < count; ++i)
    room = std::max({room, std::abs(places[i].x.whole - home.x.whole),
                     std::abs(places[i].y.whole - home.y.whole)});

  NamePlan plan;
  plan.count = count;
  plan.size = {saturated(std::int64_t{tile.right} - tile.left + 2 * room),
               saturated(std::int64_t{tile.bottom} - tile.top + 2 * room)};
  // The text's place inside a layer whose top-left pixel lies at the tile's
  // corner less the room, when the copy is at the fill's whole pixel.
  const auto inside = [&](const Place& p) {
    return PointF{p.x.within + static_cast<float>(home.x.whole - tile.left + room),
                  p.y.within + static_cast<float>(home.y.whole - tile.top + room)};
  };
  const auto same_place = [](const Place& a, const Place& b) {
    return a.x.within == b.x.within && a.y.within == b.y.within;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t layer = plan.layers;
    // The fill keeps a layer of its own; outline copies share theirs.
    if (i != fill)
      for (std::size_t j = 0; j < i; ++j)
        if (same_place(places[j], places[i])) layer = plan.copies[j].layer;
    if (layer == plan.layers) plan.origins[plan.layers++] = inside(places[i]);
    plan.copies[i] = {static_cast<std::uint8_t>(layer),
                      {saturated(tile.left - room + places[i].x.whole - home.x.whole),
                       saturated(tile.top - room + places[i].y.whole - home.y.whole)}};
  }
  return plan;
}

LayerPart layer_part(const layout::Rect& tile, layout::Point at, layout::Size size) {
  const layout::Rect placed{at.x, at.y, saturated(std::int64_t{at.x} + size.width),
                            saturated(std::int64_t{at.y} + size.height)};
  const layout::Rect target = layout::intersection(tile, placed);
  if (layout::is_empty(target)) return {};
  return {target, {target.left - at.x, target.top - at.y, target.right - at.x,
                   target.bottom - at.y}};
}

std::optional<std::size_t> name_units_shown(std::span<const std::uint32_t> line_lengths,
                                            std::size_t name_units) {
  if (line_lengths.size() <= MAX_NAME_LINES) return std::nullopt;
  const std::size_t first_lines =
      std::accumulate(line_lengths.begin(), line_lengths.begin() + MAX_NAME_LINES, std::size_t{0});
  return std::min(name_units, first_lines);
}

std::string_view laid_out_part(std::string_view text) {
  return text::take_utf16_units(text, MAX_LAID_OUT_UNITS);
}

std::vector<std::size_t> tabs_ahead(std::size_t current, std::size_t count, std::size_t most) {
  std::vector<std::size_t> tabs;
  if (current >= count) return tabs;
  for (std::size_t away = 1; tabs.size() < most && (away <= current || current + away < count);
       ++away) {
    if (current + away < count) tabs.push_back(current + away);
    if (away <= current && tabs.size() < most) tabs.push_back(current - away);
  }
  return tabs;
}

RectF band_rect(const RectF& shape, float text_top, float text_height, float pad) {
  return {shape.left, std::max(text_top - pad, shape.top), shape.right,
          std::min(text_top + text_height + pad, shape.bottom)};
}

float band_pad(const layout::Layout& layout) { return static_cast<float>(layout.cell) / 64.0f; }

RectF fill_picture_rect(const layout::Rect& page, std::uint32_t width, std::uint32_t height) {
  const RectF area = to_rect_f(page);
  const std::int64_t page_w = std::int64_t{page.right} - page.left;
  const std::int64_t page_h = std::int64_t{page.bottom} - page.top;
  if (page_w < 1 || page_h < 1 || width == 0 || height == 0) return area;
  const auto W = static_cast<float>(page_w);
  const auto H = static_cast<float>(page_h);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  const float f = std::max(W / w, H / h);
  const float cx = area.left + W * 0.5f;
  const float cy = area.top + H * 0.5f;
  return {cx - w * f / 2, cy - h * f / 2, cx + w * f / 2, cy + h * f / 2};
}

float picture_opacity(std::uint8_t percent) {
  return static_cast<float>(std::min<std::uint8_t>(percent, 100)) / 100.0f;
}

RectF tab_insert_rect(const layout::Layout& layout, std::uint64_t slot, std::uint64_t tab_count) {
  const float hw = static_cast<float>(layout.dpi) * 3.0f / 96.0f;
  const auto x = static_cast<float>(layout::tab_left_x(layout, slot, tab_count));
  const layout::Rect first = layout::tab_rect(layout, 0, tab_count);
  // Without tabs the strip is one tab wide.
  const layout::Rect last =
      layout::tab_rect(layout, std::max<std::uint64_t>(tab_count, 1) - 1, tab_count);
  const float at = std::max(static_cast<float>(first.left) + hw,
                            std::min(static_cast<float>(last.right) - hw, x));
  return {at - hw, static_cast<float>(first.top), at + hw, static_cast<float>(first.bottom)};
}

}  // namespace render
