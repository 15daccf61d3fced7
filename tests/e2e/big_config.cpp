/*
 * Builds whole configurations in memory for tests, by rule or from a fixed table, each starting
 * from first_run_config and replacing its grid and tabs. The large ones are computed from a tab
 * count, a tile count and a flavour word, with every tile derived from its index, so equal
 * arguments give equal tiles. The small one lays out a hand-written table of tiles of many kinds
 * under a chosen theme.
 */
#include "tests/e2e/big_config.h"

#include <string>

namespace e2e {
namespace {

constexpr std::uint16_t GRID_COLS = 30;

// The position fills rows from left to right: index 299 lands in row 9, column 29. The remainders
// by 3, 4, 5 and 7 vary kind, background, text size and keep_open independently, so optional style
// fields are set on some tiles and left alone on others.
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
  // The sum may carry into the next channel, as 0x102030 + 208 = 0x102100, which is still a valid
  // colour.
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
  // Rounds up so that the last, partly filled row counts: 300 tiles need 10 rows, 31 need 2.
  config.library.rows = static_cast<std::uint16_t>((tiles_per_tab + GRID_COLS - 1) / GRID_COLS);
  config.library.tabs.clear();
  for (std::uint32_t t = 0; t < tabs; ++t) {
    model::Tab tab;
    tab.name = std::string(flavour) + " " + std::to_string(t + 1);
    for (std::uint32_t i = 0; i < tiles_per_tab; ++i) tab.items.push_back(tile(i, flavour));
    config.library.tabs.push_back(std::move(tab));
  }
  // A middle tab, 10 of 20 for instance; the index is in range for any count but zero.
  config.library.last_tab = tabs / 2;
  return config;
}

// The two differ in tab count, tiles per tab and flavour, 6000 tiles against 5760, so one can be
// told from the other by any of these. Every value of which other than 0 gives the second.
model::Config save_killer_config(int which) {
  return which == 0 ? big_config(20, 300, "alpha") : big_config(24, 240, "beta");
}

}  // namespace e2e

namespace e2e {

model::Config showcase_config(model::Theme theme) {
  struct Entry {
    model::ItemKind kind;
    const char* name;
    const char* target;
    std::uint16_t row, col;
    const char* icon_file;
    std::int32_t icon_index;
  };
  // Rows and columns are written by hand and must stay unique and inside the 5 by 3 grid set
  // below. Column 4 is left empty in each row.
  static constexpr Entry ENTRIES[] = {
      {model::ItemKind::app, "メモ帳", "C:\\windows\\notepad.exe", 0, 0, "C:\\windows\\notepad.exe", 0},
      {model::ItemKind::app, "電卓", "C:\\windows\\system32\\calc.exe", 0, 1, "C:\\windows\\system32\\calc.exe", 0},
      {model::ItemKind::app, "ワード", "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", 0, 2, "C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe", 0},
      {model::ItemKind::app, "レジストリ", "C:\\windows\\regedit.exe", 0, 3, "C:\\windows\\regedit.exe", 0},
      {model::ItemKind::folder, "Windows", "C:\\windows", 1, 0, "C:\\windows\\system32\\shell32.dll", 5},
      {model::ItemKind::folder, "文書", "C:\\users\\Public\\Documents", 1, 1, "C:\\windows\\system32\\shell32.dll", 6},
      {model::ItemKind::url, "ニュース", "https://example.com/", 1, 2, "C:\\windows\\system32\\shell32.dll", 15},
      {model::ItemKind::special_folder, "設定", "control_panel", 1, 3, "C:\\windows\\system32\\shell32.dll", 36},
      {model::ItemKind::keys, "コピー", "Ctrl+C", 2, 0, "C:\\windows\\system32\\shell32.dll", 26},
      {model::ItemKind::text, "あいさつ", "いつもお世話になっております。", 2, 1, "C:\\windows\\system32\\shell32.dll", 2},
      {model::ItemKind::system, "ロック", "lock", 2, 2, "C:\\windows\\system32\\shell32.dll", 48},
      {model::ItemKind::system, "電源", "shutdown", 2, 3, "C:\\windows\\system32\\shell32.dll", 45},
  };
  model::Config config = model::first_run_config();
  config.settings.theme = theme;
  config.library.cols = 5;
  config.library.rows = 3;
  model::Tab work;
  work.name = "よく使う";
  for (const Entry& e : ENTRIES) {
    model::Item item;
    item.kind = e.kind;
    item.name = e.name;
    item.target = e.target;
    item.row = e.row;
    item.col = e.col;
    item.icon = model::IconRef{e.icon_file, e.icon_index};
    work.items.push_back(std::move(item));
  }
  model::Tab games;
  games.name = "ゲーム";
  model::Tab tools;
  tools.name = "ツール";
  config.library.tabs = {std::move(work), std::move(games), std::move(tools)};
  // Index 0 is the one tab with tiles; the other two have only a name.
  config.library.last_tab = 0;
  return config;
}

}  // namespace e2e
