// The whole launcher window in one frame: frame, top bar with the pin
// button, tab strip, and the current tab's page as a list or as the grid.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "app/render/render.h"
#include "app/render/render_resources.h"
#include "core/edit_names.h"

namespace render {
namespace {

constexpr char PIN_GLYPH_TEXT[] = "\xF0\x9F\x93\x8C";  // U+1F4CC

// One paint's inputs, with empty stand-ins where the caller lent nothing.
struct Frame {
  Renderer& renderer;
  ID2D1RenderTarget* target;
  const PaintInput& in;
  const layout::Layout& layout;
  const std::vector<model::Tab>& tabs;
  const icons::IconPixelCache& icon_pixels;
  const icons::StockPixelCache& stock_pixels;
  std::size_t tab_count;
  layout::Rect area;  // what this paint draws anew; the rest is kept
};

bool in_area(const Frame& f, const layout::Rect& r) {
  return !layout::is_empty(layout::intersection(r, f.area));
}

void fill_f(ID2D1RenderTarget* target, const D2D1_RECT_F& rect, model::Color color) {
  win::ComPtr<ID2D1SolidColorBrush> brush;
  const D2D1_COLOR_F c = color_f(color);
  if (FAILED(target->CreateSolidColorBrush(&c, nullptr, &brush))) return;
  target->FillRectangle(&rect, brush.Get());
}

void stroke(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color, float width) {
  win::ComPtr<ID2D1SolidColorBrush> brush;
  const D2D1_COLOR_F c = color_f(color);
  if (FAILED(target->CreateSolidColorBrush(&c, nullptr, &brush))) return;
  const D2D1_RECT_F r = rect_f(rect);
  target->DrawRectangle(&r, brush.Get(), width, nullptr);
}

layout::Rect inset(const layout::Rect& r, std::int32_t by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

void fill_gradient(ID2D1RenderTarget* target, const layout::Rect& rect, D2D1_POINT_2F start,
                   D2D1_POINT_2F end, std::span<const GradientStop> stops) {
  const auto brush = gradient_brush(target, start, end, stops);
  if (!brush) return;
  const D2D1_RECT_F r = rect_f(rect);
  target->FillRectangle(&r, brush.Get());
}

void fill_vertical(ID2D1RenderTarget* target, const layout::Rect& rect,
                   std::span<const GradientStop> stops) {
  fill_gradient(target, rect, {0, static_cast<float>(rect.top)},
                {0, static_cast<float>(rect.bottom)}, stops);
}

void fill_horizontal(ID2D1RenderTarget* target, const layout::Rect& rect,
                     std::span<const GradientStop> stops) {
  fill_gradient(target, rect, {static_cast<float>(rect.left), 0},
                {static_cast<float>(rect.right), 0}, stops);
}

// Light top and left, dark bottom and right, inside the rectangle.
void raised_edges(ID2D1RenderTarget* target, const layout::Rect& r, const Palette& palette) {
  fill_int_rect(target, {r.left, r.top, r.right, r.top + 1}, palette.edge_light);
  fill_int_rect(target, {r.left, r.top, r.left + 1, r.bottom}, palette.edge_light);
  fill_int_rect(target, {r.left, r.bottom - 1, r.right, r.bottom}, palette.edge_dark);
  fill_int_rect(target, {r.right - 1, r.top, r.right, r.bottom}, palette.edge_dark);
}

void draw_frame(const Frame& f) {
  const Palette& p = f.in.palette;
  const std::array<GradientStop, 2> stops{{{0, p.frame_top}, {1, p.frame_bottom}}};
  const auto [top, left, right, bottom] = layout::frame_rects(f.layout);
  fill_vertical(f.target, top, stops);
  fill_vertical(f.target, bottom, stops);
  fill_horizontal(f.target, left, stops);
  fill_horizontal(f.target, right, stops);
  const layout::Size size = layout::window_size(f.layout);
  const std::int32_t w = size.width;
  const std::int32_t h = size.height;
  fill_int_rect(f.target, {0, 0, w, 1}, p.edge_dark);
  fill_int_rect(f.target, {0, 0, 1, h}, p.edge_dark);
  fill_int_rect(f.target, {0, h - 1, w, h}, p.edge_dark);
  fill_int_rect(f.target, {w - 1, 0, w, h}, p.edge_dark);
  // The body lies sunken in the frame.
  const layout::Rect b = layout::body_rect(f.layout);
  fill_int_rect(f.target, {b.left - 1, b.top - 1, b.right + 1, b.top}, p.edge_dark);
  fill_int_rect(f.target, {b.left - 1, b.top - 1, b.left, b.bottom + 1}, p.edge_dark);
  fill_int_rect(f.target, {b.left - 1, b.bottom, b.right + 1, b.bottom + 1}, p.edge_light);
  fill_int_rect(f.target, {b.right, b.top - 1, b.right + 1, b.bottom + 1}, p.edge_light);
}

void draw_top_bar(const Frame& f) {
  if (!in_area(f, layout::frame_rects(f.layout)[0])) return;
  const layout::Rect button = layout::button_rect(f.layout);
  const layout::Rect text{f.layout.border, 0, button.left - f.layout.border, f.layout.topbar};
  draw_text_shadowed(f.target, f.renderer.dwrite_factory.Get(), f.in.top_text,
                     f.renderer.formats.title.Get(), text, f.in.palette.title_text,
                     f.in.palette.title_shadow);
  fill_int_rect(f.target, button, f.in.pinned ? PIN_FACE_PINNED : PIN_FACE);
  stroke(f.target, button, f.in.pinned ? PIN_OUTLINE_PINNED : PIN_OUTLINE, 1.0f);
  draw_text(f.target, PIN_GLYPH_TEXT, f.renderer.formats.glyph.Get(), button, PIN_GLYPH);
}

struct TabLook {
  std::array<GradientStop, 3> stops;
  std::size_t stop_count;
  IDWriteTextFormat* format;
  model::Color text;
  model::Color shadow;
};

TabLook tab_look(const Frame& f, std::size_t i) {
  const Palette& p = f.in.palette;
  if (i == f.in.current_tab)
    return {{{{0, p.current_top}, {1, p.current_bottom}}},
            2,
            f.renderer.formats.tab_active.Get(),
            p.current_text,
            p.current_shadow};
  if (f.in.hovered_tab == i)
    return {{{{0, p.accent}, {0.5f, p.accent_mid}, {1, p.accent}}},
            3,
            f.renderer.formats.tab.Get(),
            p.accent_text,
            p.accent_shadow};
  return {{{{0, p.tab_top}, {1, p.tab_bottom}}},
          2,
          f.renderer.formats.tab.Get(),
          p.tab_text,
          p.tab_shadow};
}

void draw_tabs(const Frame& f) {
  const std::size_t n = f.tab_count;
  for (std::size_t i = 0; i < n; ++i) {
    const layout::Rect r = layout::tab_rect(f.layout, i, n);
    if (!in_area(f, r)) continue;
    const TabLook look = tab_look(f, i);
    fill_vertical(f.target, r, std::span(look.stops.data(), look.stop_count));
    raised_edges(f.target, r, f.in.palette);
    draw_text_shadowed(f.target, f.renderer.dwrite_factory.Get(), f.tabs[i].name, look.format, r,
                       look.text, look.shadow);
  }
}

void draw_tab_insert(const Frame& f) {
  if (f.in.tab_insert)
    fill_f(f.target, rect_f(tab_insert_rect(f.layout, *f.in.tab_insert, f.tab_count)),
           f.in.palette.accent);
}

void draw_tab_drop(const Frame& f) {
  if (f.in.drop_target.kind != DropTarget::Kind::tab) return;
  const layout::Rect r = layout::tab_rect(f.layout, f.in.drop_target.tab, f.tab_count);
  stroke(f.target, inset(r, 1), f.in.palette.accent, 2.0f);
}

std::uint32_t cell_key(std::uint16_t row, std::uint16_t col) {
  return std::uint32_t{row} << 16 | col;
}

// The first tile stored for each cell.
using CellItems = std::unordered_map<std::uint32_t, const model::Item*>;

CellItems items_by_cell(const model::Tab* tab) {
  CellItems cells;
  if (!tab) return cells;
  cells.reserve(tab->items.size());
  for (const model::Item& item : tab->items) cells.try_emplace(cell_key(item.row, item.col), &item);
  return cells;
}

const model::Item* item_at(const CellItems& cells, std::uint16_t row, std::uint16_t col) {
  const auto found = cells.find(cell_key(row, col));
  return found == cells.end() ? nullptr : found->second;
}

bool holds(const std::vector<layout::Cell>& cells, std::uint16_t row, std::uint16_t col) {
  return std::find(cells.begin(), cells.end(), layout::Cell{row, col}) != cells.end();
}

bool is_hot(const PaintInput& in, std::uint16_t row, std::uint16_t col) {
  return in.hot_cell && *in.hot_cell == layout::Cell{row, col};
}

win::ComPtr<ID2D1Bitmap> icon_for(const Frame& f, const model::Item& item, std::uint32_t size) {
  return icon_bitmap(f.renderer, f.target, f.icon_pixels, f.stock_pixels,
                     icons::request_key(item, size), static_cast<std::uint8_t>(item.kind));
}

void draw_list(const Frame& f, const CellItems& cells) {
  const Palette& p = f.in.palette;
  const layout::Rect body = layout::body_rect(f.layout);
  const layout::Rect page{body.left, f.layout.topbar + f.layout.tabstrip, body.right, body.bottom};
  const std::array<GradientStop, 2> page_stops{{{0, p.list_top}, {1, p.list_bottom}}};
  fill_vertical(f.target, page, page_stops);
  raised_edges(f.target, page, p);
  const std::array<GradientStop, 3> hot_stops{{{0, p.accent}, {0.5f, p.accent_mid}, {1, p.accent}}};
  const std::vector<layout::Cell>& order = f.in.list_order;
  const std::size_t n = order.size();
  for (std::size_t j = 0; j < n; ++j) {
    const auto [row, col] = order[j];
    const model::Item* item = item_at(cells, row, col);
    if (!item) continue;
    const layout::Rect entry = layout::list_entry_rect(f.layout, j, n);
    if (!in_area(f, entry)) continue;
    const bool hot = is_hot(f.in, row, col);
    if (hot) fill_vertical(f.target, entry, hot_stops);
    if (const auto icon = icon_for(f, *item, f.in.list_icon_px)) {
      const D2D1_RECT_F box = rect_f(layout::list_icon_rect(f.layout, j, n));
      f.target->DrawBitmap(icon.Get(), &box, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    }
    draw_text(f.target, edit::join_lines(item->name), f.renderer.formats.name.Get(),
              layout::list_text_rect(f.layout, j, n), hot ? p.accent_text : p.list_text);
    if (holds(f.in.selected, row, col)) stroke(f.target, inset(entry, 1), SELECTION_FRAME, 2.0f);
  }
}

win::ComPtr<ID2D1Bitmap> picture_bitmap(const Frame& f, const std::string& path) {
  auto& cache = f.renderer.picture_bitmaps;
  if (const auto found = cache.find(path); found != cache.end()) return found->second;
  auto bitmap = bitmap_from_image(f.target, *f.in.picture);
  if (bitmap) cache.emplace(path, bitmap);
  return bitmap;
}

void draw_picture(ID2D1RenderTarget* target, ID2D1Bitmap* bitmap, const layout::Rect& area,
                  model::Fit fit, float opacity) {
  const D2D1_RECT_F a = rect_f(area);
  const D2D1_SIZE_U size = bitmap->GetPixelSize();
  if (fit == model::Fit::tile) {
    const D2D1_BITMAP_BRUSH_PROPERTIES props{D2D1_EXTEND_MODE_WRAP, D2D1_EXTEND_MODE_WRAP,
                                             D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
    win::ComPtr<ID2D1BitmapBrush> brush;
    if (FAILED(target->CreateBitmapBrush(bitmap, &props, nullptr, &brush)) || !brush) return;
    brush->SetOpacity(opacity);
    const D2D1_MATRIX_3X2_F at{1, 0, 0, 1, a.left, a.top};
    brush->SetTransform(&at);
    target->FillRectangle(&a, brush.Get());
    return;
  }
  if (fit == model::Fit::stretch) {
    target->DrawBitmap(bitmap, &a, opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    return;
  }
  const D2D1_RECT_F covering = rect_f(fill_picture_rect(area, size.width, size.height));
  target->DrawBitmap(bitmap, &covering, opacity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

// Gives whether a picture was drawn.
bool draw_page_background(const Frame& f) {
  const layout::Rect area = layout::grid_area_rect(f.layout);
  if (const auto* color = std::get_if<model::BackgroundColor>(&f.in.background)) {
    fill_rect_rgb(f.target, area, color->color);
    return false;
  }
  fill_rect_rgb(f.target, area, EMPTY_PAGE);
  const auto* picture = std::get_if<model::BackgroundImage>(&f.in.background);
  if (!picture || !f.in.picture) return false;
  const auto bitmap = picture_bitmap(f, picture->path);
  if (!bitmap) return false;
  // A filling picture overhangs the page; the clip cuts it.
  const AxisClip clip(f.target, rect_f(area));
  draw_picture(f.target, bitmap.Get(), area, picture->fit, picture_opacity(picture->opacity));
  return true;
}

struct CellState {
  TileDrawState state = TileDrawState::normal;
  model::Color frame = 0;
};

// The drop cell first, then a selected tile, then the hot cell.
CellState cell_state(const PaintInput& in, std::uint16_t row, std::uint16_t col, bool has_item) {
  const DropTarget& drop = in.drop_target;
  if (drop.kind == DropTarget::Kind::cell && drop.tab == in.current_tab && drop.row == row &&
      drop.col == col)
    return {TileDrawState::marked, in.palette.drop_cell};
  if (has_item && holds(in.selected, row, col)) return {TileDrawState::marked, SELECTION_FRAME};
  if (is_hot(in, row, col)) return {TileDrawState::hot, 0};
  return {};
}

void draw_grid(const Frame& f, const CellItems& cells) {
  const bool picture_drawn = draw_page_background(f);
  const TileDisplay& display = f.in.tile_display;
  for (std::uint16_t row = 0; row < f.layout.rows; ++row) {
    for (std::uint16_t col = 0; col < f.layout.cols; ++col) {
      if (!in_area(f, layout::cell_rect(f.layout, row, col))) continue;
      const model::Item* item = item_at(cells, row, col);
      win::ComPtr<ID2D1Bitmap> icon;
      std::uint32_t size = 0;
      if (item && model::effective_look(item->style, display.tile_look).show_icon) {
        size = icons::tile_icon_size(f.layout, item->style);
        icon = icon_for(f, *item, size);
      }
      const CellState state = cell_state(f.in, row, col, item != nullptr);
      // A tile that cannot be drawn is left as it is; the others still are.
      draw_tile(f.target, f.renderer.dwrite_factory.Get(), f.in.fonts.name, display, f.layout, row,
                col, item, icon.Get(), static_cast<std::int32_t>(size), state.state, state.frame,
                picture_drawn);
    }
  }
}

HRESULT draw_areas(Renderer& renderer, ID2D1RenderTarget* target, const PaintInput& input,
                   std::span<const layout::Rect> areas) {
  const std::vector<model::Tab> no_tabs;
  const icons::IconPixelCache no_icons;
  const icons::StockPixelCache no_stock;
  const std::vector<model::Tab>& tabs = input.tabs ? *input.tabs : no_tabs;
  const model::Tab* tab = input.current_tab < tabs.size() ? &tabs[input.current_tab] : nullptr;
  const CellItems cells = items_by_cell(tab);

  target->BeginDraw();
  for (const layout::Rect& area : areas) {
    const Frame frame{renderer,
                      target,
                      input,
                      input.layout,
                      tabs,
                      input.icon_pixels ? *input.icon_pixels : no_icons,
                      input.stock_pixels ? *input.stock_pixels : no_stock,
                      tabs.size(),
                      area};
    const AxisClip clip(target, rect_f(area));
    draw_frame(frame);
    draw_top_bar(frame);
    draw_tabs(frame);
    draw_tab_insert(frame);
    if (input.list_view)
      draw_list(frame, cells);
    else
      draw_grid(frame, cells);
    draw_tab_drop(frame);
  }
  return target->EndDraw(nullptr, nullptr);
}

// The parts of the window to draw anew: all of it when nothing says less.
std::vector<layout::Rect> areas_to_draw(layout::Size size, bool whole,
                                        std::span<const layout::Rect> changed) {
  const layout::Rect window{0, 0, size.width, size.height};
  if (whole || changed.empty()) return {window};
  std::vector<layout::Rect> areas;
  for (const layout::Rect& r : changed)
    if (const layout::Rect area = layout::intersection(r, window); !layout::is_empty(area))
      areas.push_back(area);
  return areas;
}

}  // namespace

HRESULT paint(Renderer& renderer, const PaintInput& input, std::span<const layout::Rect> changed) {
  const auto target = ensure_target(renderer, input.layout);
  if (!target) return target.error();
  if (const HRESULT hr = ensure_formats(renderer, input.layout, input.fonts); FAILED(hr)) return hr;
  const layout::Size size = layout::window_size(input.layout);
  const auto frame = ensure_frame(renderer, *target, size);
  if (!frame) return frame_failed(renderer, frame.error());
  const std::vector<layout::Rect> areas = areas_to_draw(size, frame->whole, changed);
  if (!areas.empty()) {
    if (const HRESULT hr = draw_areas(renderer, frame->target, input, areas); FAILED(hr)) {
      // What the frame holds is not to be trusted; the next paint draws anew.
      renderer.frame.Reset();
      return end_frame(renderer, hr);
    }
  }
  return present_frame(renderer, *target);
}

}  // namespace render
