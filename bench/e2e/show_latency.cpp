// How quickly the launcher answers, measured from outside on the desktop it
// runs on: from posting the toggle to the window being visible and then
// painted on the screen, and from starting the process to its main window
// existing, with a small and with a large config.json.
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh) and uses
// the data folder of the tests, which it leaves empty.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/e2e/figures.h"
#include "core/model.h"
#include "core/palette.h"
#include "tests/e2e/big_config.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Millis;
using figures::Clock;
using figures::elapsed_ms;
using figures::instance_gone;
using figures::print_figure;
using figures::spin_until;
using namespace std::chrono_literals;

constexpr int TOGGLES = 50;
constexpr int STARTS = 10;

struct ShowTimes {
  std::vector<double> visible_ms;
  std::vector<double> painted_ms;
};

// The pixel in the middle of the top bar's first row of the window shown at
// (x, y): a warm-up show finds where the window appears.
std::optional<POINT> top_bar_point(HWND window, int x, int y) {
  if (!e2e::post_toggle_at(window, x, y) || !e2e::wait_visible(window, true)) return std::nullopt;
  const auto info = e2e::window_info(window);
  e2e::post_toggle_at(window, x, y);
  if (!info || !e2e::wait_visible(window, false)) return std::nullopt;
  e2e::pump_for(200ms);
  return POINT{(info->rect.left + info->rect.right) / 2, info->rect.top + 1};
}

bool near_top_bar(std::optional<std::uint32_t> pixel) {
  return e2e::near_colour(pixel, render::palette_for(model::Theme::light).frame_top);
}

// Toggles the window at the centre of the work area and back, TOGGLES times.
std::optional<ShowTimes> measure_show(HWND window) {
  const RECT area = e2e::work_area();
  const int x = (area.left + area.right) / 2;
  const int y = (area.top + area.bottom) / 2;
  const auto bar = top_bar_point(window, x, y);
  if (!bar) return std::nullopt;
  const auto desktop = e2e::screen_pixel(bar->x, bar->y);
  if (near_top_bar(desktop)) {
    std::printf("the desktop under the window already has the top bar's colour\n");
    return std::nullopt;
  }
  ShowTimes times;
  for (int i = 0; i < TOGGLES; ++i) {
    const auto posted = Clock::now();
    e2e::post_toggle_at(window, x, y);
    const auto visible = spin_until([&] { return e2e::is_visible(window); });
    const auto painted =
        spin_until([&] { return near_top_bar(e2e::screen_pixel(bar->x, bar->y)); });
    if (!visible || !painted) {
      std::printf("toggle %d: the window did not show and paint\n", i);
      return std::nullopt;
    }
    times.visible_ms.push_back(elapsed_ms(posted, *visible));
    times.painted_ms.push_back(elapsed_ms(posted, *painted));
    e2e::post_toggle_at(window, x, y);
    if (!spin_until([&] { return !e2e::is_visible(window); }) ||
        !spin_until([&] { return e2e::screen_pixel(bar->x, bar->y) == desktop; })) {
      std::printf("toggle %d: the window did not hide\n", i);
      return std::nullopt;
    }
  }
  return times;
}

// Starts the program STARTS times on the data folder the preparation
// leaves; milliseconds from CreateProcess to the main window existing.
template <class Prepare>
std::optional<std::vector<double>> measure_starts(Prepare prepare) {
  std::vector<double> times;
  for (int i = 0; i < STARTS; ++i) {
    prepare();
    if (!e2e::wait_until(instance_gone)) return std::nullopt;
    const auto started = Clock::now();
    auto program = e2e::Process::start(e2e::program_path());
    if (!program) return std::nullopt;
    const auto found =
        spin_until([&] { return e2e::find_main_window(program->id()) != nullptr; }, 30s);
    if (!found) {
      std::printf("start %d: no main window\n", i);
      return std::nullopt;
    }
    times.push_back(elapsed_ms(started, *found));
  }
  return times;
}

int run() {
  if (!e2e::wait_until(instance_gone)) {
    std::printf("another Vorlapan instance is running\n");
    return 1;
  }
  e2e::fresh_data_dir();
  {
    auto program = e2e::Process::start(e2e::program_path());
    const HWND window = program ? e2e::wait_main_window(program->id()) : nullptr;
    if (!window) {
      std::printf("Vorlapan.exe did not start\n");
      return 1;
    }
    e2e::OwnWindow other;
    other.activate();
    e2e::move_cursor(5, 5);
    const auto shown = measure_show(window);
    if (!shown) return 1;
    print_figure("toggle posted -> window visible", shown->visible_ms);
    print_figure("toggle posted -> client area painted", shown->painted_ms);
  }

  const std::string small = model::config_to_json(model::first_run_config());
  const std::string large = model::config_to_json(e2e::big_config(50, 600, "bench"));
  const auto config_file = e2e::data_dir() / L"config.json";
  struct Start {
    std::string what;
    const std::string* text;  // config.json before the start; none: a first run
  };
  const Start starts[] = {
      {"start -> window, first run (no config.json)", nullptr},
      {"start -> window, first-run config.json (" + std::to_string(small.size()) + " bytes)",
       &small},
      {"start -> window, 50 tabs x 600 tiles (" + std::to_string(large.size() / 1024) + " KiB)",
       &large},
  };
  for (const Start& s : starts) {
    const auto times = measure_starts([&] {
      e2e::fresh_data_dir();
      if (s.text) e2e::write_file(config_file, *s.text);
    });
    if (!times) {
      std::printf("%s: failed\n", s.what.c_str());
      return 1;
    }
    print_figure(s.what.c_str(), *times);
  }
  e2e::remove_data_dir();
  return 0;
}

}  // namespace

int main() { return figures::run_and_clean_up(run); }
