// Painting the launcher window: the input of one paint gathered from the
// window state, and the caches of tile icons, stock icons and background
// pictures behind it. A paint only looks things up; whatever is missing is
// made on worker threads, which post it back, and is asked for only once.
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "app/render/pictures.h"
#include "app/win/util.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "app/window/window.h"
#include "core/backup.h"
#include "core/edit.h"
#include "core/palette.h"

namespace window {
namespace {

namespace fs = std::filesystem;

// Each rectangle of a repaint redraws what crosses it; past this many the
// bounds cost less.
constexpr DWORD MAX_UPDATE_RECTS = 8;

// Pictures larger than this are scaled down when they are decoded.
constexpr std::uint32_t PICTURE_MAX_SIDE = 4096;

const model::Tab* tab_at(const WindowState& state, std::size_t index) {
  const auto& tabs = state.config.library.tabs;
  return index < tabs.size() ? &tabs[index] : nullptr;
}

const model::Background& background_of(const WindowState& state, const model::Tab* tab) {
  if (tab && tab->background) return *tab->background;
  return state.config.settings.background;
}

const model::Background& effective_background(const WindowState& state) {
  return background_of(state, shown_tab(state));
}

// The view of the tab shown decides the size for every tab's tiles, so a
// switch between a list tab and a tile tab asks for the other size once.
std::uint32_t icon_size(const layout::Layout& layout, const model::Item& item, bool list_view) {
  return list_view ? icons::list_icon_size(layout) : icons::tile_icon_size(layout, item.style);
}

void ask_for_icon(WindowState& state, const layout::Layout& layout, const model::Item& item,
                  bool list_view) {
  const std::uint32_t size = icon_size(layout, item, list_view);
  const auto kind = static_cast<std::uint8_t>(item.kind);
  const icons::StockKey stock{kind, size};
  // Kinds without a stock icon keep their none, so the shell is not
  // asked again at every paint.
  if (!state.stock_pixels.contains(stock))
    state.stock_pixels.emplace(stock, icons::stock_icon(kind, size));
  icons::IconKey key = icons::request_key(item, size);
  if (state.icon_pixels.requested.contains(key)) return;
  state.icon_pixels.requested.insert(key);
  icons::enqueue(*state.icon_queue, std::move(key), model::clone_item(item));
}

// Asks for the icons of every tile of every tab in library order, for as
// long as the budget lasts; what is left is asked for at the next turn,
// which the window posts to itself.
void request_icons(WindowState& state, const layout::Layout& layout, bool list_view) {
  if (!state.icon_queue) return;
  const WindowState::IconBasis basis{state.config_revision(), layout, list_view};
  if (state.icons_asked_for == basis) return;
  if (!state.icons_asking || !(state.icons_asking->basis == basis))
    state.icons_asking = WindowState::IconAsking{basis, 0, 0, false};
  WindowState::IconAsking& at = *state.icons_asking;
  const auto deadline = std::chrono::steady_clock::now() + ICON_ASKING_BUDGET;
  const auto& tabs = state.config.library.tabs;
  for (std::size_t asked = 0; at.tab < tabs.size(); ++at.tab, at.item = 0) {
    const auto& items = tabs[at.tab].items;
    for (; at.item < items.size(); ++at.item, ++asked) {
      // The clock is read now and then: it costs more than a tile.
      if (asked % 64 == 63 && std::chrono::steady_clock::now() > deadline) {
        if (!at.turn_posted) at.turn_posted = PostMessageW(state.hwnd, WM_APP_ASK_ICONS, 0, 0);
        return;
      }
      ask_for_icon(state, layout, items[at.item], list_view);
    }
  }
  state.icons_asking.reset();
  state.icons_asked_for = basis;
}

// The cells (or list lines) of the tab shown that draw each icon key, as the
// painter draws them: tiles inside the grid whose look shows the icon, or
// every line of the list.
WindowState::IconPlaces icon_places(const WindowState& state, const layout::Layout& layout,
                                    bool list_view) {
  WindowState::IconPlaces places{{state.config_revision(), layout, list_view}, current_tab(state),
                                 {}};
  const model::Tab* tab = shown_tab(state);
  if (!tab) return places;
  if (list_view) {
    const std::vector<layout::Cell> order = edit::occupied_cells(*tab);
    for (std::size_t j = 0; j < order.size(); ++j) {
      const auto item = std::find_if(tab->items.begin(), tab->items.end(), [&](const auto& i) {
        return layout::Cell{i.row, i.col} == order[j];
      });
      if (item == tab->items.end()) continue;
      places.rects[icons::request_key(*item, icons::list_icon_size(layout))].push_back(
          layout::list_entry_rect(layout, j, order.size()));
    }
    return places;
  }
  const model::TileLook& look = state.config.settings.tile_look;
  for (const model::Item& item : tab->items) {
    if (item.row >= layout.rows || item.col >= layout.cols) continue;
    if (!model::effective_look(item.style, look).show_icon) continue;
    places.rects[icons::request_key(item, icons::tile_icon_size(layout, item.style))].push_back(
        layout::cell_rect(layout, item.row, item.col));
  }
  return places;
}

void place_icons(WindowState& state, const layout::Layout& layout, bool list_view) {
  const WindowState::IconBasis basis{state.config_revision(), layout, list_view};
  if (state.icon_places && state.icon_places->basis == basis &&
      state.icon_places->tab == current_tab(state))
    return;
  state.icon_places = icon_places(state, layout, list_view);
}

bool start_picture_thread(std::function<void()> body) {
  return util::start_detached(std::move(body));
}

void start_picture_loader(WindowState& state, const std::string& path) {
  if (!state.picture_workers)
    state.picture_workers =
        workers::BoundedPool::make(PICTURES_RUNNING, PICTURES_WAITING, start_picture_thread);
  if (!state.picture_workers->submit(
          [path, folder = pictures_folder(state), window = state.hwnd] {
            picture_loader_thread(path, folder, window);
          }))
    // Not loading after all: the paint after a loader's arrival asks again.
    state.pictures_loading.erase(path);
}

// A configuration that names a picture already copied (after a restore, for
// instance) is pointed at the copy by the arrival handler, so that its save
// happens after the paint rather than inside it.
void hand_over_redirect(const WindowState& state, const std::string& path,
                        const std::string& copy) {
  const auto known = state.picture_images.find(path);
  util::post_boxed(
      state.hwnd, WM_APP_PICTURE_LOADED,
      PictureLoaded{path, copy, known == state.picture_images.end() ? nullptr : known->second});
}

void request_picture(WindowState& state) {
  const auto* image = std::get_if<model::BackgroundImage>(&effective_background(state));
  if (!image) return;
  const std::string path = image->path;
  if (const auto copy = state.picture_redirects.find(path); copy != state.picture_redirects.end()) {
    hand_over_redirect(state, path, copy->second);
    return;
  }
  if (state.pictures_loading.insert(path).second) start_picture_loader(state, path);
}

// A page drawn ahead starts its picture's loader; a path already copied is
// pointed at its copy when its tab shows.
void request_picture_ahead(WindowState& state, const model::Tab* tab) {
  const auto* image = std::get_if<model::BackgroundImage>(&background_of(state, tab));
  if (!image || state.picture_redirects.contains(image->path)) return;
  if (state.pictures_loading.insert(image->path).second) start_picture_loader(state, image->path);
}

std::string top_text(const WindowState& state, const model::Tab* tab) {
  if (tab && state.key_focus) {
    for (const model::Item& item : tab->items) {
      if (item.row == state.key_focus->row && item.col == state.key_focus->col)
        return model::detail_text(item);
    }
  }
  return "Vorlapan";
}

icons::Picture picture_of(const WindowState& state, const model::Background& background) {
  const auto* image = std::get_if<model::BackgroundImage>(&background);
  if (!image) return nullptr;
  const auto found = state.picture_images.find(image->path);
  return found == state.picture_images.end() ? nullptr : found->second;
}

// Where the dragged tile would land, as the painter marks it.
render::DropTarget drop_target_of(const drag::PressState& press) {
  render::DropTarget target;
  const auto* dragging = std::get_if<drag::DraggingTile>(&press);
  if (!dragging) return target;
  if (const auto* cell = std::get_if<drag::TargetCell>(&dragging->target)) {
    target.kind = render::DropTarget::Kind::cell;
    target.row = cell->row;
    target.col = cell->col;
    target.tab = cell->tab;
  } else if (const auto* tab = std::get_if<drag::TargetTab>(&dragging->target)) {
    target.kind = render::DropTarget::Kind::tab;
    target.tab = tab->tab;
  }
  return target;
}

std::optional<std::size_t> tab_insert_of(const drag::PressState& press) {
  const auto* dragging = std::get_if<drag::DraggingTab>(&press);
  if (!dragging || !dragging->moves) return std::nullopt;
  return static_cast<std::size_t>(dragging->slot);
}

std::vector<layout::Cell> selected_on(const WindowState& state, std::size_t tab) {
  std::vector<layout::Cell> cells;
  for (const edit::CellRef& ref : state.selection)
    if (ref.tab == tab) cells.push_back(layout::Cell{ref.row, ref.col});
  return cells;
}

// The rectangles of the window's update region; none when there is none or
// it cannot be read, which paints everything. A region of many pieces is
// drawn as its bounds.
std::vector<layout::Rect> update_rects(HWND hwnd) {
  const win::UniqueGdi<HRGN> region(CreateRectRgn(0, 0, 0, 0));
  if (!region || GetUpdateRgn(hwnd, region.get(), FALSE) <= NULLREGION) return {};
  const DWORD bytes = GetRegionData(region.get(), 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return {};
  std::vector<std::byte> data(bytes);
  auto* const region_data = reinterpret_cast<RGNDATA*>(data.data());
  if (GetRegionData(region.get(), bytes, region_data) != bytes) return {};
  const RGNDATAHEADER& header = region_data->rdh;
  const auto to_rect = [](const RECT& r) { return layout::Rect{r.left, r.top, r.right, r.bottom}; };
  if (header.nCount > MAX_UPDATE_RECTS) return {to_rect(header.rcBound)};
  const auto* rects = reinterpret_cast<const RECT*>(region_data->Buffer);
  std::vector<layout::Rect> out;
  out.reserve(header.nCount);
  for (DWORD i = 0; i < header.nCount; ++i) out.push_back(to_rect(rects[i]));
  return out;
}

void invalidate(HWND hwnd, const layout::Rect& r) {
  const RECT rect{r.left, r.top, r.right, r.bottom};
  InvalidateRect(hwnd, &rect, FALSE);
}

}  // namespace

void on_ask_icons(WindowState& state) {
  if (state.icons_asking) state.icons_asking->turn_posted = false;
  request_icons(state, layout_metrics(state), shown_as_list(state));
}

bool paint_page(WindowState& state, std::span<const layout::Rect> changed) {
  const layout::Layout layout = layout_metrics(state);
  const bool list_view = shown_as_list(state);
  request_icons(state, layout, list_view);
  place_icons(state, layout, list_view);
  request_picture(state);
  if (!state.renderer) return false;
  render::PaintInput input = paint_input(state);
  input.time_budget = PAINT_TIME_BUDGET;
  // A failed frame is drawn again at the next paint; there is nobody to tell.
  const bool more = render::paint(*state.renderer, input, changed) == S_FALSE;
  // The frames may have gone with the target, or the page may show what the
  // pages drawn ahead should show too.
  wake_drawing_ahead(state);
  return more;
}

bool ahead_due(WindowState& state) {
  if (!state.renderer) return false;
  const WindowState::AheadBasis basis{state.config_revision(), layout_metrics(state),
                                      state.selection, state.pinned};
  if (!(state.ahead.basis == basis)) {
    state.ahead.basis = basis;
    wake_drawing_ahead(state);
  }
  return state.ahead.due;
}

bool draw_ahead(WindowState& state) {
  if (!ahead_due(state)) return false;
  const layout::Layout layout = layout_metrics(state);
  const std::vector<std::size_t> tabs =
      render::tabs_ahead(current_tab(state), state.config.library.tabs.size(),
                         render::frames_kept(layout::window_size(layout)));
  const auto deadline = std::chrono::steady_clock::now() + AHEAD_TIME_BUDGET;
  for (; state.ahead.next < tabs.size(); ++state.ahead.next) {
    const std::size_t tab = tabs[state.ahead.next];
    request_picture_ahead(state, tab_at(state, tab));
    render::PaintInput input = resting_input(state, tab);
    input.time_budget = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(
        deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{}));
    // A page that failed is left to its showing.
    if (render::paint_ahead(*state.renderer, input, tabs) == S_FALSE) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      ++state.ahead.next;
      return true;
    }
  }
  state.ahead.due = false;
  return false;
}

void wake_drawing_ahead(WindowState& state) {
  state.ahead.due = true;
  state.ahead.next = 0;
}

void on_paint(WindowState& state) {
  const std::vector<layout::Rect> changed = update_rects(state.hwnd);
  ValidateRect(state.hwnd, nullptr);
  if (paint_page(state, changed)) InvalidateRect(state.hwnd, nullptr, FALSE);
}

void repaint_focus_move(WindowState& state, std::optional<layout::Cell> from) {
  const bool list = shown_as_list(state);
  const layout::Layout layout = layout_metrics(state);
  // The top bar names the focused tile.
  invalidate(state.hwnd, layout::frame_rects(layout)[0]);
  const std::vector<layout::Cell> order =
      list ? edit::occupied_cells(*shown_tab(state)) : std::vector<layout::Cell>{};
  for (const std::optional<layout::Cell>& cell : {from, state.key_focus}) {
    if (!cell) continue;
    if (!list) {
      invalidate(state.hwnd, layout::cell_rect(layout, cell->row, cell->col));
      continue;
    }
    // Only tiles have a line of the list.
    const auto line = std::find(order.begin(), order.end(), *cell);
    if (line != order.end())
      invalidate(state.hwnd,
                 layout::list_entry_rect(layout, static_cast<std::uint64_t>(line - order.begin()),
                                         order.size()));
  }
}

void repaint_tab_strip(WindowState& state) {
  const layout::Layout layout = layout_metrics(state);
  const layout::Rect body = layout::body_rect(layout);
  invalidate(state.hwnd, {body.left, body.top, body.right, layout::grid_area_rect(layout).top});
}

render::PaintInput resting_input(const WindowState& state, std::size_t index) {
  const model::Settings& settings = state.config.settings;
  const model::Tab* tab = tab_at(state, index);
  render::PaintInput input;
  input.tile_display = render::tile_display(settings);
  input.layout = layout_metrics(state);
  input.palette = render::palette_for(settings.theme);
  input.tabs = &state.config.library.tabs;
  input.top_text = top_text(state, nullptr);
  input.icon_pixels = &state.icon_pixels;
  input.stock_pixels = &state.stock_pixels;
  if (tab) input.list_order = edit::occupied_cells(*tab);
  input.fonts = settings.fonts;
  input.background = background_of(state, tab);
  input.current_tab = index;
  input.picture = picture_of(state, input.background);
  input.list_icon_px = icons::list_icon_size(input.layout);
  input.selected = selected_on(state, index);
  input.pinned = state.pinned;
  input.list_view = tab && tab->view == model::View::list;
  return input;
}

render::PaintInput paint_input(const WindowState& state) {
  render::PaintInput input = resting_input(state, current_tab(state));
  input.top_text = top_text(state, shown_tab(state));
  input.hot_cell = state.key_focus;
  input.hovered_tab = state.hover_tab;
  input.tab_insert = tab_insert_of(state.press);
  input.drop_target = drop_target_of(dragdrop::highlighted(state));
  return input;
}

void on_icon_loaded(WindowState& state, LPARAM lparam) {
  const auto result = util::take_boxed<icons::IconResult>(WM_APP_ICON_LOADED, lparam);
  if (!result) return;
  // Icons of other tabs, or of tiles not drawn, repaint nothing.
  if (state.shown) {
    place_icons(state, layout_metrics(state), shown_as_list(state));
    const auto places = state.icon_places->rects.find(result->key);
    if (places != state.icon_places->rects.end())
      for (const layout::Rect& rect : places->second) invalidate(state.hwnd, rect);
  }
  state.icon_pixels.images.insert_or_assign(std::move(result->key), std::move(result->image));
  wake_drawing_ahead(state);
}

void on_picture_loaded(WindowState& state, LPARAM lparam) {
  const auto loaded = util::take_boxed<PictureLoaded>(WM_APP_PICTURE_LOADED, lparam);
  if (!loaded) return;
  if (loaded->imported) {
    const std::string& copy = *loaded->imported;
    state.picture_redirects.insert_or_assign(loaded->path, copy);
    state.pictures_loading.insert(copy);
    state.picture_images.insert_or_assign(copy, loaded->image);
    if (backup::replace_picture_path(state.change_config(), loaded->path, copy)) save_config(state);
  }
  state.picture_images.insert_or_assign(loaded->path, std::move(loaded->image));
  wake_drawing_ahead(state);
  if (state.shown) InvalidateRect(state.hwnd, nullptr, FALSE);
}

void picture_loader_thread(std::string path, fs::path folder, HWND window) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PictureLoaded loaded{path, std::nullopt, nullptr};
  const fs::path file(win::to_utf16(path));
  if (auto image = icons::decode_image_file(file, PICTURE_MAX_SIDE)) {
    loaded.image = std::make_shared<const icons::Image>(std::move(*image));
    // Only a picture that can be shown is worth a copy.
    if (const auto copy = pictures::import(file, folder)) {
      std::string copy_text = win::to_utf8(copy->wstring());
      if (copy_text != path) loaded.imported = std::move(copy_text);
    }
  }
  util::post_boxed(window, WM_APP_PICTURE_LOADED, std::move(loaded));
  if (SUCCEEDED(com)) CoUninitialize();
}

fs::path pictures_folder(const WindowState& state) { return state.data_dir / L"pictures"; }

}  // namespace window
