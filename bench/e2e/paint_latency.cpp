// How quickly the launcher's pages reach the screen, measured from outside
// and read against the floor, a window of the benchmark's own that shows and
// draws one rounded rectangle and one line of text, measured in the same run:
// the toggle to painted with 80 named tiles, a wheel turn to a tab never
// shown and to one seen before, the first wheel turns to the tabs next to
// the current one after a start that has settled; and whether a big library
// (50 tabs of 600 tiles) answers a sent message within 100 ms while its
// icons arrive.
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh) and uses
// the data folder of the tests, which it leaves empty.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/e2e/figures.h"
#include "bench/e2e/floor.h"
#include "core/layout.h"
#include "core/model.h"
#include "tests/e2e/big_config.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Millis;
using figures::Clock;
using figures::elapsed_ms;
using figures::spin_until;
using namespace std::chrono_literals;

constexpr int COLS = 10;
constexpr int ROWS = 8;
constexpr std::size_t TABS = 12;
constexpr int TOGGLES = 30;
constexpr int SWITCHES = 30;
constexpr auto BIG_WATCH = 8s;
constexpr std::size_t NEIGHBOURS = 5;
constexpr auto SETTLE = 10s;
constexpr auto TURN_PAUSE = 200ms;
constexpr double ANSWER_LIMIT_MS = 100;

bool close_to(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 12)
      return false;
  return true;
}

bool pixel_is(POINT p, std::uint32_t colour) {
  const auto pixel = e2e::screen_pixel(p.x, p.y);
  return pixel && close_to(*pixel, colour);
}

// Distinct, saturated and far from the chrome's colours.
std::uint32_t tab_colour(std::size_t t) {
  const auto i = static_cast<std::uint32_t>(t);
  return (40 + i * 67 % 200) << 16 | (40 + i * 113 % 200) << 8 | (255 - i * 41 % 200);
}

// Every tab full of named tiles of the tab's colour, without icons, so that
// a page shows when its last cell has the tab's colour.
model::Config named_config() {
  model::Config config = model::first_run_config();
  config.library.cols = COLS;
  config.library.rows = ROWS;
  config.settings.tile_look.show_icon = false;
  config.library.tabs.clear();
  for (std::size_t t = 0; t < TABS; ++t) {
    model::Tab tab;
    tab.name = "タブ " + std::to_string(t + 1);
    for (int i = 0; i < COLS * ROWS; ++i) {
      model::Item item;
      item.kind = model::ItemKind::text;
      item.target = "text " + std::to_string(t) + "/" + std::to_string(i);
      item.name = (i % 2 ? "メモ帳 " : "Program ") + std::to_string(t * 100 + i);
      item.row = static_cast<std::uint16_t>(i / COLS);
      item.col = static_cast<std::uint16_t>(i % COLS);
      item.style.bg = tab_colour(t);
      tab.items.push_back(std::move(item));
    }
    config.library.tabs.push_back(std::move(tab));
  }
  config.library.last_tab = 0;
  return config;
}

// A point of the last cell drawn, clear of its name.
POINT last_cell_point(const model::Config& config, const RECT& window) {
  const layout::Layout l =
      layout::build(config.settings, config.library.cols, config.library.rows, GetDpiForSystem());
  const layout::Rect tile = layout::tile_rect(l, ROWS - 1, COLS - 1);
  return {window.left + tile.left + 6, window.top + tile.top + (tile.bottom - tile.top) / 3};
}

struct Toggled {
  std::vector<double> painted_ms;
};

// Shows and hides the window `count` times: milliseconds from posting the
// toggle to `probe` showing `colour`; after each hide the desktop is back.
template <class Post>
std::optional<std::vector<double>> toggle_times(HWND window, Post post, POINT probe,
                                                std::uint32_t colour) {
  const auto desktop = e2e::screen_pixel(probe.x, probe.y);
  if (!desktop || close_to(*desktop, colour)) {
    std::printf("the desktop under the probe already has the colour\n");
    return std::nullopt;
  }
  std::vector<double> ms;
  for (int i = 0; i < TOGGLES; ++i) {
    const auto posted = Clock::now();
    post();
    const auto painted = spin_until([&] { return pixel_is(probe, colour); });
    if (!painted) {
      std::printf("toggle %d: not painted\n", i);
      return std::nullopt;
    }
    ms.push_back(elapsed_ms(posted, *painted));
    post();
    if (!spin_until([&] { return !e2e::is_visible(window); }) ||
        !spin_until([&] { return e2e::screen_pixel(probe.x, probe.y) == desktop; })) {
      std::printf("toggle %d: the window did not hide\n", i);
      return std::nullopt;
    }
  }
  return ms;
}

void print_ratio(const char* what, const std::vector<double>& ms, double floor_ms) {
  figures::print_figure(what, ms);
  std::printf("%-52s %8.1f x the floor\n", "", figures::median(ms) / floor_ms);
}

std::optional<double> floor_figure() {
  const RECT area = e2e::work_area();
  const int x = (area.left + area.right) / 2 - 200;
  const int y = (area.top + area.bottom) / 2 - 150;
  figures::FloorWindow floor(x, y, 400, 300);
  if (!floor.hwnd()) return std::nullopt;
  const POINT probe{x + 200, y + 150};
  // A first show makes the target, as the launcher's first show does.
  PostMessageW(floor.hwnd(), figures::FloorWindow::WM_TOGGLE, 0, 0);
  if (!spin_until([&] { return pixel_is(probe, figures::FloorWindow::FLOOR_COLOUR); }))
    return std::nullopt;
  PostMessageW(floor.hwnd(), figures::FloorWindow::WM_TOGGLE, 0, 0);
  if (!spin_until([&] { return !e2e::is_visible(floor.hwnd()); })) return std::nullopt;
  e2e::pump_for(200ms);
  const auto ms = toggle_times(
      floor.hwnd(), [&] { PostMessageW(floor.hwnd(), figures::FloorWindow::WM_TOGGLE, 0, 0); },
      probe, figures::FloorWindow::FLOOR_COLOUR);
  if (!ms) return std::nullopt;
  figures::print_figure("floor: toggle -> rounded rectangle and text painted", *ms);
  return figures::median(*ms);
}

bool wheel(HWND window, bool down) {
  return PostMessageW(window, WM_MOUSEWHEEL,
                      MAKEWPARAM(0, static_cast<WORD>(down ? -WHEEL_DELTA : WHEEL_DELTA)), 0);
}

POINT centre() {
  const RECT area = e2e::work_area();
  return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// A wheel turn to tab `to`: milliseconds until its last cell shows at the
// probe, or none when it does not.
std::optional<double> turn_ms(HWND window, POINT probe, bool down, std::size_t to) {
  const auto posted = Clock::now();
  wheel(window, down);
  const auto painted = spin_until([&] { return pixel_is(probe, tab_colour(to)); }, 20s);
  if (!painted) {
    std::printf("tab %zu did not show\n", to);
    return std::nullopt;
  }
  return elapsed_ms(posted, *painted);
}

// Starts the program on the configuration in a fresh data folder once no
// other instance runs: its main window, or none.
HWND start_on(const model::Config& config, std::optional<e2e::Process>& program) {
  e2e::fresh_data_dir();
  e2e::write_file(e2e::data_dir() / L"config.json", model::config_to_json(config));
  if (!e2e::wait_until(figures::instance_gone)) return nullptr;
  program = e2e::Process::start(e2e::program_path());
  const HWND window = program ? e2e::wait_main_window(program->id()) : nullptr;
  if (!window) std::printf("Vorlapan.exe did not start\n");
  return window;
}

// Shows the window at the centre and waits for the first tab's page: the
// point of its last cell, or none when it did not show or paint.
std::optional<POINT> show_painted(HWND window, const model::Config& config) {
  const auto [x, y] = centre();
  if (!e2e::post_toggle_at(window, x, y) || !e2e::wait_visible(window, true)) return std::nullopt;
  const auto info = e2e::window_info(window);
  if (!info) return std::nullopt;
  const POINT probe = last_cell_point(config, info->rect);
  if (!spin_until([&] { return pixel_is(probe, tab_colour(0)); }, 20s)) {
    std::printf("the show did not paint\n");
    return std::nullopt;
  }
  return probe;
}

// Shows the window, then times `TOGGLES` summons after a hide; the window is
// left shown. The point of the page's last cell, or none.
std::optional<POINT> time_summons(HWND window, const model::Config& config, const char* what,
                                  double floor_ms) {
  const auto [x, y] = centre();
  const auto probe = show_painted(window, config);
  if (!probe) return std::nullopt;
  e2e::post_toggle_at(window, x, y);
  if (!e2e::wait_visible(window, false)) return std::nullopt;
  e2e::pump_for(200ms);
  const auto toggles = toggle_times(
      window, [&] { e2e::post_toggle_at(window, x, y); }, *probe, tab_colour(0));
  if (!toggles) return std::nullopt;
  print_ratio(what, *toggles, floor_ms);
  if (!e2e::post_toggle_at(window, x, y) ||
      !spin_until([&] { return pixel_is(*probe, tab_colour(0)); }))
    return std::nullopt;
  return probe;
}

int named_tiles(double floor_ms) {
  const model::Config config = named_config();
  std::optional<e2e::Process> program;
  const HWND window = start_on(config, program);
  if (!window) return 1;
  e2e::OwnWindow other;
  other.activate();
  e2e::move_cursor(5, 5);
  const auto [x, y] = centre();
  // The first show draws the page; the figures are those of the summons after.
  const auto painted_at =
      time_summons(window, config, "toggle -> painted, 80 named tiles", floor_ms);
  if (!painted_at) return 1;
  const POINT probe = *painted_at;
  std::vector<double> never_shown;
  for (std::size_t t = 1; t < TABS; ++t) {
    const auto ms = turn_ms(window, probe, true, t);
    if (!ms) return 1;
    never_shown.push_back(*ms);
  }
  print_ratio("wheel turn -> a tab never shown painted", never_shown, floor_ms);
  std::vector<double> seen;
  for (int i = 0; i < SWITCHES; ++i) {
    const bool down = i % 2 == 1;
    const auto ms = turn_ms(window, probe, down, down ? TABS - 1 : TABS - 2);
    if (!ms) return 1;
    seen.push_back(*ms);
  }
  print_ratio("wheel turn -> a tab seen before painted", seen, floor_ms);
  e2e::post_toggle_at(window, x, y);
  e2e::wait_visible(window, false);
  return 0;
}

// The first turn to each of the tabs next to the first one, after a start
// that has settled, as after a start at sign-in: those pages were drawn
// ahead while the program was idle.
int turns_after_a_settled_start(double floor_ms) {
  const model::Config config = named_config();
  std::optional<e2e::Process> program;
  const HWND window = start_on(config, program);
  if (!window) return 1;
  // Wine does not tell one process the CPU time of another, so the start is
  // given a time to settle in, long enough for a loaded machine.
  if (!e2e::sync_with(window, 30s)) return 1;
  e2e::pump_for(SETTLE);
  e2e::OwnWindow other;
  other.activate();
  e2e::move_cursor(5, 5);
  const auto [x, y] = centre();
  // Summons once settled: as fast as before the pages were drawn ahead.
  const auto painted_at =
      time_summons(window, config, "settled start: toggle -> painted", floor_ms);
  if (!painted_at) return 1;
  const POINT probe = *painted_at;
  // Each turn by itself, as a user's hand turns the wheel: what the show
  // or the turn before left to do is not counted.
  std::vector<double> first_turns;
  for (std::size_t t = 1; t <= NEIGHBOURS; ++t) {
    e2e::pump_for(TURN_PAUSE);
    const auto ms = turn_ms(window, probe, true, t);
    if (!ms) return 1;
    first_turns.push_back(*ms);
  }
  print_ratio("settled start: first wheel turn -> a next tab", first_turns, floor_ms);
  std::printf("%-52s %8.1f x the floor\n", "  the slowest of them",
              *std::max_element(first_turns.begin(), first_turns.end()) / floor_ms);
  e2e::post_toggle_at(window, x, y);
  e2e::wait_visible(window, false);
  return 0;
}

// From the toggle on, the window is sent a message without pause; each
// round trip is how long it would keep a user waiting then.
int big_library() {
  e2e::fresh_data_dir();
  e2e::write_file(e2e::data_dir() / L"config.json",
                  model::config_to_json(e2e::big_config(50, 600, "bench")));
  if (!e2e::wait_until(figures::instance_gone)) return 1;
  auto program = e2e::Process::start(e2e::program_path());
  const HWND window = program ? e2e::wait_main_window(program->id(), 30s) : nullptr;
  if (!window) {
    std::printf("Vorlapan.exe did not start with the big library\n");
    return 1;
  }
  const RECT area = e2e::work_area();
  // Summoned once the start has settled, as after a start at sign-in.
  if (!e2e::sync_with(window, 30s)) return 1;
  e2e::pump_for(1s);
  const auto posted = Clock::now();
  e2e::post_toggle_at(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  const auto visible = spin_until([&] { return e2e::is_visible(window); }, 30s);
  if (!visible) {
    std::printf("the big library did not show\n");
    return 1;
  }
  std::printf("%-52s median %8.2f ms\n", "50 x 600 tiles: toggle -> visible", elapsed_ms(posted, *visible));
  std::vector<double> answers;
  double worst = 0;
  double worst_at = 0;
  const auto until = Clock::now() + BIG_WATCH;
  while (Clock::now() < until) {
    DWORD_PTR result = 0;
    const auto sent = Clock::now();
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) {
      std::printf("the window did not answer within 10 s\n");
      return 1;
    }
    answers.push_back(elapsed_ms(sent, Clock::now()));
    if (answers.back() > worst) {
      worst = answers.back();
      worst_at = elapsed_ms(*visible, sent);
    }
  }
  figures::print_figure("50 x 600 tiles, shown: a sent message answered", answers);
  std::printf("%-52s %8.2f ms   (%.0f ms after it showed; p99 %.2f; %zu of %zu past %.0f ms)\n",
              "  the longest wait", worst, worst_at, figures::percentile(answers, 0.99),
              static_cast<std::size_t>(std::count_if(answers.begin(), answers.end(),
                                                     [](double ms) { return ms > ANSWER_LIMIT_MS; })),
              answers.size(), ANSWER_LIMIT_MS);
  e2e::post_toggle_at(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  return 0;
}

int run() {
  if (!e2e::wait_until(figures::instance_gone)) {
    std::printf("another Vorlapan instance is running\n");
    return 1;
  }
  e2e::move_cursor(5, 5);
  const auto floor_ms = floor_figure();
  if (!floor_ms) {
    std::printf("the floor window did not show and paint\n");
    return 1;
  }
  if (const int status = named_tiles(*floor_ms); status != 0) return status;
  if (const int status = turns_after_a_settled_start(*floor_ms); status != 0) return status;
  return big_library();
}

}  // namespace

int main() { return figures::run_and_clean_up(run); }
