// The geometry is asked for on every mouse message and every paint, so a
// layout and a hit test must cost next to nothing: a layout is built and
// then every cell of a 20 × 20 grid is hit once. The counter per_hit is
// the time of one hit test, the build shared out among the 400.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/layout.h"
#include "core/model.h"

namespace {

constexpr std::uint16_t SIDE = 20;
constexpr std::uint32_t DPI = 144;

// A point inside each cell, off its centre so that no two share a column
// of pixels with a cell edge.
std::vector<layout::Point> cell_points(const layout::Layout& l) {
  std::vector<layout::Point> points;
  for (std::uint16_t r = 0; r < l.rows; ++r) {
    for (std::uint16_t c = 0; c < l.cols; ++c) {
      const layout::Rect cell = layout::cell_rect(l, r, c);
      points.push_back({cell.left + (r + c) % l.cell, cell.top + (r * 7 + c) % l.cell});
    }
  }
  return points;
}

void report_per_hit(benchmark::State& state, std::size_t hits_per_iteration) {
  const auto hits = static_cast<std::int64_t>(hits_per_iteration) * state.iterations();
  state.SetItemsProcessed(hits);
  // Seconds per hit test, which the report shows with its SI prefix (ns).
  state.counters["per_hit"] = benchmark::Counter(
      static_cast<double>(hits), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void layout_build(benchmark::State& state) {
  const model::Settings settings = model::default_settings();
  for (auto _ : state) {
    benchmark::DoNotOptimize(layout::build(settings, SIDE, SIDE, DPI));
  }
}
BENCHMARK(layout_build);

void layout_hit_test_20x20(benchmark::State& state) {
  const model::Settings settings = model::default_settings();
  const std::vector<layout::Point> points = cell_points(layout::build(settings, SIDE, SIDE, DPI));
  for (auto _ : state) {
    const layout::Layout l = layout::build(settings, SIDE, SIDE, DPI);
    for (const layout::Point& p : points) {
      benchmark::DoNotOptimize(layout::hit_test(l, p.x, p.y, 12));
    }
  }
  report_per_hit(state, points.size());
}
BENCHMARK(layout_hit_test_20x20);

// The same points over the largest grid: the cost must not grow with it.
void layout_hit_test_65535x65535(benchmark::State& state) {
  const model::Settings settings = model::default_settings();
  const std::vector<layout::Point> points = cell_points(layout::build(settings, SIDE, SIDE, DPI));
  for (auto _ : state) {
    const layout::Layout l = layout::build(settings, 65535, 65535, DPI);
    for (const layout::Point& p : points) {
      benchmark::DoNotOptimize(layout::hit_test(l, p.x, p.y, 12));
    }
  }
  report_per_hit(state, points.size());
}
BENCHMARK(layout_hit_test_65535x65535);

// A tab shown as a list of 400 entries, each line hit once.
void layout_list_hit_test_20x20(benchmark::State& state) {
  const model::Settings settings = model::default_settings();
  const layout::Layout base = layout::build(settings, SIDE, SIDE, DPI);
  constexpr std::uint64_t ENTRIES = std::uint64_t{SIDE} * SIDE;
  std::vector<layout::Point> points;
  for (std::uint64_t i = 0; i < ENTRIES; ++i) {
    const layout::Rect entry = layout::list_entry_rect(base, i, ENTRIES);
    points.push_back({entry.left + 1, entry.top + 1});
  }
  for (auto _ : state) {
    const layout::Layout l = layout::build(settings, SIDE, SIDE, DPI);
    for (const layout::Point& p : points) {
      benchmark::DoNotOptimize(layout::list_hit_test(l, p.x, p.y, ENTRIES));
    }
  }
  report_per_hit(state, points.size());
}
BENCHMARK(layout_list_hit_test_20x20);

}  // namespace
