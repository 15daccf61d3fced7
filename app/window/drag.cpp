#include "app/window/drag.h"

#include <vector>

#include "core/edit.h"

namespace drag {
namespace {

using window::WindowState;

bool ctrl_down() { return GetKeyState(VK_CONTROL) < 0; }

bool target_cell_has_tile(const WindowState& state, const DragTarget& target) {
  const auto* cell = std::get_if<TargetCell>(&target);
  const model::Library& library = state.config.library;
  return cell && cell->tab < library.tabs.size() &&
         window::tile_at(library.tabs[cell->tab], cell->row, cell->col);
}

// The target under the point as a drag of a tile from `source_tab` sees it,
// with Ctrl as it is now.
DragTarget filtered_target_at(const WindowState& state, int x, int y, std::size_t source_tab) {
  const DragTarget target = drop_target_at(state, x, y);
  return filter_target(target, ctrl_down(), target_cell_has_tile(state, target), source_tab);
}

layout::Hit strip_hit(const WindowState& state, int x, int y) {
  return layout::hit_test(window::layout_metrics(state), x, y, state.config.library.tabs.size());
}

void hover_tab_under(WindowState& state, int x, int y) {
  const layout::Hit hit = strip_hit(state, x, y);
  const auto* tab = std::get_if<layout::HitTab>(&hit);
  window::on_tab_hover(state, tab != nullptr, tab ? static_cast<std::size_t>(tab->index) : 0);
}

bool outside_drag_box(int dx, int dy) {
  return beyond_drag_box(dx, dy, GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
}

void start_tile_drag(WindowState& state, const PressedTile& pressed, int x, int y) {
  kill_hold_timer(state);
  const std::size_t source_tab = window::current_tab(state);
  state.press = DraggingTile{
      filtered_target_at(state, x, y, source_tab), source_tab, pressed.row, pressed.col, x, y};
  hover_tab_under(state, x, y);
  state.key_focus.reset();
  window::pop_tooltip(state);
  window::repaint(state);
}

void move_tile_drag(WindowState& state, DraggingTile& dragging, int x, int y) {
  const DragTarget target = filtered_target_at(state, x, y, dragging.source_tab);
  const bool changed = target != dragging.target;
  dragging.target = target;
  dragging.last_x = x;
  dragging.last_y = y;
  if (changed) window::repaint(state);
  hover_tab_under(state, x, y);
}

std::optional<std::uint64_t> slot_at(const WindowState& state, int x, int y) {
  return layout::tab_drop_slot(window::layout_metrics(state), x, y,
                               state.config.library.tabs.size());
}

void start_tab_drag(WindowState& state, const PressedTab& pressed, int x, int y) {
  window::pop_tooltip(state);
  state.press = tab_drag_at(slot_at(state, x, y), pressed.tab);
  state.hover_tab.reset();
  window::repaint(state);
}

void move_tab_drag(WindowState& state, DraggingTab& dragging, int x, int y) {
  const DraggingTab now = tab_drag_at(slot_at(state, x, y), dragging.source_tab);
  if (now == dragging) return;
  dragging = now;
  window::repaint(state);
}

// The room from the window's top-left corner to the right and bottom edges of
// its monitor's work area: the corner never moves while resizing.
std::pair<std::int32_t, std::int32_t> room_for_window(const WindowState& state) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT rect{};
  GetWindowRect(state.hwnd, &rect);
  if (!GetMonitorInfoW(MonitorFromWindow(state.hwnd, MONITOR_DEFAULTTONEAREST), &info))
    return {INT32_MAX, INT32_MAX};
  return {info.rcWork.right - rect.left, info.rcWork.bottom - rect.top};
}

void set_grid(WindowState& state, layout::GridSize size) {
  const model::Library& now = state.config.library;
  if (now.cols == size.cols && now.rows == size.rows) return;
  model::Library& library = state.change_config().library;
  library.cols = size.cols;
  library.rows = size.rows;
  window::resize_to_layout(state);
}

void move_edge(WindowState& state, const ResizingEdge& resizing, int x, int y) {
  const layout::Layout start =
      layout::build(state.config.settings, resizing.start_cols, resizing.start_rows, state.dpi);
  const auto [room_width, room_height] = room_for_window(state);
  set_grid(state, resized_grid(start, resizing.start_size, x - resizing.x, y - resizing.y,
                               room_width, room_height, resizing.edge));
}

std::optional<model::Item> copy_of_tile(const model::Library& library, std::size_t tab,
                                        std::uint16_t row, std::uint16_t col) {
  if (tab >= library.tabs.size()) return std::nullopt;
  for (const model::Item& item : library.tabs[tab].items)
    if (item.row == row && item.col == col) return model::clone_item(item);
  return std::nullopt;
}

void duplicate_to(WindowState& state, const DraggingTile& dragging,
                  const edit::CellTarget& target) {
  auto copy = copy_of_tile(state.config.library, dragging.source_tab, dragging.source_row,
                           dragging.source_col);
  if (!copy) return;
  std::vector<model::Item> items;
  items.push_back(std::move(*copy));
  if (edit::paste_items(state.change_config().library, target, std::move(items)) == 0) {
    window::repaint(state);
    window::message_box(state, "空きがないため複製できませんでした", MB_ICONWARNING);
    return;
  }
  window::clear_selection(state);
}

void drop_tile(WindowState& state, const DraggingTile& dragging, int x, int y) {
  const bool ctrl = ctrl_down();
  const DragTarget target = drop_target_at(state, x, y);
  const auto cell = cell_target(
      filter_target(target, ctrl, target_cell_has_tile(state, target), dragging.source_tab));
  if (!cell) return window::repaint(state);
  if (ctrl) return duplicate_to(state, dragging, *cell);
  if (edit::move_item(state.change_config().library, dragging.source_tab, dragging.source_row,
                      dragging.source_col, *cell))
    window::clear_selection(state);
  else
    window::repaint(state);
}

void drop_tab(WindowState& state, const DraggingTab& dragging, int x, int y) {
  const bool moved = dragging.moves && edit::move_tab(state.change_config().library,
                                                      dragging.source_tab, dragging.slot);
  if (moved) dragdrop::follow_tabs(state, edit::TabMoved{dragging.source_tab, dragging.slot});
  const layout::Hit hit = strip_hit(state, x, y);
  if (const auto* tab = std::get_if<layout::HitTab>(&hit))
    state.hover_tab = static_cast<std::size_t>(tab->index);
  else
    state.hover_tab.reset();
  if (moved)
    window::clear_selection(state);
  else
    window::repaint(state);
}

void release(WindowState& state, const PressState& was, int x, int y) {
  if (const auto* tile = std::get_if<PressedTile>(&was)) {
    const layout::Hit hit = window::hit_at(state, x, y);
    if (hit == layout::Hit{layout::HitCell{tile->row, tile->col}}) window::on_click(state, hit);
  } else if (const auto* tab = std::get_if<PressedTab>(&was)) {
    const layout::Hit hit = strip_hit(state, x, y);
    if (const auto* on = std::get_if<layout::HitTab>(&hit); on && on->index == tab->tab)
      window::on_click(state, hit);
  } else if (const auto* dragging = std::get_if<DraggingTile>(&was)) {
    drop_tile(state, *dragging, x, y);
  } else if (const auto* dragging_tab = std::get_if<DraggingTab>(&was)) {
    drop_tab(state, *dragging_tab, x, y);
  } else if (const auto* resizing = std::get_if<ResizingEdge>(&was)) {
    const model::Library& library = state.config.library;
    if (library.cols != resizing->start_cols || library.rows != resizing->start_rows)
      window::save_config(state);
  }
}

// What every release and cancel of a press of ours ends with.
void end_press(WindowState& state) {
  if (state.tab_hover) {
    state.tab_hover.reset();
    KillTimer(state.hwnd, window::TIMER_TAB_HOVER);
  }
  state.tracking_mouse = false;
  window::arm_auto_hide(state);
}

}  // namespace

DragTarget drop_target_at(const WindowState& state, int x, int y) {
  return target_of_hit(strip_hit(state, x, y), window::current_tab(state),
                       window::shown_as_list(state));
}

bool on_button_down(WindowState& state, int x, int y) {
  const model::Library& library = state.config.library;
  const layout::Layout metrics = window::layout_metrics(state);
  const layout::Hit hit = layout::hit_test(metrics, x, y, library.tabs.size());
  const layout::Size client = window::client_size(state);
  if (const layout::ResizeEdge edge = layout::resize_edge(metrics, client, x, y);
      edge != layout::ResizeEdge::none) {
    state.press = ResizingEdge{x, y, library.cols, library.rows, edge, client};
  } else if (const auto* tab = std::get_if<layout::HitTab>(&hit)) {
    state.press = PressedTab{static_cast<std::size_t>(tab->index), x, y};
  } else if (window::shown_as_list(state) || library.tabs.empty()) {
    return false;
  } else if (const layout::Hit at = window::hit_at(state, x, y);
             const auto* cell = std::get_if<layout::HitCell>(&at)) {
    if (!window::tile_at(library.tabs[window::current_tab(state)], cell->row, cell->col))
      return false;
    state.press = PressedTile{x, y, cell->row, cell->col};
  } else {
    return false;
  }
  // The press state is stored first: the capture change it causes must find it.
  SetCapture(state.hwnd);
  return true;
}

bool on_mouse_move(WindowState& state, int x, int y) {
  if (std::holds_alternative<Idle>(state.press)) return false;
  if (auto* tile = std::get_if<PressedTile>(&state.press)) {
    if (outside_drag_box(x - tile->x, y - tile->y))
      start_tile_drag(state, PressedTile(*tile), x, y);
  } else if (auto* dragging = std::get_if<DraggingTile>(&state.press)) {
    move_tile_drag(state, *dragging, x, y);
  } else if (auto* tab = std::get_if<PressedTab>(&state.press)) {
    if (outside_drag_box(x - tab->x, y - tab->y)) start_tab_drag(state, PressedTab(*tab), x, y);
  } else if (auto* dragging_tab = std::get_if<DraggingTab>(&state.press)) {
    move_tab_drag(state, *dragging_tab, x, y);
  } else if (auto* resizing = std::get_if<ResizingEdge>(&state.press)) {
    move_edge(state, ResizingEdge(*resizing), x, y);
  }
  return true;
}

bool on_button_up(WindowState& state, int x, int y) {
  const PressState was = state.press;
  state.press = Idle{};
  if (std::holds_alternative<Idle>(was)) return false;
  // Idle before the release, so the capture change it sends finds no press.
  ReleaseCapture();
  release(state, was, x, y);
  end_press(state);
  return true;
}

void cancel(WindowState& state) {
  kill_hold_timer(state);
  if (std::holds_alternative<Idle>(state.press)) return;
  const PressState was = state.press;
  state.press = Idle{};
  ReleaseCapture();
  if (const auto* resizing = std::get_if<ResizingEdge>(&was))
    set_grid(state, layout::GridSize{resizing->start_cols, resizing->start_rows});
  window::repaint(state);
  end_press(state);
}

layout::ResizeEdge edge_cursor(const WindowState& state, int x, int y) {
  if (const auto* resizing = std::get_if<ResizingEdge>(&state.press)) return resizing->edge;
  if (std::holds_alternative<Idle>(state.press))
    return layout::resize_edge(window::layout_metrics(state), window::client_size(state), x, y);
  return layout::ResizeEdge::none;
}

void on_ctrl_change(WindowState& state) {
  auto* dragging = std::get_if<DraggingTile>(&state.press);
  if (!dragging) return;
  const DragTarget target =
      filtered_target_at(state, dragging->last_x, dragging->last_y, dragging->source_tab);
  if (target == dragging->target) return;
  dragging->target = target;
  window::repaint(state);
}

void kill_hold_timer(WindowState& state) {
  if (!state.folder_hold) return;
  state.folder_hold.reset();
  KillTimer(state.hwnd, window::TIMER_FOLDER_HOLD);
}

}  // namespace drag
