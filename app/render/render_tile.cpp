// One grid cell: the tile's rounded background, hover highlight, icon, name
// with its band and outline, and frame. Used by the window and by the
// properties preview, on whatever target they draw. A name's outline is
// drawn into layers and composed from them (see NamePlan), its fill drawn
// from its text layout on the tile's target; the window keeps the layers and
// layouts of the names it showed lately.
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/render/render.h"
#include "app/render/render_resources.h"
#include "app/win/text.h"

namespace render {
namespace {

// Draws a tile in a fixed order: background, hover light, icon, band, outline copies, name fill,
// frame. draw_tile does it all for one cell: it builds a NameKey, lays the name out, renders its
// outline layers to bitmaps and hands them to draw_tile_from. The steps can also be run singly:
// draw_tile_under_name for many cells, compose_copies for their outlines together, then
// draw_tile_over_name for each. The caller must have begun drawing on the target, since only
// draw_layer begins and ends it, on a target of its own. A failing step's HRESULT is returned with
// the earlier steps already drawn.
constexpr model::Color DEFAULT_TILE_BG = 0x1E1E1E;
constexpr model::Color DEFAULT_NAME_FG = 0xFFFFFF;
constexpr model::Color EMPTY_CELL = 0x000000;
constexpr model::Color WHITE = 0xFFFFFF;

// A call that claims success without giving its object counts as failed. The
// object is read only here, after the call has filled it.
template <class T>
HRESULT made(HRESULT hr, const win::ComPtr<T>& object) {
  // Callers write made(Create(&x), x), whose arguments may be evaluated in either order, so the
  // object must come by reference: a copy could be taken before the call filled it. A failure code
  // passes through unchanged.
  return SUCCEEDED(hr) && !object ? E_POINTER : hr;
}

HRESULT solid(ID2D1RenderTarget* target, model::Color color, float alpha,
              win::ComPtr<ID2D1SolidColorBrush>& brush) {
  const D2D1_COLOR_F c = color_f(color, alpha);
  const HRESULT hr = target->CreateSolidColorBrush(&c, nullptr, &brush);
  return made(hr, brush);
}

HRESULT fill_rounded(ID2D1RenderTarget* target, const D2D1_ROUNDED_RECT& shape, model::Color color,
                     float alpha = 1.0f) {
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (const HRESULT hr = solid(target, color, alpha, brush); FAILED(hr)) return hr;
  // Direct2D drawing calls return nothing, so S_OK means only that the brush was made. Drawing
  // errors surface at the caller's EndDraw.
  target->FillRoundedRectangle(&shape, brush.Get());
  return S_OK;
}

struct TileFrame {
  float width = 1;
  model::Color color = 0;
};

// Hot and marked tiles share the hover width and differ only in colour, so a tile keeps its
// geometry when it goes from one state to the other.
TileFrame frame_of(const TileDisplay& display, const layout::Layout& layout, TileDrawState state,
                   model::Color marked_color) {
  switch (state) {
    case TileDrawState::hot:
      return {layout::frame_width(layout, display.hover_border_px), display.hover_border};
    case TileDrawState::marked:
      return {layout::frame_width(layout, display.hover_border_px), marked_color};
    default:
      return {layout::frame_width(layout, display.border_px), display.tile_border};
  }
}

D2D1_ROUNDED_RECT rounded(const TileShape& shape) {
  return {rect_f(shape.rect), shape.radius, shape.radius};
}

// At the tile's full size the icon is painted through a brush, which cuts it
// to the rounded corners; smaller icons are plain bitmaps.
HRESULT draw_icon(ID2D1RenderTarget* target, const layout::Layout& layout, std::uint16_t row,
                  std::uint16_t col, ID2D1Bitmap* icon, std::int32_t size,
                  const D2D1_ROUNDED_RECT& shape) {
  const D2D1_RECT_F box = rect_f(layout::centered_box_in_cell(layout, row, col, size));
  // With a cell of 100 and a gap of 4, an icon of 95 is drawn as a plain bitmap, while one of 96
  // or more goes through the brush.
  if (size < layout.cell - layout.gap) {
    target->DrawBitmap(icon, &box, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    return S_OK;
  }
  const D2D1_SIZE_U bits = icon->GetPixelSize();
  // Clamping repeats the bitmap's edge pixels wherever the shape reaches past the icon's box, so
  // no transparent rim appears there.
  const D2D1_BITMAP_BRUSH_PROPERTIES props{D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                           D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
  win::ComPtr<ID2D1BitmapBrush> brush;
  const HRESULT hr = made(target->CreateBitmapBrush(icon, &props, nullptr, &brush), brush);
  if (FAILED(hr)) return hr;
  // A brush starts at the bitmap's own pixel size, so it has to be scaled to the box: a 32 pixel
  // bitmap in a 64 pixel box gives 2. The floor of 1 avoids dividing by zero.
  const float sx = (box.right - box.left) / static_cast<float>(std::max(bits.width, 1u));
  const float sy = (box.bottom - box.top) / static_cast<float>(std::max(bits.height, 1u));
  const D2D1_MATRIX_3X2_F scale_then_move{sx, 0, 0, sy, box.left, box.top};
  brush->SetTransform(&scale_then_move);
  target->FillRoundedRectangle(&shape, brush.Get());
  return S_OK;
}

DWRITE_TEXT_ALIGNMENT text_alignment(model::HAlign align) {
  switch (align) {
    case model::HAlign::left:
      return DWRITE_TEXT_ALIGNMENT_LEADING;
    case model::HAlign::right:
      return DWRITE_TEXT_ALIGNMENT_TRAILING;
    default:
      return DWRITE_TEXT_ALIGNMENT_CENTER;
  }
}

// Each step runs only if the one before it succeeded, so the first error is what comes back, and
// the format is then not fully set up.
HRESULT name_format(IDWriteFactory* dwrite, const NameFont& font, float line, model::HAlign align,
                    win::ComPtr<IDWriteTextFormat>& format) {
  HRESULT hr = make_format(dwrite, font.face, font.bold, font.italic, font.px, format);
  const LineSpacing spacing = name_line_spacing(font.px, line);
  // Uniform spacing gives each line the same height and baseline, even where fallback fonts with
  // other metrics supply some of the glyphs.
  if (SUCCEEDED(hr))
    hr = format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, spacing.height,
                                spacing.baseline);
  // Lines break between words, and inside a word only when that word alone is wider than the line.
  if (SUCCEEDED(hr)) hr = format->SetWordWrapping(DWRITE_WORD_WRAPPING_EMERGENCY_BREAK);
  // Lines start at the layout's top edge. Vertical placement comes later, from align_text_block,
  // and would be applied twice if the format centred the text too.
  if (SUCCEEDED(hr)) hr = format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
  if (SUCCEEDED(hr)) hr = format->SetTextAlignment(text_alignment(align));
  return hr;
}

HRESULT line_metrics(IDWriteTextLayout* text_layout, std::vector<DWRITE_LINE_METRICS>& lines) {
  UINT32 count = 0;
  // Asking with no buffer is expected to fail with E_NOT_SUFFICIENT_BUFFER while filling in the
  // count, so that one code is not an error here.
  HRESULT hr = text_layout->GetLineMetrics(nullptr, 0, &count);
  if (FAILED(hr) && hr != E_NOT_SUFFICIENT_BUFFER) return hr;
  lines.resize(count);
  if (count == 0) return S_OK;
  hr = text_layout->GetLineMetrics(lines.data(), count, &count);
  // Only entries that were really filled are kept, and a larger count reported by the second call
  // cannot grow the vector with blank ones.
  lines.resize(std::min<std::size_t>(count, lines.size()));
  return hr;
}

// Only the first `lines` entries of heights are meaningful; the rest stay zero.
struct NameBlock {
  win::ComPtr<IDWriteTextLayout> text;
  std::array<float, MAX_NAME_LINES> heights{};
  std::size_t lines = 0;
};

// The heights are those of the whole name's first lines, also when the
// layout is cut down to them.
HRESULT lay_out_name(IDWriteFactory* dwrite, const std::wstring& name, IDWriteTextFormat* format,
                     float width, NameBlock& block) {
  // The length is passed separately, so a prefix of the name can be laid out without copying the
  // string. FLT_MAX leaves the height unbounded, so the width alone decides the line breaks.
  auto make = [&](std::size_t length, win::ComPtr<IDWriteTextLayout>& out) {
    out.Reset();
    return made(dwrite->CreateTextLayout(name.data(), static_cast<UINT32>(length), format, width,
                                         FLT_MAX, &out),
                out);
  };
  HRESULT hr = make(name.size(), block.text);
  if (FAILED(hr)) return hr;
  std::vector<DWRITE_LINE_METRICS> lines;
  if (hr = line_metrics(block.text.Get(), lines); FAILED(hr)) return hr;
  block.lines = std::min(lines.size(), MAX_NAME_LINES);
  // Lengths are gathered for all lines, also those past MAX_NAME_LINES, because name_units_shown
  // decides from the whole list where to cut.
  std::vector<std::uint32_t> lengths(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lengths[i] = lines[i].length;
    if (i < block.lines) block.heights[i] = lines[i].height;
  }
  // A value is the number of UTF-16 units to keep, and the layout is made a second time from that
  // prefix. Without one, the first layout stands.
  const std::optional<std::size_t> shown = name_units_shown(lengths, name.size());
  return shown ? make(*shown, block.text) : S_OK;
}

// Renders the text into a new transparent bitmap. The maker only creates the compatible target;
// nothing is drawn on the maker itself.
HRESULT draw_layer(ID2D1RenderTarget* maker, IDWriteTextLayout* text, const PointF origin,
                   layout::Size size, model::Color color, D2D1_DRAW_TEXT_OPTIONS options,
                   win::ComPtr<ID2D1Bitmap>& layer) {
  // The floor of one pixel avoids asking for an empty target. draw_name_layers applies the same
  // floor when it counts bytes, so the two must change together.
  const D2D1_SIZE_U pixels{static_cast<UINT32>(std::max(1, size.width)),
                           static_cast<UINT32>(std::max(1, size.height))};
  const D2D1_PIXEL_FORMAT format{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  win::ComPtr<ID2D1BitmapRenderTarget> target;
  HRESULT hr = made(maker->CreateCompatibleRenderTarget(
                        nullptr, &pixels, &format, D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE,
                        &target),
                    target);
  if (FAILED(hr)) return hr;
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (hr = solid(target.Get(), color, 1.0f, brush); FAILED(hr)) return hr;
  target->BeginDraw();
  // Starting from full transparency leaves only the glyphs in the layer, so what lies under it on
  // the tile shows around them.
  target->Clear(D2D1_COLOR_F{0, 0, 0, 0});
  target->DrawTextLayout({origin.x, origin.y}, text, brush.Get(), options);
  // EndDraw comes before the bitmap is taken, so a layer whose drawing failed is never handed out.
  if (hr = target->EndDraw(nullptr, nullptr); FAILED(hr)) return hr;
  return made(target->GetBitmap(&layer), layer);
}

// Draws the fill of a name as its text where its layer would lie and cut as
// the layer would be, on the target itself, which is opaque, so that the
// fill keeps ClearType.
HRESULT compose_fill(ID2D1RenderTarget* target, const NameLayers& name, const layout::Rect& cut) {
  // The outline layers come first in the plan, so their number is also the index of the fill's
  // origin. The fill's copy is the last one, which means the plan must hold at least one copy.
  const std::size_t fill = outline_layers(name.plan);
  const NamePlan::Copy& copy = name.plan.copies[name.plan.count - 1];
  const LayerPart part = layer_part(cut, copy.at, name.plan.size);
  if (layout::is_empty(part.target)) return S_OK;
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (const HRESULT hr = solid(target, name.fill.color, 1.0f, brush); FAILED(hr)) return hr;
  const AxisClip clip(target, rect_f(part.target));
  const PointF origin = name.plan.origins[fill];
  // The copy's position is in whole pixels and the origin is relative to the layer: a copy at x 40
  // with an origin of 3.5 starts the text at 43.5.
  target->DrawTextLayout({static_cast<float>(copy.at.x) + origin.x,
                          static_cast<float>(copy.at.y) + origin.y},
                         name.text.Get(), brush.Get(), name.fill.options);
  return S_OK;
}

// The shift leads from bitmap to target, so the source is the target rectangle minus the shift:
// left 120 with a shift of 36 reads from bitmap column 84. Both rectangles have the same size, so
// nothing is scaled.
void draw_copy(ID2D1RenderTarget* target, const OutlineCopy& copy) {
  const layout::Rect& to = copy.target;
  const D2D1_RECT_F from = rect_f(layout::Rect{to.left - copy.shift.x, to.top - copy.shift.y,
                                               to.right - copy.shift.x, to.bottom - copy.shift.y});
  const D2D1_RECT_F dest = rect_f(to);
  target->DrawBitmap(copy.bitmap, &dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                     &from);
}

// The copies in one fill of their rectangles with their bitmap, moved by
// their shift: whole pixels, unscaled and aliased, so each pixel is the one
// drawing the copy alone would put there.
HRESULT fill_copies(ID2D1RenderTarget* target, std::span<const OutlineCopy* const> copies) {
  win::ComPtr<ID2D1Factory> factory;
  target->GetFactory(&factory);
  if (!factory) return E_POINTER;
  win::ComPtr<ID2D1PathGeometry> path;
  HRESULT hr = made(factory->CreatePathGeometry(&path), path);
  if (FAILED(hr)) return hr;
  win::ComPtr<ID2D1GeometrySink> sink;
  if (hr = made(path->Open(&sink), sink); FAILED(hr)) return hr;
  for (const OutlineCopy* copy : copies) {
    const D2D1_RECT_F r = rect_f(copy->target);
    const D2D1_POINT_2F corners[3] = {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    sink->BeginFigure({r.left, r.top}, D2D1_FIGURE_BEGIN_FILLED);
    sink->AddLines(corners, 3);
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  }
  // A geometry can be filled only once its sink is closed, and errors from adding the figures are
  // reported here.
  if (hr = sink->Close(); FAILED(hr)) return hr;
  const D2D1_BITMAP_BRUSH_PROPERTIES props{D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                           D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR};
  win::ComPtr<ID2D1BitmapBrush> brush;
  hr = made(target->CreateBitmapBrush(copies.front()->bitmap, &props, nullptr, &brush), brush);
  if (FAILED(hr)) return hr;
  const layout::Point shift = copies.front()->shift;
  // Bitmap pixel p lands at p plus shift, the same mapping that draw_copy gets by subtracting the
  // shift from its target.
  const D2D1_MATRIX_3X2_F move{1, 0, 0, 1, static_cast<float>(shift.x),
                               static_cast<float>(shift.y)};
  brush->SetTransform(&move);
  // The antialias mode is state of the target, so it is put back; otherwise the rounded shapes
  // drawn afterwards would get jagged edges.
  const D2D1_ANTIALIAS_MODE mode = target->GetAntialiasMode();
  target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  target->FillGeometry(path.Get(), brush.Get(), nullptr);
  target->SetAntialiasMode(mode);
  return S_OK;
}

// Fields mixed one by one, so that keys differing in any one part seldom
// share a bucket.
template <class T>
void mix(std::size_t& seed, const T& value) {
  // The running seed is shifted in with each value, so order counts: left 1, top 2 mixes
  // differently from left 2, top 1.
  seed ^= std::hash<T>{}(value) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

void mix_rect(std::size_t& seed, const layout::Rect& r) {
  for (const std::int32_t v : {r.left, r.top, r.right, r.bottom}) mix(seed, v);
}

// A tile with its background switched off leaves the page beneath it untouched, whereas an empty
// cell without a picture is painted over.
HRESULT draw_background(ID2D1RenderTarget* target, const model::Item* item,
                        const model::EffectiveLook& look, const D2D1_ROUNDED_RECT& shape,
                        bool picture_drawn) {
  if (item)
    return look.show_bg ? fill_rounded(target, shape, item->style.bg.value_or(DEFAULT_TILE_BG))
                        : S_OK;
  // An empty cell over a picture lets the picture show through.
  return picture_drawn ? S_OK : fill_rounded(target, shape, EMPTY_CELL);
}

}  // namespace

TileDisplay tile_display(const model::Settings& settings) {
  // The values are positional and must follow the order of TileDisplay's fields. hover_light is a
  // percentage that becomes an alpha: 25 gives 0.25.
  return TileDisplay{settings.name_outline,
                     settings.name_line,
                     settings.tile_border,
                     settings.hover_border,
                     static_cast<float>(settings.hover_light) / 100.0f,
                     settings.tile_look,
                     settings.border_px,
                     settings.hover_border_px};
}

// The caller passes the name's measured top and height, so the band follows the text block rather
// than the tile. The opacity is the brush's alpha; the layer itself stays at 1.
HRESULT draw_text_band(ID2D1RenderTarget* target, const D2D1_ROUNDED_RECT& tile, float opacity,
                       float text_top, float text_height, float pad) {
  const RectF r{tile.rect.left, tile.rect.top, tile.rect.right, tile.rect.bottom};
  const D2D1_RECT_F band = rect_f(band_rect(r, text_top, text_height, pad));
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (const HRESULT hr = solid(target, WHITE, opacity, brush); FAILED(hr)) return hr;
  win::ComPtr<ID2D1Factory> factory;
  target->GetFactory(&factory);
  if (!factory) return E_POINTER;
  win::ComPtr<ID2D1RoundedRectangleGeometry> geometry;
  const HRESULT hr = made(factory->CreateRoundedRectangleGeometry(&tile, &geometry), geometry);
  if (FAILED(hr)) return hr;
  // The mask gives the band the tile's corners where it reaches them.
  const D2D1_LAYER_PARAMETERS layer{
      band,    geometry.Get(),         D2D1_ANTIALIAS_MODE_PER_PRIMITIVE, {1, 0, 0, 1, 0, 0}, 1.0f,
      nullptr, D2D1_LAYER_OPTIONS_NONE};
  // Everything that can fail is created before this point, so no early return can leave a layer
  // pushed on the target.
  target->PushLayer(&layer, nullptr);
  target->FillRectangle(&band, brush.Get());
  target->PopLayer();
  return S_OK;
}

// Keys that compare equal must give the same hash, so a part may be left out or normalised here,
// but nothing outside the key may be mixed in.
std::size_t NameKeyHash::operator()(const NameKey& key) const {
  std::size_t seed = std::hash<std::string>{}(key.text);
  mix(seed, key.font.face);
  // Zero and minus zero compare equal but differ in their bits; adding 0.0f turns both into plain
  // zero before the bits are taken.
  mix(seed, std::bit_cast<std::uint32_t>(key.font.px + 0.0f));  // -0 hashes as 0
  mix(seed, key.font.bold << 1 | key.font.italic);
  mix(seed, std::bit_cast<std::uint32_t>(key.line + 0.0f));
  // The two alignments share one number: values 1 and 2 give 1 << 4 | 2, which is 18.
  mix(seed, static_cast<int>(key.halign) << 4 | static_cast<int>(key.valign));
  mix_rect(seed, key.tile);
  mix_rect(seed, key.content);
  // All bits set stands for no outline, which keeps it apart from a black outline, whose value is
  // 0.
  mix(seed, key.outline ? std::uint64_t{*key.outline} : ~std::uint64_t{0});
  mix(seed, key.fill);
  mix(seed, key.dpi);
  return seed;
}

// Gives nothing for a hidden or empty name. Layout and layers are made from the key alone, so a
// new setting that changes how a name looks must become part of it, or names that differ would
// pass as the same.
std::optional<NameKey> name_key(const model::Item& item, const model::FontSpec& name_font,
                                const TileDisplay& display, const layout::Layout& layout,
                                std::uint16_t row, std::uint16_t col) {
  const model::TileStyle& style = item.style;
  if (!model::effective_look(style, display.tile_look).show_name || item.name.empty())
    return std::nullopt;
  // The room is that of a Normal frame in every state, so that a name does
  // not move when the tile is hovered.
  return NameKey{std::string(laid_out_part(item.name)),
                 render::name_font(style, name_font, layout),
                 name_line(style, display.name_line),
                 style.halign,
                 style.valign,
                 layout::tile_rect(layout, row, col),
                 layout::tile_content_rect(layout, row, col, display.border_px).rect,
                 name_outline(style, display.name_outline),
                 style.fg.value_or(DEFAULT_NAME_FG),
                 layout.dpi};
}

// Makes the text layout, block, plan and fill look, but no bitmaps: the outline layers are left
// for the caller to draw.
std::expected<NameLayers, HRESULT> lay_out_name_layers(IDWriteFactory* dwrite,
                                                       const NameKey& key) {
  win::ComPtr<IDWriteTextFormat> format;
  HRESULT hr = name_format(dwrite, key.font, key.line, key.halign, format);
  if (FAILED(hr)) return std::unexpected(hr);
  const layout::Rect& content = key.content;
  NameBlock block;
  // Widening before the subtraction keeps it from overflowing 32 bits.
  const float width = static_cast<float>(std::int64_t{content.right} - content.left);
  const std::wstring text = win::to_utf16(key.text);
  hr = lay_out_name(dwrite, text, format.Get(), width, block);
  if (FAILED(hr)) return std::unexpected(hr);
  NameLayers name;
  name.text = block.text;
  // An estimate of the memory held, growing with the UTF-16 length of the text. draw_name_layers
  // adds its bitmaps to it.
  name.bytes = TEXT_LAYOUT_BYTES + TEXT_LAYOUT_BYTES_PER_UNIT * text.size();
  name.block = layout::align_text_block(
      content, std::span<const float>(block.heights.data(), block.lines), block.lines,
      MAX_NAME_LINES, static_cast<std::uint8_t>(key.valign));
  // x is the content's left edge for every alignment, because the text format already aligns the
  // lines within the content width.
  const PointF origin{static_cast<float>(content.left), name.block.y};
  name.plan = name_plan(key.tile, origin,
                        key.outline ? std::optional<std::uint32_t>(key.dpi) : std::nullopt);
  name.fill = name_layer_look(key, name.plan, outline_layers(name.plan));
  return name;
}

NameLayerLook name_layer_look(const NameKey& key, const NamePlan& plan, std::size_t layer) {
  // Colour glyphs are left to the fill, which is drawn over the outline.
  if (layer + 1 == plan.layers) return {key.fill, D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT};
  return {key.outline.value_or(0), D2D1_DRAW_TEXT_OPTIONS_NONE};
}

// Draws one layer directly on a given target with its corner at `at`, instead of into a bitmap of
// its own as draw_layer does.
HRESULT draw_name_layer(ID2D1RenderTarget* target, const NameLayers& name, const NameKey& key,
                        std::size_t layer, layout::Point at) {
  const NamePlan& plan = name.plan;
  const NameLayerLook look = name_layer_look(key, plan, layer);
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (const HRESULT hr = solid(target, look.color, 1.0f, brush); FAILED(hr)) return hr;
  const auto x = static_cast<float>(at.x);
  const auto y = static_cast<float>(at.y);
  // The layer's own bounds, as a bitmap of the layer's size would cut it.
  const AxisClip clip(target, {x, y, x + static_cast<float>(plan.size.width),
                               y + static_cast<float>(plan.size.height)});
  target->DrawTextLayout({x + plan.origins[layer].x, y + plan.origins[layer].y}, name.text.Get(),
                         brush.Get(), look.options);
  return S_OK;
}

// Only outline layers get bitmaps; the fill stays as text for compose_fill. If any layer fails,
// the whole name is given up and the layers already made are released.
std::expected<NameLayers, HRESULT> draw_name_layers(ID2D1RenderTarget* maker,
                                                    IDWriteFactory* dwrite, const NameKey& key) {
  auto name = lay_out_name_layers(dwrite, key);
  if (!name) return std::unexpected(name.error());
  const std::size_t layers = outline_layers(name->plan);
  for (std::size_t i = 0; i < layers; ++i) {
    const NameLayerLook look = name_layer_look(key, name->plan, i);
    const HRESULT hr = draw_layer(maker, name->text.Get(), name->plan.origins[i], name->plan.size,
                                  look.color, look.options, name->layers[i]);
    if (FAILED(hr)) return std::unexpected(hr);
  }
  // Four bytes per pixel: two layers of 100 by 40 add 32000. Starting from size_t keeps the
  // product from being computed in int.
  name->bytes += layers * std::size_t{4} *
                 static_cast<std::size_t>(std::max(1, name->plan.size.width)) *
                 static_cast<std::size_t>(std::max(1, name->plan.size.height));
  return name;
}

// The result holds a plain pointer to the layer's bitmap, so the name must outlive it.
std::optional<OutlineCopy> outline_copy(const NameLayers& name, std::size_t index,
                                        const layout::Rect& cut) {
  // Adding to the index, rather than subtracting from count, also holds for a count of 0, where
  // count - 1 would wrap around.
  if (index + 1 >= name.plan.count) return std::nullopt;  // the fill, or past the copies
  const NamePlan::Copy& copy = name.plan.copies[index];
  const LayerPart part = layer_part(cut, copy.at, name.plan.size);
  if (layout::is_empty(part.target)) return std::nullopt;
  const layout::Point in = name.in_bitmap[copy.layer];
  // The shift takes bitmap pixels to target pixels. With target left 120, layer left 20 and the
  // layer starting at 64 in its bitmap, it is 36, and 120 - 36 finds bitmap column 84, which is 64
  // + 20.
  return OutlineCopy{name.layers[copy.layer].Get(), part.target,
                     {part.target.left - part.layer.left - in.x,
                      part.target.top - part.layer.top - in.y}};
}

// Groups are drawn in the order of their keys, not of the span, so copies whose stacking matters
// must go into separate calls. A single copy is drawn directly, sparing the geometry and brush.
HRESULT compose_copies(ID2D1RenderTarget* target, std::span<const OutlineCopy> copies) {
  std::map<std::tuple<ID2D1Bitmap*, std::int32_t, std::int32_t>, std::vector<const OutlineCopy*>>
      alike;
  for (const OutlineCopy& copy : copies)
    alike[{copy.bitmap, copy.shift.x, copy.shift.y}].push_back(&copy);
  for (const auto& [how, group] : alike) {
    if (group.size() == 1) {
      draw_copy(target, *group.front());
      continue;
    }
    if (const HRESULT hr = fill_copies(target, group); FAILED(hr)) return hr;
  }
  return S_OK;
}

namespace {

struct TileLook {
  model::EffectiveLook look;
  bool frame_hidden = false;
  TileFrame frame;
  D2D1_ROUNDED_RECT shape{};
};

// Both halves of a tile work this out anew from the arguments, so they must be given the same ones
// for frame and background to line up.
TileLook tile_look(const TileArgs& a) {
  TileLook t;
  t.look = a.item ? model::effective_look(a.item->style, a.display.tile_look) : model::EffectiveLook{};
  // Hot and marked cells always show where they are.
  t.frame_hidden = a.state == TileDrawState::normal && (!a.item || !t.look.show_border);
  t.frame = frame_of(a.display, a.layout, a.state, a.marked_color);
  // The shape depends on the frame's width even when the frame is hidden, so background, icon and
  // band do not change size with its visibility.
  t.shape = rounded(tile_shape(a.layout, a.row, a.col, t.frame.width));
  return t;
}

}  // namespace

HRESULT draw_tile_under_name(const TileArgs& a, const NameResult& name) {
  const TileLook t = tile_look(a);
  HRESULT hr = draw_background(a.target, a.item, t.look, t.shape, a.picture_drawn);
  if (FAILED(hr)) return hr;
  if (a.state == TileDrawState::hot) {
    if (hr = fill_rounded(a.target, t.shape, WHITE, a.display.hover_light); FAILED(hr)) return hr;
  }
  if (a.item && a.icon) {
    if (hr = draw_icon(a.target, a.layout, a.row, a.col, a.icon, a.icon_size, t.shape); FAILED(hr))
      return hr;
  }
  // A failed name is reported only now, after background and icon, so the cell still shows those.
  // A null pointer is no failure: it means the tile has no name to draw.
  if (!name) return name.error();
  if (const NameLayers* layers = *name; layers && t.look.band)
    return draw_text_band(a.target, t.shape, *t.look.band, layers->block.y, layers->block.height,
                          band_pad(a.layout));
  return S_OK;
}

// The frame comes last so that it lies over the fill. If the fill fails, the frame is not drawn.
HRESULT draw_tile_over_name(const TileArgs& a, const NameResult& name, const layout::Rect& cut) {
  const TileLook t = tile_look(a);
  // The first test asks whether the name was made without error, the second whether there is one
  // at all.
  if (name && *name) {
    if (const HRESULT hr = compose_fill(a.target, **name, cut); FAILED(hr)) return hr;
  }
  if (t.frame_hidden) return S_OK;
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (const HRESULT hr = solid(a.target, t.frame.color, 1.0f, brush); FAILED(hr)) return hr;
  a.target->DrawRoundedRectangle(&t.shape, brush.Get(), t.frame.width, nullptr);
  return S_OK;
}

HRESULT draw_tile_from(const TileArgs& a, const NameResult& name) {
  HRESULT hr = draw_tile_under_name(a, name);
  if (FAILED(hr)) return hr;
  const layout::Rect tile = layout::tile_rect(a.layout, a.row, a.col);
  // Reading the result unchecked is sound here, because draw_tile_under_name has already returned
  // the error of a name that failed.
  if (const NameLayers* layers = *name) {
    // The loop runs over the fill's copy too, for which outline_copy gives nothing;
    // draw_tile_over_name draws it after the outline.
    for (std::size_t i = 0; i < layers->plan.count; ++i)
      if (const auto copy = outline_copy(*layers, i, tile)) draw_copy(a.target, *copy);
  }
  return draw_tile_over_name(a, name, tile);
}

HRESULT draw_tile(ID2D1RenderTarget* target, IDWriteFactory* dwrite,
                  const model::FontSpec& name_font, const TileDisplay& display,
                  const layout::Layout& layout, std::uint16_t row, std::uint16_t col,
                  const model::Item* item, ID2D1Bitmap* icon, std::int32_t icon_size,
                  TileDrawState state, model::Color marked_color, bool picture_drawn) {
  const TileArgs args{target, display, layout, row, col,          item,
                      icon,   icon_size, state, marked_color, picture_drawn};
  const std::optional<NameKey> key =
      item ? name_key(*item, name_font, display, layout, row, col) : std::nullopt;
  if (!key) return draw_tile_from(args, nullptr);
  const std::expected<NameLayers, HRESULT> layers = draw_name_layers(target, dwrite, *key);
  // The error goes through draw_tile_from rather than straight back, so background and icon are
  // still drawn before it is returned.
  if (!layers) return draw_tile_from(args, std::unexpected(layers.error()));
  // The name lives in this function and is passed by pointer, valid until draw_tile_from returns.
  // Nothing is kept between calls, so each call lays the name out again.
  return draw_tile_from(args, &*layers);
}

}  // namespace render
