// The keys of the launcher window: Esc, Enter, the arrows, Tab, and copying
// a tile's style onto other tiles.
#include <windows.h>

#include "app/window/drag.h"
#include "app/window/tooltips.h"
#include "app/window/window.h"
#include "core/nav.h"

namespace window {
namespace {

bool key_down(int vk) { return GetKeyState(vk) < 0; }

// The focused cell when it holds a tile of the shown tab.
std::optional<layout::Cell> focused_tile(const WindowState& state) {
  const model::Tab* tab = shown_tab(state);
  if (!state.key_focus || !tab || !tile_at(*tab, state.key_focus->row, state.key_focus->col))
    return std::nullopt;
  return state.key_focus;
}

std::optional<layout::Cell> list_step(const WindowState& state, nav::Direction direction) {
  const model::Tab* tab = shown_tab(state);
  const std::vector<layout::Cell> cells =
      tab ? edit::occupied_cells(*tab) : std::vector<layout::Cell>{};
  std::optional<std::uint64_t> index;
  for (std::size_t i = 0; state.key_focus && i < cells.size(); ++i)
    if (cells[i] == *state.key_focus) index = i;
  const layout::ListColumns columns = layout::list_column_lines(layout_metrics(state));
  const auto next = nav::step_list(index, direction, cells.size(), columns.per_col);
  if (!next || *next >= cells.size()) return std::nullopt;
  return cells[*next];
}

void move_focus(WindowState& state, nav::Direction direction) {
  const model::Library& library = state.config.library;
  const std::optional<layout::Cell> from = state.key_focus;
  state.key_focus =
      shown_as_list(state)
          ? list_step(state, direction)
          : std::optional(nav::step_cell(state.key_focus, direction, library.cols, library.rows));
  repaint_focus_move(state, from);
}

std::optional<nav::Direction> arrow_direction(WPARAM vk) {
  switch (vk) {
    case VK_UP:
      return nav::Direction::up;
    case VK_DOWN:
      return nav::Direction::down;
    case VK_LEFT:
      return nav::Direction::left;
    case VK_RIGHT:
      return nav::Direction::right;
    default:
      return std::nullopt;
  }
}

void on_escape(WindowState& state) {
  if (!std::holds_alternative<drag::Idle>(state.press)) return drag::cancel(state);
  if (!state.selection.empty()) {
    state.selection.clear();
    return repaint(state);
  }
  hide(state);
}

}  // namespace

bool on_key_nav(WindowState& state, WPARAM vk) {
  if (vk == VK_RETURN) {
    if (const auto cell = focused_tile(state))
      if (auto tile = clone_tile_at(state, cell->row, cell->col))
        launch_tile(state, std::move(*tile));
    return true;
  }
  const auto direction = arrow_direction(vk);
  if (!direction) return false;
  if ((vk == VK_LEFT || vk == VK_RIGHT) && key_down(VK_CONTROL)) {
    const std::uint64_t next = nav::step_index(current_tab(state), state.config.library.tabs.size(),
                                               vk == VK_LEFT ? -1 : 1);
    switch_tab(state, static_cast<std::size_t>(next));
    return true;
  }
  move_focus(state, *direction);
  return true;
}

void on_tab_key(WindowState& state) {
  model::Library& library = state.change_config().library;
  if (!library.tabs.empty()) {
    model::Tab& tab = library.tabs[current_tab(state)];
    tab.view = tab.view == model::View::list ? model::View::tile : model::View::list;
  }
  state.key_focus.reset();
  state.mouse_focus.reset();
  pop_tooltip(state);
  tooltip::follow_tab(state);
  repaint(state);
  save_config(state);
}

bool on_style_keys(WindowState& state, WPARAM vk) {
  if (!key_down(VK_CONTROL) || !key_down(VK_SHIFT) || (vk != 'C' && vk != 'V')) return false;
  const auto cell = focused_tile(state);
  if (vk == 'C') {
    if (cell)
      for (const model::Item& item : shown_tab(state)->items)
        if (item.row == cell->row && item.col == cell->col) {
          state.copied_style = item.style;
          break;
        }
    return true;
  }
  if (!state.selection.empty())
    paste_style(state, state.selection);
  else if (cell)
    paste_style(state, {edit::CellRef{current_tab(state), cell->row, cell->col}});
  return true;
}

void paste_style(WindowState& state, std::vector<edit::CellRef> cells) {
  if (!state.copied_style) return;
  const std::size_t changed =
      edit::apply_style(state.change_config().library, cells, *state.copied_style);
  state.selection.clear();
  if (changed == 0) return repaint(state);
  state.key_focus.reset();
  repaint(state);
  save_config(state);
}

bool on_key_down(WindowState& state, WPARAM vk) {
  if (vk == VK_ESCAPE) {
    on_escape(state);
    return true;
  }
  if (on_style_keys(state, vk)) return true;
  if (vk == VK_TAB) {
    on_tab_key(state);
    return true;
  }
  if (vk == VK_CONTROL) {
    drag::on_ctrl_change(state);
    return false;
  }
  return on_key_nav(state, vk);
}

}  // namespace window
