#include "tests/e2e/big_config.h"

#include <string>

namespace e2e {
namespace {

constexpr std::uint16_t GRID_COLS = 30;

model::Item tile(std::uint32_t index, std::string_view flavour) {
  const std::string n = std::to_string(index);
  const std::string f(flavour);
  model::Item item;
  item.row = static_cast<std::uint16_t>(index / GRID_COLS);
  item.col = static_cast<std::uint16_t>(index % GRID_COLS);
  item.name = f + " のタイル " + n;
  item.kind = index % 3 == 0 ? model::ItemKind::app : model::ItemKind::file;
  item.target = "C:\\Program Files\\" + f + "\\tool" + n + "\\program " + n + ".exe";
  item.params = "--profile " + f + " --index " + n;
  item.dir = "C:\\Users\\root\\Documents\\" + f;
  item.tip = "tooltip of " + f + " tile " + n;
  if (index % 4 == 0) item.style.bg = 0x102030 + index;
  if (index % 5 == 0) item.style.size_pt = 11.5f;
  item.keep_open = index % 7 == 0;
  return item;
}

}  // namespace

model::Config big_config(std::uint32_t tabs, std::uint32_t tiles_per_tab,
                         std::string_view flavour) {
  model::Config config = model::first_run_config();
  config.library.cols = GRID_COLS;
  config.library.rows = static_cast<std::uint16_t>((tiles_per_tab + GRID_COLS - 1) / GRID_COLS);
  config.library.tabs.clear();
  for (std::uint32_t t = 0; t < tabs; ++t) {
    model::Tab tab;
    tab.name = std::string(flavour) + " " + std::to_string(t + 1);
    for (std::uint32_t i = 0; i < tiles_per_tab; ++i) tab.items.push_back(tile(i, flavour));
    config.library.tabs.push_back(std::move(tab));
  }
  config.library.last_tab = tabs / 2;
  return config;
}

model::Config save_killer_config(int which) {
  return which == 0 ? big_config(20, 300, "alpha") : big_config(24, 240, "beta");
}

}  // namespace e2e
