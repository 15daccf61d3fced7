// How quickly a click on a program tile starts the program: from the mouse
// release on the tile to the creation of the program's process, which the
// recording program reads from the system and writes down.
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh) and uses
// the data folder of the tests, which it leaves empty.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/e2e/figures.h"
#include "core/layout.h"
#include "core/model.h"
#include "tests/e2e/harness.h"

namespace {

constexpr int LAUNCHES = 20;

std::wstring recorder_path() {
  std::wstring path = e2e::to_utf16(VORLAPAN_ARG_RECORDER);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return L"Z:" + path;
}

std::uint64_t now_filetime() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}

// The process creation time the recorder wrote, its fourth line.
std::optional<std::uint64_t> recorded_creation(const std::filesystem::path& file) {
  const auto bytes = e2e::read_file(file);
  if (!bytes || bytes->size() < 2) return std::nullopt;
  std::wstringstream text(std::wstring(reinterpret_cast<const wchar_t*>(bytes->data()),
                                       bytes->size() / sizeof(wchar_t)));
  std::wstring line;
  for (int i = 0; i < 4; ++i)
    if (!std::getline(text, line)) return std::nullopt;
  return std::stoull(line);
}

model::Config recorder_config() {
  model::Config config = model::first_run_config();
  model::Item item;
  item.kind = model::ItemKind::app;
  item.name = "記録";
  item.target = e2e::to_utf8(recorder_path());
  config.library.tabs[0].items.push_back(std::move(item));
  return config;
}

bool send_button(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return SendInput(1, &input, sizeof input) == 1;
}

std::optional<double> one_launch(HWND window, POINT tile, const std::filesystem::path& file) {
  std::filesystem::remove(file);
  const RECT area = e2e::work_area();
  if (!e2e::toggle_at_to(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2, true))
    return std::nullopt;
  if (!e2e::move_cursor(tile.x, tile.y) || !send_button(MOUSEEVENTF_LEFTDOWN)) return std::nullopt;
  e2e::sync_with(window);
  const std::uint64_t released = now_filetime();
  if (!send_button(MOUSEEVENTF_LEFTUP)) return std::nullopt;
  std::optional<std::uint64_t> created;
  if (!e2e::wait_until([&] { return (created = recorded_creation(file)).has_value(); }))
    return std::nullopt;
  if (!e2e::wait_visible(window, false)) return std::nullopt;
  return (static_cast<double>(*created) - static_cast<double>(released)) / 10000.0;
}

int run() {
  if (!e2e::wait_until(figures::instance_gone)) {
    std::printf("another Vorlapan instance is running\n");
    return 1;
  }
  e2e::fresh_data_dir();
  const model::Config config = recorder_config();
  e2e::write_file(e2e::data_dir() / L"config.json", model::config_to_json(config));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / L"vorlapan-launch-latency.txt";
  SetEnvironmentVariableW(L"VORLAPAN_RECORDER_OUT", file.wstring().c_str());

  auto program = e2e::Process::start(e2e::program_path());
  const HWND window = program ? e2e::wait_main_window(program->id()) : nullptr;
  if (!window) {
    std::printf("Vorlapan.exe did not start\n");
    return 1;
  }
  const layout::Layout metrics =
      layout::build(config.settings, config.library.cols, config.library.rows, GetDpiForSystem());
  // The window always appears at the same place for a summons at one point.
  const RECT area = e2e::work_area();
  e2e::toggle_at_to(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2, true);
  const auto info = e2e::window_info(window);
  if (!info) return 1;
  e2e::toggle_to(window, false);
  const layout::Rect cell = layout::cell_rect(metrics, 0, 0);
  const POINT tile{info->rect.left + (cell.left + cell.right) / 2,
                   info->rect.top + (cell.top + cell.bottom) / 2};
  std::vector<double> times;
  for (int i = 0; i < LAUNCHES; ++i) {
    const auto ms = one_launch(window, tile, file);
    if (!ms) {
      std::printf("launch %d: the program did not start\n", i);
      return 1;
    }
    times.push_back(*ms);
  }
  std::filesystem::remove(file);
  figures::print_figure("release on a tile -> its program's process created", times);
  return 0;
}

}  // namespace

int main() { return figures::run_and_clean_up(run); }
