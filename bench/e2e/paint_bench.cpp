// How long one paint of a full launcher window takes: 10 × 8 tiles, each with
// a two-line name and its icon already decoded, drawn through the renderer
// into a window of its own, as WM_PAINT would. The first paint makes the
// target, the formats and the device bitmaps; the figures are those of the
// repaints after it: a whole one (an icon arrival, a tab switch) and the
// one of hovering (the top bar and the cells the focus left and entered).
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/render/render.h"
#include "bench/e2e/figures.h"
#include "core/edit.h"
#include "core/icons.h"
#include "core/layout.h"
#include "core/model.h"
#include "core/palette.h"

namespace {

using figures::Clock;

constexpr std::uint16_t COLS = 10;
constexpr std::uint16_t ROWS = 8;
constexpr int WARM_UP = 5;
// As many repaints as fit in the time, within these bounds: a software
// Direct2D (Wine's) takes a second per paint where a GPU takes a few ms.
constexpr std::size_t MIN_REPAINTS = 20;
constexpr std::size_t MAX_REPAINTS = 300;
constexpr auto TIME_BUDGET = std::chrono::seconds(30);
constexpr double FRAME_60HZ_MS = 1000.0 / 60.0;
constexpr wchar_t WINDOW_CLASS[] = L"Vorlapan_PaintBench";

// A premultiplied icon with a soft edge, so that blending is exercised.
icons::Image icon_image(std::uint32_t side, std::uint32_t seed) {
  icons::Image image{{}, side, side};
  image.pixels.reserve(std::size_t{side} * side * 4);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const bool edge = x == 0 || y == 0 || x + 1 == side || y + 1 == side;
      const std::uint8_t a = edge ? 128 : 255;
      const auto c = [&](std::uint32_t v) {
        return static_cast<std::uint8_t>((v % 256) * a / 255);
      };
      image.pixels.insert(image.pixels.end(), {c(seed * 37 + x), c(seed * 11 + y), c(seed * 5), a});
    }
  }
  return image;
}

struct Library {
  model::Settings settings;
  std::vector<model::Tab> tabs = std::vector<model::Tab>(3);
  icons::IconPixelCache icon_pixels;
  icons::StockPixelCache stock_pixels;
};

// Every cell of the first tab holds a tile whose icon has arrived; a few
// tiles carry their own style, as a real library does.
Library full_library(const layout::Layout& layout) {
  Library library;
  library.tabs[0].name = "アプリ";
  library.tabs[1].name = "Documents";
  library.tabs[2].name = "ツール";
  library.settings.tile_look.text_band = 60;
  std::uint32_t seed = 0;
  for (std::uint16_t row = 0; row < ROWS; ++row) {
    for (std::uint16_t col = 0; col < COLS; ++col) {
      model::Item item;
      item.row = row;
      item.col = col;
      item.kind = model::ItemKind::app;
      item.name = (seed % 2 ? "メモ帳 " : "Program ") + std::to_string(seed) + "\nnotes";
      item.target = "C:\\Programs\\app" + std::to_string(seed) + ".exe";
      if (seed % 7 == 0) item.style.bg = 0x2050A0;
      if (seed % 11 == 0) item.style.icon_pct = 100;
      const std::uint32_t side = icons::tile_icon_size(layout, item.style);
      library.icon_pixels.images[icons::request_key(item, side)] = icon_image(side, seed);
      library.tabs[0].items.push_back(std::move(item));
      ++seed;
    }
  }
  return library;
}

render::PaintInput paint_input(const Library& library, const layout::Layout& layout) {
  const model::Settings& s = library.settings;
  render::PaintInput in;
  in.tile_display = render::tile_display(s);
  in.layout = layout;
  in.palette = render::palette_for(s.theme);
  in.tabs = &library.tabs;
  in.top_text = "C:\\Programs\\app12.exe";
  in.icon_pixels = &library.icon_pixels;
  in.stock_pixels = &library.stock_pixels;
  in.list_order = edit::occupied_cells(library.tabs[0]);
  in.fonts = s.fonts;
  in.background = s.background;
  in.list_icon_px = icons::list_icon_size(layout);
  return in;
}

HWND make_window(const layout::Size& size) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = WINDOW_CLASS;
  RegisterClassExW(&wc);
  const HWND hwnd =
      CreateWindowExW(WS_EX_TOOLWINDOW, WINDOW_CLASS, L"paint bench", WS_POPUP, 0, 0, size.width,
                      size.height, nullptr, nullptr, wc.hInstance, nullptr);
  if (hwnd) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  return hwnd;
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

layout::Cell cell_number(int i) {
  const auto cell = static_cast<std::uint16_t>(i % (COLS * ROWS));
  return {static_cast<std::uint16_t>(cell / COLS), static_cast<std::uint16_t>(cell % COLS)};
}

// The pointer moves over the grid, as it does while the launcher is open;
// each repaint draws all of the window, or what hovering changed.
std::optional<std::vector<double>> repaint_times(render::Renderer& renderer, render::PaintInput& in,
                                                 bool hovering) {
  std::vector<double> ms;
  ms.reserve(MAX_REPAINTS);
  const auto deadline = Clock::now() + TIME_BUDGET;
  for (int i = 0; ms.size() < MAX_REPAINTS; ++i) {
    if (ms.size() >= MIN_REPAINTS && Clock::now() > deadline) break;
    pump();
    const layout::Cell from = cell_number(i + COLS * ROWS - 1);
    in.hot_cell = cell_number(i);
    const std::vector<layout::Rect> changed{
        layout::frame_rects(in.layout)[0], layout::cell_rect(in.layout, from.row, from.col),
        layout::cell_rect(in.layout, in.hot_cell->row, in.hot_cell->col)};
    const auto start = Clock::now();
    const HRESULT hr = render::paint(
        renderer, in,
        hovering ? std::span<const layout::Rect>(changed) : std::span<const layout::Rect>());
    const auto end = Clock::now();
    if (FAILED(hr)) {
      std::printf("paint failed: 0x%08lX\n", static_cast<unsigned long>(hr));
      return std::nullopt;
    }
    if (i >= WARM_UP) ms.push_back(figures::elapsed_ms(start, end));
  }
  return ms;
}

void report(const char* what, const std::vector<double>& ms) {
  const double median = figures::median(ms);
  std::printf("%-52s median %8.2f ms   (p90 %.2f, min %.2f, max %.2f, n %zu)\n", what, median,
              figures::percentile(ms, 0.9), *std::min_element(ms.begin(), ms.end()),
              *std::max_element(ms.begin(), ms.end()), ms.size());
  std::printf("%-52s %8.0f %%\n", "share of one 60 Hz frame (median)",
              100.0 * median / FRAME_60HZ_MS);
}

}  // namespace

int main() {
  const std::uint32_t dpi = 96;
  model::Settings defaults;
  const layout::Layout layout = layout::build(defaults, COLS, ROWS, dpi);
  const Library library = full_library(layout);
  const HWND hwnd = make_window(layout::window_size(layout));
  if (!hwnd) {
    std::printf("no window\n");
    return 1;
  }
  auto renderer = render::create(hwnd);
  if (!renderer) {
    std::printf("no renderer: 0x%08lX\n", static_cast<unsigned long>(renderer.error()));
    return 1;
  }
  render::PaintInput in = paint_input(library, layout);
  for (const bool hovering : {false, true}) {
    const auto ms = repaint_times(**renderer, in, hovering);
    if (!ms) return 1;
    report(hovering ? "repaint on hover, icons cached, 96 dpi"
                    : "paint 10 x 8 tiles, icons cached, 96 dpi",
           *ms);
  }
  renderer->reset();
  DestroyWindow(hwnd);
  return 0;
}
