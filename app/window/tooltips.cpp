#include "app/window/tooltips.h"

#include <vector>

#include "app/win/text.h"
#include "app/window/window.h"
#include "core/text.h"

namespace tooltip {
namespace {

constexpr int MAX_TIP_WIDTH = 600;
constexpr int INITIAL_DELAY_MS = 2000;
// Wrapped at 600 pixels a tip of this many units is taller than a screen
// already; the control lays out whatever it is given, however long.
constexpr std::size_t MAX_TIP_UNITS = 4096;

TTTOOLINFOW tool_info(HWND main_window, UINT_PTR id) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = main_window;
  info.uId = id;
  return info;
}

// The number of cells from the grid's start whose rectangle begins inside
// `extent`, up to `count`; the grid is laid out from the client area's
// top-left corner, so these are the ones the user can point at.
template <class Edge>
std::uint16_t cells_within(std::uint16_t count, std::int32_t extent, Edge edge) {
  std::uint16_t n = 0;
  while (n < count && edge(n) < extent) ++n;
  return n;
}

}  // namespace

HWND create(HWND main_window) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!instance) return nullptr;
  // Always-tip: the launcher is often shown without taking the foreground.
  const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, main_window,
                                   nullptr, instance, nullptr);
  if (!tip) return nullptr;
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, MAX_TIP_WIDTH);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, INITIAL_DELAY_MS);
  return tip;
}

UINT_PTR tool_id(std::uint16_t row, std::uint16_t col, std::uint16_t cols) {
  return std::uint32_t{row} * cols + col;
}

std::optional<layout::Cell> cell_of_tool(UINT_PTR id, std::uint16_t cols) {
  const std::uint32_t c = cols == 0 ? 1 : cols;
  if (id > UINT32_MAX) return std::nullopt;
  const std::uint32_t row = static_cast<std::uint32_t>(id) / c;
  if (row > UINT16_MAX) return std::nullopt;
  return layout::Cell{static_cast<std::uint16_t>(row),
                      static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) % c)};
}

void remove_all(window::WindowState& state) {
  if (!state.tooltip_hwnd) return;
  for (const window::TooltipTool& tool : state.tooltip_tools) {
    TTTOOLINFOW info = tool_info(state.hwnd, tool.id);
    SendMessageW(state.tooltip_hwnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  state.tooltip_tools.clear();
}

namespace {

std::vector<window::TooltipTool> tools_of_grid(const window::WindowState& state) {
  const layout::Layout metrics = window::layout_metrics(state);
  const layout::Size client = window::client_size(state);
  const std::uint16_t rows = cells_within(metrics.rows, client.height, [&](std::uint16_t row) {
    return layout::cell_rect(metrics, row, 0).top;
  });
  const std::uint16_t cols = cells_within(metrics.cols, client.width, [&](std::uint16_t col) {
    return layout::cell_rect(metrics, 0, col).left;
  });
  std::vector<window::TooltipTool> tools;
  tools.reserve(std::size_t{rows} * cols);
  for (std::uint16_t row = 0; row < rows; ++row)
    for (std::uint16_t col = 0; col < cols; ++col)
      tools.push_back({tool_id(row, col, metrics.cols), layout::cell_rect(metrics, row, col)});
  return tools;
}

}  // namespace

void rebuild(window::WindowState& state) {
  if (!state.tooltip_hwnd) return;
  std::vector<window::TooltipTool> tools = tools_of_grid(state);
  // Tools ask for their text when it shows, so the same grid keeps its
  // tools: telling the control of each cell again costs a show tens of
  // milliseconds.
  if (tools == state.tooltip_tools) return;
  remove_all(state);
  for (const window::TooltipTool& tool : tools) {
    TTTOOLINFOW info = tool_info(state.hwnd, tool.id);
    info.uFlags = TTF_SUBCLASS;
    info.rect = RECT{tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom};
    info.lpszText = LPSTR_TEXTCALLBACKW;
    if (SendMessageW(state.tooltip_hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)))
      state.tooltip_tools.push_back(tool);
  }
}

void follow_tab(window::WindowState& state) {
  if (window::shown_as_list(state))
    remove_all(state);
  else
    rebuild(state);
}

}  // namespace tooltip

namespace window {

void on_tooltip_text(WindowState& state, NMTTDISPINFOW& info) {
  std::string tip;
  if (!shown_as_list(state))
    if (const auto cell = tooltip::cell_of_tool(info.hdr.idFrom, state.config.library.cols))
      if (const auto tile = clone_tile_at(state, cell->row, cell->col)) tip = tile->tip;
  state.tooltip_text = win::to_utf16(text::take_utf16_units(tip, tooltip::MAX_TIP_UNITS));
  info.lpszText = state.tooltip_text.data();
}

}  // namespace window
