// How long the paints of a full launcher window take: three tabs of 10 × 8
// tiles, each with a two-line outlined name and its icon already decoded,
// drawn through the renderer into a window of its own, as WM_PAINT would.
// Each kind of paint starts from a renderer that has shown every tab once,
// and is read against the floor, a paint of one rounded rectangle and one
// line of text into the same window, measured in the same run.
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/render/render.h"
#include "bench/e2e/figures.h"
#include "bench/e2e/floor.h"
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

// Every cell of every tab holds a named tile whose icon has arrived; a few
// tiles carry their own style, as a real library does.
Library full_library(const layout::Layout& layout) {
  Library library;
  library.tabs[0].name = "アプリ";
  library.tabs[1].name = "Documents";
  library.tabs[2].name = "ツール";
  library.settings.tile_look.text_band = 60;
  std::uint32_t seed = 0;
  for (model::Tab& tab : library.tabs)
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
      tab.items.push_back(std::move(item));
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

// One kind of paint, as the window would ask for it: what changes before
// each paint, and the rectangles it would invalidate (none: all).
struct Scenario {
  const char* what;
  std::function<void(render::Renderer&, render::PaintInput&, Library&, int)> change;
  std::function<std::vector<layout::Rect>(const render::PaintInput&, int)> changed;
};

// A tab's tiles, named after the round so that nothing of an earlier round
// can be reused.
void rename_tab(model::Tab& tab, int round) {
  for (model::Item& item : tab.items)
    item.name = "Tab " + std::to_string(round) + " " + std::to_string(item.row * COLS + item.col) +
                "\nnotes";
}

template <class Paint>
std::optional<std::vector<double>> times_of(HWND hwnd, Paint paint) {
  std::vector<double> ms;
  ms.reserve(MAX_REPAINTS);
  const auto deadline = Clock::now() + TIME_BUDGET;
  for (int i = 0; ms.size() < MAX_REPAINTS; ++i) {
    if (ms.size() >= MIN_REPAINTS && Clock::now() > deadline) break;
    pump();
    InvalidateRect(hwnd, nullptr, FALSE);
    const auto took = paint(i);
    if (!took) return std::nullopt;
    if (i >= WARM_UP) ms.push_back(*took);
  }
  return ms;
}

std::optional<std::vector<double>> scenario_times(HWND hwnd, render::Renderer& renderer,
                                                  render::PaintInput& in, Library& library,
                                                  const Scenario& s) {
  return times_of(hwnd, [&](int i) -> std::optional<double> {
    s.change(renderer, in, library, i);
    const std::vector<layout::Rect> changed = s.changed ? s.changed(in, i) : std::vector<layout::Rect>{};
    const auto start = Clock::now();
    const HRESULT hr = render::paint(renderer, in, changed);
    const auto end = Clock::now();
    if (FAILED(hr)) {
      std::printf("%s: paint failed: 0x%08lX\n", s.what, static_cast<unsigned long>(hr));
      return std::nullopt;
    }
    return figures::elapsed_ms(start, end);
  });
}

void report(const char* what, const std::vector<double>& ms, double floor_ms) {
  const double median = figures::median(ms);
  std::printf("%-52s median %8.2f ms   (p90 %.2f, min %.2f, max %.2f, n %zu)  %6.1fx floor\n",
              what, median, figures::percentile(ms, 0.9), *std::min_element(ms.begin(), ms.end()),
              *std::max_element(ms.begin(), ms.end()), ms.size(), median / floor_ms);
}

std::vector<Scenario> scenarios() {
  const auto nothing = [](render::Renderer&, render::PaintInput&, Library&, int) {};
  return {
      {"repaint, nothing changed (the kept frame)", nothing, {}},
      {"hover: top bar and the two cells", 
       [](render::Renderer&, render::PaintInput& in, Library&, int i) {
         in.hot_cell = cell_number(i);
       },
       [](const render::PaintInput& in, int i) {
         const layout::Cell from = cell_number(i + COLS * ROWS - 1);
         return std::vector<layout::Rect>{
             layout::frame_rects(in.layout)[0], layout::cell_rect(in.layout, from.row, from.col),
             layout::cell_rect(in.layout, in.hot_cell->row, in.hot_cell->col)};
       }},
      {"repaint after one tile changed (renamed)",
       [](render::Renderer&, render::PaintInput&, Library& library, int i) {
         library.tabs[0].items[12].name = "Renamed " + std::to_string(i);
       },
       {}},
      {"wheel turn to a tab seen before",
       [](render::Renderer&, render::PaintInput& in, Library& library, int i) {
         in.current_tab = static_cast<std::size_t>(i % 2);
         in.list_order = edit::occupied_cells(library.tabs[in.current_tab]);
       },
       {}},
      {"wheel turn to a tab never shown",
       [](render::Renderer&, render::PaintInput& in, Library& library, int i) {
         in.current_tab = 1 + static_cast<std::size_t>(i % 2);
         rename_tab(library.tabs[in.current_tab], i);
         in.list_order = edit::occupied_cells(library.tabs[in.current_tab]);
       },
       {}},
      {"theme change",
       [](render::Renderer&, render::PaintInput& in, Library&, int i) {
         in.palette = render::palette_for(i % 2 ? model::Theme::night : model::Theme::light);
       },
       {}},
      {"first show: nothing kept, the target made anew",
       [](render::Renderer& renderer, render::PaintInput&, Library&, int) {
         render::discard_target(renderer);
       },
       {}},
  };
}

}  // namespace

int main() {
  const std::uint32_t dpi = 96;
  model::Settings defaults;
  const layout::Layout layout = layout::build(defaults, COLS, ROWS, dpi);
  Library library = full_library(layout);
  const HWND hwnd = make_window(layout::window_size(layout));
  if (!hwnd) {
    std::printf("no window\n");
    return 1;
  }
  std::optional<double> floor_ms;
  {
    figures::FloorPainter floor(hwnd);
    const auto ms = times_of(hwnd, [&](int) -> std::optional<double> {
      const auto start = Clock::now();
      if (FAILED(floor.paint(figures::FloorWindow::FLOOR_COLOUR))) return std::nullopt;
      return figures::elapsed_ms(start, Clock::now());
    });
    if (!ms) {
      std::printf("the floor did not paint\n");
      return 1;
    }
    floor_ms = figures::median(*ms);
    report("floor: one rounded rectangle and one line of text", *ms, *floor_ms);
  }
  for (const Scenario& s : scenarios()) {
    auto renderer = render::create(hwnd);
    if (!renderer) {
      std::printf("no renderer: 0x%08lX\n", static_cast<unsigned long>(renderer.error()));
      return 1;
    }
    render::PaintInput in = paint_input(library, layout);
    // The window as it was shown last: every tab drawn once.
    for (std::size_t tab = 0; tab < library.tabs.size(); ++tab) {
      in.current_tab = tab;
      in.list_order = edit::occupied_cells(library.tabs[tab]);
      render::paint(**renderer, in);
    }
    in.current_tab = 0;
    in.list_order = edit::occupied_cells(library.tabs[0]);
    render::paint(**renderer, in);
    const auto ms = scenario_times(hwnd, **renderer, in, library, s);
    if (!ms) return 1;
    report(s.what, *ms, *floor_ms);
    library = full_library(layout);
  }
  DestroyWindow(hwnd);
  return 0;
}
