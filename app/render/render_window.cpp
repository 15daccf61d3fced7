// The whole launcher window in one frame: frame, top bar with the pin
// button, tab strip, and the current tab's page as a list or as the grid.
// Each of these parts, and each cell and list line, is drawn only when what
// it would show differs from what the kept frame shows there.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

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
  layout::Rect area;  // the part being drawn; nothing outside it changes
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

// Only what meets the area is drawn: each call costs, even when clipped.
void draw_frame(const Frame& f) {
  const Palette& p = f.in.palette;
  const std::array<GradientStop, 2> stops{{{0, p.frame_top}, {1, p.frame_bottom}}};
  const auto [top, left, right, bottom] = layout::frame_rects(f.layout);
  if (in_area(f, top)) fill_vertical(f.target, top, stops);
  if (in_area(f, bottom)) fill_vertical(f.target, bottom, stops);
  if (in_area(f, left)) fill_horizontal(f.target, left, stops);
  if (in_area(f, right)) fill_horizontal(f.target, right, stops);
  const layout::Size size = layout::window_size(f.layout);
  const std::int32_t w = size.width;
  const std::int32_t h = size.height;
  const layout::Rect b = layout::body_rect(f.layout);
  const std::pair<layout::Rect, model::Color> lines[] = {
      {{0, 0, w, 1}, p.edge_dark},
      {{0, 0, 1, h}, p.edge_dark},
      {{0, h - 1, w, h}, p.edge_dark},
      {{w - 1, 0, w, h}, p.edge_dark},
      // The body lies sunken in the frame.
      {{b.left - 1, b.top - 1, b.right + 1, b.top}, p.edge_dark},
      {{b.left - 1, b.top - 1, b.left, b.bottom + 1}, p.edge_dark},
      {{b.left - 1, b.bottom, b.right + 1, b.bottom + 1}, p.edge_light},
      {{b.right, b.top - 1, b.right + 1, b.bottom + 1}, p.edge_light},
  };
  for (const auto& [line, color] : lines)
    if (in_area(f, line)) fill_int_rect(f.target, line, color);
}

void draw_top_bar(const Frame& f) {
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

layout::Rect list_page(const layout::Layout& l) {
  const layout::Rect body = layout::body_rect(l);
  return {body.left, l.topbar + l.tabstrip, body.right, body.bottom};
}

// The list draws no background colour or picture.
void draw_list_page(const Frame& f) {
  const Palette& p = f.in.palette;
  const layout::Rect page = list_page(f.layout);
  const std::array<GradientStop, 2> page_stops{{{0, p.list_top}, {1, p.list_bottom}}};
  fill_vertical(f.target, page, page_stops);
  raised_edges(f.target, page, p);
}

void draw_list_line(const Frame& f, const model::Item& item, std::size_t j) {
  const Palette& p = f.in.palette;
  const auto [row, col] = f.in.list_order[j];
  const std::size_t n = f.in.list_order.size();
  const std::array<GradientStop, 3> hot_stops{{{0, p.accent}, {0.5f, p.accent_mid}, {1, p.accent}}};
  const layout::Rect entry = layout::list_entry_rect(f.layout, j, n);
  const bool hot = is_hot(f.in, row, col);
  if (hot) fill_vertical(f.target, entry, hot_stops);
  if (const auto icon = icon_for(f, item, f.in.list_icon_px)) {
    const D2D1_RECT_F box = rect_f(layout::list_icon_rect(f.layout, j, n));
    f.target->DrawBitmap(icon.Get(), &box, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  }
  draw_text(f.target, edit::join_lines(item.name), f.renderer.formats.name.Get(),
            layout::list_text_rect(f.layout, j, n), hot ? p.accent_text : p.list_text);
  if (holds(f.in.selected, row, col)) stroke(f.target, inset(entry, 1), SELECTION_FRAME, 2.0f);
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

// The picture, when there is one, is the device bitmap of the background's.
void draw_page_background(const Frame& f, ID2D1Bitmap* picture) {
  const layout::Rect area = layout::grid_area_rect(f.layout);
  if (const auto* color = std::get_if<model::BackgroundColor>(&f.in.background)) {
    fill_rect_rgb(f.target, area, color->color);
    return;
  }
  fill_rect_rgb(f.target, area, EMPTY_PAGE);
  const auto* image = std::get_if<model::BackgroundImage>(&f.in.background);
  if (!image || !picture) return;
  // A filling picture overhangs the page; the clip cuts it.
  const AxisClip clip(f.target, rect_f(area));
  draw_picture(f.target, picture, area, image->fit, picture_opacity(image->opacity));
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

Frame at(const Frame& f, const layout::Rect& area) {
  Frame part = f;
  part.area = area;
  return part;
}

layout::Rect tab_strip_rect(const layout::Layout& l) {
  const layout::Rect body = layout::body_rect(l);
  return {body.left, body.top, body.right, layout::grid_area_rect(l).top};
}

layout::Rect page_rect(const Frame& f) {
  return f.in.list_view ? list_page(f.layout) : layout::grid_area_rect(f.layout);
}

// --- What each part would show now ------------------------------------------

// The device bitmap of the page's picture; none when there is no picture to
// draw, and then the page is grey.
win::ComPtr<ID2D1Bitmap> page_picture(const Frame& f) {
  const auto* picture = std::get_if<model::BackgroundImage>(&f.in.background);
  if (f.in.list_view || !picture || !f.in.picture) return nullptr;
  return picture_bitmap(f, picture->path);
}

PageShown page_shown(const Frame& f, win::ComPtr<ID2D1Bitmap> picture) {
  const PaintInput& in = f.in;
  if (in.list_view)
    return {true,     in.layout, {}, {}, {}, in.fonts.name, in.palette, in.list_icon_px,
            in.list_order.size()};
  return {false, in.layout, in.background, {std::move(picture)}, in.tile_display, in.fonts.name,
          {},    0,         0};
}

TabStripShown tab_strip_shown(const Frame& f) {
  const PaintInput& in = f.in;
  TabStripShown shown{in.layout,   in.palette,     in.fonts.tab, in.fonts.tab_active, {},
                      in.current_tab, in.hovered_tab, in.tab_insert, std::nullopt};
  shown.names.reserve(f.tabs.size());
  for (const model::Tab& tab : f.tabs) shown.names.push_back(tab.name);
  if (in.drop_target.kind == DropTarget::Kind::tab) shown.drop = in.drop_target.tab;
  return shown;
}

CellShown cell_shown(const Frame& f, const CellItems& cells, std::uint16_t row,
                     std::uint16_t col) {
  const model::Item* item = item_at(cells, row, col);
  const CellState state = cell_state(f.in, row, col, item != nullptr);
  CellShown shown{item != nullptr, {}, {}, {}, 0, state.state, state.frame};
  if (!item) return shown;
  shown.name = laid_out_part(item->name);
  shown.style = item->style;
  if (model::effective_look(item->style, f.in.tile_display.tile_look).show_icon) {
    const std::uint32_t size = icons::tile_icon_size(f.layout, item->style);
    shown.icon = {icon_for(f, *item, size)};
    shown.icon_size = static_cast<std::int32_t>(size);
  }
  return shown;
}

// An entry without a tile leaves its line empty.
LineShown line_shown(const Frame& f, const CellItems& cells, std::size_t j) {
  const auto [row, col] = f.in.list_order[j];
  const model::Item* item = item_at(cells, row, col);
  if (!item) return {};
  return {std::string(laid_out_part(edit::join_lines(item->name))),
          {icon_for(f, *item, f.in.list_icon_px)},
          is_hot(f.in, row, col),
          holds(f.in.selected, row, col)};
}

// The cells of the grid, or the lines of the list, with their rectangles.
struct Slot {
  std::size_t index = 0;
  layout::Rect rect;
};

std::vector<Slot> page_slots(const Frame& f) {
  std::vector<Slot> slots;
  if (f.in.list_view) {
    const std::size_t n = f.in.list_order.size();
    slots.reserve(n);
    for (std::size_t j = 0; j < n; ++j) slots.push_back({j, layout::list_entry_rect(f.layout, j, n)});
    return slots;
  }
  slots.reserve(std::size_t{f.layout.rows} * f.layout.cols);
  for (std::uint16_t row = 0; row < f.layout.rows; ++row)
    for (std::uint16_t col = 0; col < f.layout.cols; ++col)
      slots.push_back({slots.size(), layout::cell_rect(f.layout, row, col)});
  return slots;
}

layout::Cell grid_cell(const layout::Layout& l, std::size_t index) {
  return {static_cast<std::uint16_t>(index / l.cols), static_cast<std::uint16_t>(index % l.cols)};
}

// --- Drawing the parts --------------------------------------------------------

// What the paint may draw: the parts it was asked for that the window shows.
struct Reach {
  std::span<const layout::Rect> changed;  // none: all
  layout::Rect visible;
  bool covers(const layout::Rect& r) const {
    if (layout::is_empty(layout::intersection(r, visible))) return false;
    if (changed.empty()) return true;
    return std::any_of(changed.begin(), changed.end(), [&](const layout::Rect& c) {
      return !layout::is_empty(layout::intersection(r, c));
    });
  }
};

template <class Shown>
bool due(const std::optional<Shown>& shown, const Shown& wanted, bool reached) {
  return reached && (!shown || *shown != wanted);
}

void draw_borders(const Frame& f, const Reach& reach) {
  const auto rects = layout::frame_rects(f.layout);
  for (std::size_t i = 1; i < rects.size(); ++i) {
    if (layout::is_empty(layout::intersection(rects[i], reach.visible))) continue;
    const AxisClip clip(f.target, rect_f(rects[i]));
    draw_frame(at(f, rects[i]));
  }
}

void draw_tab_strip(const Frame& f) {
  draw_tabs(f);
  draw_tab_insert(f);
  draw_tab_drop(f);
}

// A cell's or line's own part of the page, under it.
void draw_page_under(const Frame& f, ID2D1Bitmap* picture) {
  if (f.in.list_view)
    draw_list_page(f);
  else
    draw_page_background(f, picture);
}

// The headers that look otherwise when only the current or the hovered tab
// changed; none when the strip is to be drawn whole. Each header draws only
// inside its own rectangle (what its text's shadow puts past its right edge
// the next header covers), so a header drawn alone within it leaves what
// drawing the strip would.
std::optional<std::vector<std::size_t>> headers_changed(const std::optional<TabStripShown>& shown,
                                                        const TabStripShown& wanted) {
  if (!shown || shown->insert || wanted.insert || shown->drop || wanted.drop) return std::nullopt;
  TabStripShown same = *shown;
  same.current = wanted.current;
  same.hovered = wanted.hovered;
  if (same != wanted) return std::nullopt;
  // As tab_look ranks them: the current tab's look before the hovered one's.
  const auto look = [](const TabStripShown& strip, std::size_t i) {
    return i == strip.current ? 2 : strip.hovered == i ? 1 : 0;
  };
  std::vector<std::size_t> headers;
  for (const std::optional<std::size_t> i :
       {std::optional(shown->current), std::optional(wanted.current), shown->hovered,
        wanted.hovered}) {
    if (!i || *i >= wanted.names.size() || look(*shown, *i) == look(wanted, *i)) continue;
    if (std::find(headers.begin(), headers.end(), *i) == headers.end()) headers.push_back(*i);
  }
  return headers;
}

// Where the time budget ends; none: never.
using Deadline = std::optional<std::chrono::steady_clock::time_point>;

bool past(const Deadline& deadline) {
  return deadline && std::chrono::steady_clock::now() > *deadline;
}

// How many more cells the time left holds, at the pace of the last ones
// drawn: at least one, at most twice as many as those and at most `most`.
std::size_t cells_that_fit(std::chrono::steady_clock::time_point deadline,
                           std::chrono::steady_clock::time_point started, std::size_t drawn,
                           std::size_t most) {
  const auto now = std::chrono::steady_clock::now();
  const auto each = (now - started) / static_cast<std::int64_t>(std::max<std::size_t>(1, drawn));
  if (now >= deadline) return 1;
  if (each.count() <= 0) return std::min(most, 2 * drawn);
  const auto fit = static_cast<std::size_t>((deadline - now) / each);
  return std::clamp<std::size_t>(fit, 1, std::min(most, 2 * drawn));
}

struct ReadyCell {
  std::size_t slot;  // into the page's slots
  NameResult name = nullptr;
};

// The names of the cells to draw, made where none is kept, in the order of
// the cells, for as long as the budget lasts; at least one cell is ready.
std::vector<ReadyCell> ready_cells(const Frame& f, ID2D1RenderTarget* maker, layout::Size canvas,
                                   const CellItems& cells, const std::vector<Slot>& slots,
                                   const std::vector<std::size_t>& due_slots,
                                   const Deadline& deadline) {
  std::vector<ReadyCell> ready;
  ready.reserve(due_slots.size());
  for (const std::size_t s : due_slots) {
    if (!ready.empty() && past(deadline)) break;
    ReadyCell cell{s};
    if (!f.in.list_view) {
      const auto [row, col] = grid_cell(f.layout, slots[s].index);
      if (const model::Item* item = item_at(cells, row, col)) {
        if (const auto key = name_key(*item, f.in.fonts.name, f.in.tile_display, f.layout, row, col))
          cell.name = kept_name(f.renderer, maker, *key, canvas);
      }
    }
    ready.push_back(std::move(cell));
  }
  return ready;
}

// A cell of the grid being drawn.
struct TileInCell {
  const Slot* slot;
  TileArgs args;
  const NameResult* name;
  layout::Rect cut;  // where its tile may draw: the tile within the cell
  bool drawing = true;  // false once a step failed: it is left as it is
};

// What this paint draws, and what the kept frame will show afterwards.
class FramePainter {
 public:
  // With `parts_alone`, parts due are drawn by themselves, the cells left to
  // the next call: a page drawn ahead keeps each of its slices short.
  FramePainter(const Frame& f, FrameShown& shown, const Reach& reach, bool parts_alone)
      : f_(f), shown_(shown), reach_(reach), parts_alone_(parts_alone) {}

  // Gives S_FALSE when the budget left cells undrawn.
  HRESULT paint(ID2D1RenderTarget* maker, const Deadline& deadline) {
    const CellItems cells =
        items_by_cell(f_.in.current_tab < f_.tabs.size() ? &f_.tabs[f_.in.current_tab] : nullptr);
    const win::ComPtr<ID2D1Bitmap> picture = page_picture(f_);
    const PartsWanted parts = parts_wanted(picture);
    const std::vector<Slot> slots = page_slots(f_);
    const std::vector<std::size_t> due_slots = slots_due(cells, slots, parts.page_due);
    if (due_slots.empty() && !parts.any_due()) return S_OK;
    if (parts_alone_ && parts.any_due() && !due_slots.empty()) {
      f_.target->BeginDraw();
      draw_parts(parts, picture.Get());
      const HRESULT hr = f_.target->EndDraw(nullptr, nullptr);
      return FAILED(hr) ? hr : S_FALSE;
    }
    // Sheets are as large as what the window shows of the page.
    const layout::Size shown_size{reach_.visible.right, reach_.visible.bottom};
    const std::vector<ReadyCell> ready =
        ready_cells(f_, maker, shown_size, cells, slots, due_slots, deadline);
    // The sheets the names were drawn on are read from below.
    if (const HRESULT hr = finish_names(f_.renderer); FAILED(hr)) return hr;

    f_.target->BeginDraw();
    draw_parts(parts, picture.Get());
    const std::size_t drawn =
        draw_in_steps(ready, cells, slots, picture.Get(), !parts.page_due, deadline);
    const HRESULT hr = f_.target->EndDraw(nullptr, nullptr);
    if (FAILED(hr)) return hr;
    return drawn < due_slots.size() ? S_FALSE : S_OK;
  }

 private:
  // What the frame's parts outside the cells would show, and which of them
  // this paint draws.
  struct PartsWanted {
    BordersShown borders;
    TopBarShown top_bar;
    TabStripShown tab_strip;
    PageShown page;
    bool borders_due;
    bool top_bar_due;
    bool tab_strip_due;
    bool page_due;
    bool any_due() const { return borders_due || top_bar_due || tab_strip_due || page_due; }
  };

  PartsWanted parts_wanted(const win::ComPtr<ID2D1Bitmap>& picture) const {
    const auto frame_rects = layout::frame_rects(f_.layout);
    PartsWanted parts{
        BordersShown{f_.layout, f_.in.palette},
        TopBarShown{f_.layout, f_.in.palette, f_.in.fonts.title, f_.in.top_text, f_.in.pinned},
        tab_strip_shown(f_),
        page_shown(f_, picture),
        false,
        false,
        false,
        false};
    parts.borders_due = due(shown_.borders, parts.borders,
                            reach_.covers(frame_rects[1]) || reach_.covers(frame_rects[2]) ||
                                reach_.covers(frame_rects[3]));
    parts.top_bar_due = due(shown_.top_bar, parts.top_bar, reach_.covers(frame_rects[0]));
    parts.tab_strip_due =
        due(shown_.tab_strip, parts.tab_strip, reach_.covers(tab_strip_rect(f_.layout)));
    parts.page_due = due(shown_.page, parts.page, reach_.covers(page_rect(f_)));
    return parts;
  }

  // The slots this paint reaches whose cell or line shows something else
  // than the kept frame; the page drawn anew covers every slot, seen or not.
  std::vector<std::size_t> slots_due(const CellItems& cells, const std::vector<Slot>& slots,
                                     bool page_due) {
    if (page_due) {
      shown_.cells.assign(f_.in.list_view ? 0 : slots.size(), std::nullopt);
      shown_.lines.assign(f_.in.list_view ? slots.size() : 0, std::nullopt);
    }
    resize_shown(slots.size());
    std::vector<std::size_t> due_slots;
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const bool reached =
          page_due ? !layout::is_empty(layout::intersection(slots[s].rect, reach_.visible))
                   : reach_.covers(slots[s].rect);
      if (reached && want(cells, slots[s])) due_slots.push_back(s);
    }
    return due_slots;
  }

  void draw_parts(const PartsWanted& parts, ID2D1Bitmap* picture) {
    if (parts.borders_due) {
      draw_borders(f_, reach_);
      shown_.borders = parts.borders;
    }
    if (parts.top_bar_due) {
      const Frame part = at(f_, layout::frame_rects(f_.layout)[0]);
      const AxisClip clip(f_.target, rect_f(part.area));
      draw_frame(part);
      draw_top_bar(part);
      shown_.top_bar = parts.top_bar;
    }
    if (parts.tab_strip_due) {
      const Frame part = at(f_, tab_strip_rect(f_.layout));
      const AxisClip clip(f_.target, rect_f(part.area));
      if (const auto headers = headers_changed(shown_.tab_strip, parts.tab_strip)) {
        for (const std::size_t i : *headers) {
          const Frame header = at(f_, layout::tab_rect(f_.layout, i, f_.tab_count));
          const AxisClip own(f_.target, rect_f(header.area));
          draw_tabs(header);
        }
      } else {
        draw_tab_strip(part);
      }
      shown_.tab_strip = parts.tab_strip;
    }
    if (parts.page_due) {
      const Frame part = at(f_, page_rect(f_));
      const AxisClip clip(f_.target, rect_f(part.area));
      draw_page_under(part, picture);
      shown_.page = parts.page;
    }
  }

  // The ready cells, as many together as the budget lets; how many were
  // drawn.
  std::size_t draw_in_steps(const std::vector<ReadyCell>& ready, const CellItems& cells,
                            const std::vector<Slot>& slots, ID2D1Bitmap* picture, bool page_under,
                            const Deadline& deadline) {
    const std::size_t most = std::max<std::size_t>(1, f_.renderer.cells_together);
    std::size_t drawn = 0;
    std::size_t together = deadline ? 1 : most;
    while (drawn < ready.size()) {
      if (drawn > 0 && past(deadline)) break;
      const std::size_t now = std::min(ready.size() - drawn, together);
      const auto started = std::chrono::steady_clock::now();
      draw_slots(std::span(ready).subspan(drawn, now), cells, slots, picture, page_under);
      drawn += now;
      if (deadline) together = cells_that_fit(*deadline, started, now, most);
    }
    return drawn;
  }

  // A grid or list of another size shows nothing known in any slot.
  void resize_shown(std::size_t slots) {
    if (f_.in.list_view && shown_.lines.size() != slots) shown_.lines.assign(slots, std::nullopt);
    if (!f_.in.list_view && shown_.cells.size() != slots) shown_.cells.assign(slots, std::nullopt);
  }

  // Records what the slot would show now; true when it shows something else.
  bool want(const CellItems& cells, const Slot& slot) {
    if (f_.in.list_view) {
      LineShown line = line_shown(f_, cells, slot.index);
      const bool differs = !shown_.lines[slot.index] || *shown_.lines[slot.index] != line;
      wanted_lines_.emplace(slot.index, std::move(line));
      return differs;
    }
    const auto [row, col] = grid_cell(f_.layout, slot.index);
    CellShown cell = cell_shown(f_, cells, row, col);
    const bool differs = !shown_.cells[slot.index] || *shown_.cells[slot.index] != cell;
    wanted_cells_.emplace(slot.index, std::move(cell));
    return differs;
  }

  // Each slot within its own rectangle, on its own part of the page when the
  // page is not drawn anew.
  void draw_slots(std::span<const ReadyCell> ready, const CellItems& cells,
                  const std::vector<Slot>& slots, ID2D1Bitmap* picture, bool page_under) {
    if (f_.in.list_view) {
      for (const ReadyCell& cell : ready) {
        const Slot& slot = slots[cell.slot];
        const Frame part = at(f_, slot.rect);
        const AxisClip clip(f_.target, rect_f(slot.rect));
        if (page_under) draw_page_under(part, picture);
        draw_line(part, cells, slot);
      }
      return;
    }
    // Every tile draws inside its own cell only, so drawing the cells step
    // by step puts on each what drawing it alone would, and the same copy
    // of many names is composed in a few calls.
    std::vector<TileInCell> tiles;
    tiles.reserve(ready.size());
    for (const ReadyCell& cell : ready) {
      const Slot& slot = slots[cell.slot];
      const CellShown& shown = wanted_cells_.at(slot.index);
      const auto [row, col] = grid_cell(f_.layout, slot.index);
      TileInCell& tile = tiles.emplace_back(TileInCell{
          &slot,
          {f_.target, f_.in.tile_display, f_.layout, row, col, item_at(cells, row, col),
           shown.icon.bitmap.Get(), shown.icon_size, shown.state, shown.frame, picture != nullptr},
          &cell.name,
          layout::intersection(layout::tile_rect(f_.layout, row, col), slot.rect)});
      const AxisClip clip(f_.target, rect_f(slot.rect));
      if (page_under) draw_page_under(at(f_, slot.rect), picture);
      tile.drawing = SUCCEEDED(draw_tile_under_name(tile.args, cell.name));
    }
    for (std::size_t copy = 0; copy + 1 < MAX_NAME_COPIES; ++copy) {
      std::vector<OutlineCopy> copies;
      for (const TileInCell& tile : tiles)
        if (tile.drawing && *tile.name && **tile.name)
          if (const auto part = outline_copy(***tile.name, copy, tile.cut)) copies.push_back(*part);
      if (!copies.empty()) (void)compose_copies(f_.target, copies);
    }
    for (const TileInCell& tile : tiles) {
      if (tile.drawing) {
        const AxisClip clip(f_.target, rect_f(tile.slot->rect));
        (void)draw_tile_over_name(tile.args, *tile.name, tile.cut);
      }
      shown_.cells[tile.slot->index] = std::move(wanted_cells_.at(tile.slot->index));
    }
  }

  void draw_line(const Frame& part, const CellItems& cells, const Slot& slot) {
    LineShown& line = wanted_lines_.at(slot.index);
    const auto [row, col] = f_.in.list_order[slot.index];
    if (const model::Item* item = item_at(cells, row, col)) draw_list_line(part, *item, slot.index);
    shown_.lines[slot.index] = std::move(line);
  }

  const Frame& f_;
  FrameShown& shown_;
  const Reach& reach_;
  bool parts_alone_;
  // What the slots due would show now, by slot.
  std::unordered_map<std::size_t, CellShown> wanted_cells_;
  std::unordered_map<std::size_t, LineShown> wanted_lines_;
};

// Draws into the frame what of the page it shows differs from `input`, with
// `changed` as WM_PAINT's update region (none: all); `ahead` for a page
// drawn ahead of its showing.
HRESULT draw_frame_of(Renderer& renderer, ID2D1RenderTarget* target, ID2D1RenderTarget* frame,
                      FrameShown& shown, const PaintInput& input,
                      std::span<const layout::Rect> changed,
                      std::chrono::steady_clock::time_point started, bool ahead) {
  const std::vector<model::Tab> no_tabs;
  const icons::IconPixelCache no_icons;
  const icons::StockPixelCache no_stock;
  const std::vector<model::Tab>& tabs = input.tabs ? *input.tabs : no_tabs;
  const layout::Size size = layout::window_size(input.layout);
  const Frame f{renderer,
                frame,
                input,
                input.layout,
                tabs,
                input.icon_pixels ? *input.icon_pixels : no_icons,
                input.stock_pixels ? *input.stock_pixels : no_stock,
                tabs.size(),
                {0, 0, size.width, size.height}};
  // Only what the window shows: a window kept inside its work area is
  // smaller than its layout.
  const D2D1_SIZE_U shows = target->GetPixelSize();
  const Reach reach{changed,
                    {0, 0, std::min(size.width, static_cast<std::int32_t>(shows.width)),
                     std::min(size.height, static_cast<std::int32_t>(shows.height))}};
  Deadline deadline;
  if (input.time_budget) deadline = started + *input.time_budget;
  return FramePainter(f, shown, reach, ahead).paint(target, deadline);
}

}  // namespace

HRESULT paint_ahead(Renderer& renderer, const PaintInput& input,
                    std::span<const std::size_t> wanted) {
  const auto started = std::chrono::steady_clock::now();
  // Pages are drawn ahead from the one shown.
  if (!renderer.frame) return S_OK;
  const auto target = ensure_target(renderer, input.layout);
  if (!target) return target.error();
  if (const HRESULT hr = ensure_formats(renderer, input.layout, input.fonts); FAILED(hr)) return hr;
  const layout::Size size = layout::window_size(input.layout);
  const auto kept = ahead_frame(renderer, *target, size, input.current_tab, wanted);
  if (!kept) return kept.error();
  if (!*kept) return S_OK;
  ++renderer.paints;
  const HRESULT drawn = draw_frame_of(renderer, *target, (*kept)->frame.Get(), (*kept)->shown,
                                      input, {}, started, true);
  if (FAILED(drawn)) {
    // What the frame holds is not to be trusted.
    const std::size_t tab = input.current_tab;
    std::erase_if(renderer.kept_frames, [&](const KeptFrame& k) { return k.tab == tab; });
    return end_frame(renderer, drawn);
  }
  trim_names(renderer);
  return drawn;
}

HRESULT paint(Renderer& renderer, const PaintInput& input, std::span<const layout::Rect> changed) {
  const auto started = std::chrono::steady_clock::now();
  const auto target = ensure_target(renderer, input.layout);
  if (!target) return target.error();
  if (const HRESULT hr = ensure_formats(renderer, input.layout, input.fonts); FAILED(hr)) return hr;
  const layout::Size size = layout::window_size(input.layout);
  const auto frame = ensure_frame(renderer, *target, size, input.current_tab);
  if (!frame) return frame_failed(renderer, frame.error());
  ++renderer.paints;
  const HRESULT drawn =
      draw_frame_of(renderer, *target, frame->target, renderer.shown, input,
                    frame->whole ? std::span<const layout::Rect>() : changed, started, false);
  if (FAILED(drawn)) {
    // What the frame holds is not to be trusted; the next paint draws anew.
    renderer.frame.Reset();
    renderer.shown = {};
    return end_frame(renderer, drawn);
  }
  const HRESULT shown = present_frame(renderer, *target);
  trim_names(renderer);
  return FAILED(shown) ? shown : drawn;
}

}  // namespace render
