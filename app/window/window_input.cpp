// Clicks, the wheel, hovering and launching: the mouse input of the launcher
// window that is not a press of the drag state machine.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "app/window/drag.h"
#include "app/window/tooltips.h"
#include "app/launch/launch.h"
#include "app/window/window.h"
#include "core/nav.h"
#include "core/shell.h"

namespace window {
namespace {

void toggle_selected(WindowState& state, const edit::CellRef& cell) {
  auto& selection = state.selection;
  if (const auto found = std::find(selection.begin(), selection.end(), cell);
      found != selection.end())
    selection.erase(found);
  else
    selection.push_back(cell);
  repaint(state);
}

void on_cell_click(WindowState& state, const layout::HitCell& cell) {
  const model::Library& library = state.config.library;
  const std::size_t tab = current_tab(state);
  const bool has_tile = !library.tabs.empty() && tile_at(library.tabs[tab], cell.row, cell.col);
  const layout::Cell at{cell.row, cell.col};
  if (!has_tile) {
    state.key_focus = at;
    state.mouse_focus = at;
    return repaint(state);
  }
  if (GetKeyState(VK_CONTROL) < 0) return toggle_selected(state, {tab, cell.row, cell.col});
  if (auto tile = clone_tile_at(state, cell.row, cell.col)) launch_tile(state, std::move(*tile));
}

void update_hover_tab(WindowState& state, const layout::Hit& hit) {
  const auto* tab = std::get_if<layout::HitTab>(&hit);
  const std::optional<std::size_t> now =
      tab ? std::optional<std::size_t>(static_cast<std::size_t>(tab->index)) : std::nullopt;
  if (state.hover_tab == now) return;
  state.hover_tab = now;
  repaint_tab_strip(state);
}

// The pointer moves the keyboard focus only when it enters another cell, so a
// focus moved by the arrow keys survives small moves inside one cell.
void update_mouse_focus(WindowState& state, const layout::Hit& hit) {
  const auto* cell = std::get_if<layout::HitCell>(&hit);
  if (!cell) {
    state.mouse_focus.reset();
    if (const std::optional<layout::Cell> from = state.key_focus) {
      state.key_focus.reset();
      repaint_focus_move(state, from);
    }
    return;
  }
  const layout::Cell at{cell->row, cell->col};
  if (state.mouse_focus == at) return;
  state.mouse_focus = at;
  if (state.key_focus == at) return;
  const std::optional<layout::Cell> from = state.key_focus;
  state.key_focus = at;
  repaint_focus_move(state, from);
}

void stop_tab_hover(WindowState& state) {
  if (!state.tab_hover) return;
  state.tab_hover.reset();
  KillTimer(state.hwnd, TIMER_TAB_HOVER);
}

std::string_view confirmation_for(const model::Item& tile) {
  if (tile.kind != model::ItemKind::system) return {};
  switch (shell::system_action_index(tile.target)) {
    case 0:
      return "シャットダウンしますか?";
    case 1:
      return "再起動しますか?";
    case 2:
      return "サインアウトしますか?";
    case 4:
      return "休止状態にしますか?";
    default:
      return {};
  }
}

HWND typing_target(const WindowState& state) {
  if (state.hook_target_hwnd && IsWindow(state.hook_target_hwnd)) return state.hook_target_hwnd;
  return state.foreign_hwnd;
}

// The launcher hides only once the target has the foreground: hidden while
// it is being deactivated, it would still count as the active window, and
// Wine hands the foreground on to the next window under it instead.
void give_foreground(WindowState& state, HWND target) {
  const bool held_open = state.keep_open_once;
  state.keep_open_once = true;
  SetForegroundWindow(target);
  state.keep_open_once = held_open;
}

}  // namespace

void repaint(WindowState& state) { InvalidateRect(state.hwnd, nullptr, FALSE); }

void pop_tooltip(WindowState& state) {
  if (state.tooltip_hwnd) SendMessageW(state.tooltip_hwnd, TTM_POP, 0, 0);
}

void switch_tab(WindowState& state, std::size_t index) {
  if (index >= state.config.library.tabs.size() || index == current_tab(state)) return;
  state.change_config().library.last_tab = index;
  state.key_focus.reset();
  pop_tooltip(state);
  tooltip::follow_tab(state);
  repaint(state);
  save_config(state);
}

void clear_selection(WindowState& state) {
  state.selection.clear();
  state.key_focus.reset();
  repaint(state);
  save_config(state);
}

bool tile_at(const model::Tab& tab, std::uint16_t row, std::uint16_t col) {
  return std::any_of(tab.items.begin(), tab.items.end(),
                     [&](const model::Item& item) { return item.row == row && item.col == col; });
}

void on_click(WindowState& state, const layout::Hit& hit) {
  if (std::holds_alternative<layout::HitButton>(hit)) {
    state.pinned = !state.pinned;
    repaint(state);
  } else if (const auto* tab = std::get_if<layout::HitTab>(&hit)) {
    if (tab->index < state.config.library.tabs.size())
      switch_tab(state, static_cast<std::size_t>(tab->index));
  } else if (const auto* cell = std::get_if<layout::HitCell>(&hit)) {
    on_cell_click(state, *cell);
  }
}

void on_wheel(WindowState& state, std::int32_t delta) {
  const drag::WheelTurn turn = drag::wheel_turn(state.wheel_remainder, delta);
  state.wheel_remainder = turn.remainder;
  if (turn.steps == 0) return;
  const std::int32_t steps = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(turn.steps, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  const std::uint64_t now =
      nav::step_index(current_tab(state), state.config.library.tabs.size(), steps);
  switch_tab(state, static_cast<std::size_t>(now));
}

void on_mouse_hover(WindowState& state, int x, int y) {
  track_mouse_leave(state, false);
  const layout::Hit hit = hit_at(state, x, y);
  update_hover_tab(state, hit);
  if (state.folder_hold) {
    const auto* cell = std::get_if<layout::HitCell>(&hit);
    if (!cell || layout::Cell{cell->row, cell->col} != *state.folder_hold)
      drag::kill_hold_timer(state);
  }
  update_mouse_focus(state, hit);
}

void on_tab_hover(WindowState& state, bool over_tab, std::size_t tab) {
  if (!over_tab || tab == current_tab(state)) return stop_tab_hover(state);
  if (state.tab_hover == tab) return;  // the wait goes on
  stop_tab_hover(state);
  state.tab_hover = tab;
  SetTimer(state.hwnd, TIMER_TAB_HOVER, 250, nullptr);
}

void on_tab_hover_timer(WindowState& state) {
  const std::optional<std::size_t> tab = state.tab_hover;
  if (!tab) return;
  stop_tab_hover(state);
  if (!std::holds_alternative<drag::DraggingTile>(state.press) && !state.ole_drag_active) return;
  switch_tab(state, *tab);
  drag::on_ctrl_change(state);
}

void resize_to_layout(WindowState& state) {
  const layout::Rect area =
      work_area_of(MonitorFromWindow(state.hwnd, MONITOR_DEFAULTTONEAREST));
  const layout::Size size = window_size_in(state, area);
  // A larger window would run past the edges of the work area, its last rows
  // out of reach: it moves in just as far as it must.
  RECT now{};
  const bool placed = GetWindowRect(state.hwnd, &now);
  const layout::Point at = layout::keep_box_inside(layout::Point{now.left, now.top}, size, area);
  SetWindowPos(state.hwnd, nullptr, at.x, at.y, size.width, size.height,
               SWP_NOZORDER | SWP_NOACTIVATE | (placed ? 0 : SWP_NOMOVE));
  tooltip::follow_tab(state);
  repaint(state);
}

void launch_tile(WindowState& state, model::Item item) {
  if (const std::string_view question = confirmation_for(item);
      !question.empty() && !ask_yes_no(state, question))
    return;
  if (item.keep_open) state.keep_open_once = true;
  const bool stays = item.keep_open || state.pinned;
  if (item.kind == model::ItemKind::keys || item.kind == model::ItemKind::text) {
    const HWND target = typing_target(state);
    if (target && IsWindow(target) && GetForegroundWindow() != target)
      give_foreground(state, target);
    if (!stays) hide(state);
    if (state.launcher) launch::send_keys_or_text(*state.launcher, item);
    return;
  }
  if (state.no_activate) bring_to_front(state);
  if (!stays) hide(state);
  if (state.launcher) launch::queue(*state.launcher, launch::Launch{std::move(item)});
}

}  // namespace window
