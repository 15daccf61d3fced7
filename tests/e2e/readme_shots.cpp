// Photographs the launcher window as a new user first sees it, in the light
// and the night theme, for the README: the showcase configuration written to
// the data folder of the tests, the program started on it and summoned at the
// centre of the desktop, and the window's rectangle of the X screen saved as
// window-light.png and window-night.png in the folder given (a Unix path).
//
// Runs inside the Wine session of the tests (scripts/readme-shots.sh); it
// leaves the data folder empty.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/model.h"
#include "core/palette.h"
#include "tests/e2e/big_config.h"
#include "tests/e2e/harness.h"

namespace {

using namespace std::chrono_literals;

bool photograph(model::Theme theme, const std::string& out_file) {
  e2e::fresh_data_dir();
  const model::Config config = e2e::showcase_config(theme);
  if (!e2e::write_file(e2e::data_dir() / L"config.json", model::config_to_json(config))) return false;
  auto program = e2e::Process::start(e2e::program_path());
  if (!program) return false;
  const HWND window = e2e::wait_main_window(program->id());
  if (!window) return false;
  e2e::move_cursor(2, 2);
  const RECT area = e2e::work_area();
  if (!e2e::toggle_at_to(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2, true))
    return false;
  const auto info = e2e::window_info(window);
  if (!info) return false;
  const std::uint32_t bar = render::palette_for(theme).frame_top;
  const int mid = (info->rect.left + info->rect.right) / 2;
  if (!e2e::wait_until([&] { return e2e::near_colour(e2e::screen_pixel(mid, info->rect.top + 1), bar); }))
    return false;
  e2e::pump_for(2s);  // the icons arrive from the workers
  const std::string crop = std::to_string(info->width()) + "x" + std::to_string(info->height()) +
                           "+" + std::to_string(info->rect.left) + "+" +
                           std::to_string(info->rect.top);
  const bool saved =
      e2e::run_unix("/usr/bin/import -window root -crop " + crop + " +repage " + out_file, 20s) ==
      0u;
  program->kill();
  e2e::remove_data_dir();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: readme_shots OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const auto& [theme, name] : {std::pair{model::Theme::light, "light"},
                                    std::pair{model::Theme::night, "night"}}) {
    const std::string file = folder + "/window-" + name + ".png";
    if (!photograph(theme, file)) {
      std::fprintf(stderr, "could not photograph the %s window\n", name);
      return 1;
    }
    std::printf("%s\n", file.c_str());
  }
  return 0;
}
