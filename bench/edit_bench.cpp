// The free-cell search on full tabs of 255 by 255 (65025 tiles, each looked at
// once per call), and on the largest grid a file can name with few tiles, where
// listing the cells would take billions of steps.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/edit.h"

namespace {

constexpr std::uint16_t kSide = 255;

// Tiles in placement order, every cell taken but the last `free_at_end`.
model::Tab tab_filled(int free_at_end) {
  model::Tab tab;
  const int tiles = kSide * kSide - free_at_end;
  tab.items.reserve(static_cast<std::size_t>(tiles));
  for (int i = 0; i < tiles; ++i) {
    model::Item item;
    item.row = static_cast<std::uint16_t>(i / kSide);
    item.col = static_cast<std::uint16_t>(i % kSide);
    item.name = "tile";
    tab.items.push_back(item);
  }
  return tab;
}

void run_next_free_cell(benchmark::State& state, const model::Tab& tab, edit::Cell anchor) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(edit::next_free_cell(tab, kSide, kSide, anchor.row, anchor.col));
  }
  state.counters["tiles"] = static_cast<double>(tab.items.size());
}

void edit_next_free_cell_full_255x255(benchmark::State& state) {
  const model::Tab tab = tab_filled(0);
  run_next_free_cell(state, tab, {127, 127});
}
BENCHMARK(edit_next_free_cell_full_255x255);

void edit_next_free_cell_last_free_255x255(benchmark::State& state) {
  const model::Tab tab = tab_filled(1);
  run_next_free_cell(state, tab, {0, 0});
}
BENCHMARK(edit_next_free_cell_last_free_255x255);

// The anchor is the cell just after the free one, so the search wraps round.
void edit_next_free_cell_last_free_wrapping_255x255(benchmark::State& state) {
  model::Tab tab = tab_filled(1);
  tab.items.erase(tab.items.begin());
  run_next_free_cell(state, tab, {0, 0});
}
BENCHMARK(edit_next_free_cell_last_free_wrapping_255x255);

void edit_first_free_cell_full_255x255(benchmark::State& state) {
  const model::Tab tab = tab_filled(0);
  for (auto _ : state) benchmark::DoNotOptimize(edit::first_free_cell(tab, kSide, kSide));
}
BENCHMARK(edit_first_free_cell_full_255x255);

void edit_next_free_cell_sparse_65535x65535(benchmark::State& state) {
  constexpr std::uint16_t kMax = 65535;
  model::Tab tab;
  for (std::uint16_t col = 0; col < 16; ++col) {
    model::Item item;
    item.col = col;
    tab.items.push_back(item);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(edit::next_free_cell(tab, kMax, kMax, kMax - 1, kMax - 1));
  }
}
BENCHMARK(edit_next_free_cell_sparse_65535x65535);

}  // namespace
