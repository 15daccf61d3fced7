// How long the first show of a window full of tiles takes until the last of
// their icons is on the screen: 10 × 8 tiles, each with an icon file of its
// own colour, which the icon workers load while the window shows stock icons.
// Measured from posting the toggle, over several fresh starts: at once, and
// once the start has settled.
//
// Runs inside the Wine session of the tests (scripts/with-wine.sh) and uses
// the data folder of the tests, which it leaves empty.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/e2e/figures.h"
#include "core/layout.h"
#include "core/model.h"
#include "tests/e2e/harness.h"

namespace {

using namespace std::chrono_literals;

constexpr int COLS = 10;
constexpr int ROWS = 8;
constexpr int STARTS = 5;
constexpr int ICON_SIDE = 48;

std::uint32_t colour_of(int i) {
  // Distinct, saturated and far from the stock icons' greys.
  const std::uint32_t r = 40 + (i * 37) % 200, g = 40 + (i * 91) % 200, b = 255 - (i * 53) % 200;
  return r << 16 | g << 8 | b;
}

void put(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// An icon file with one 32-bit image of one opaque colour.
std::string solid_ico(std::uint32_t colour) {
  const std::uint32_t pixels = ICON_SIDE * ICON_SIDE * 4;
  const std::uint32_t mask = ICON_SIDE * ((ICON_SIDE + 31) / 32 * 4);
  std::string bytes;
  put(bytes, 0, 2);
  put(bytes, 1, 2);
  put(bytes, 1, 2);
  put(bytes, ICON_SIDE, 1);
  put(bytes, ICON_SIDE, 1);
  put(bytes, 0, 2);
  put(bytes, 1, 2);
  put(bytes, 32, 2);
  put(bytes, 40 + pixels + mask, 4);
  put(bytes, 22, 4);
  put(bytes, 40, 4);
  put(bytes, ICON_SIDE, 4);
  put(bytes, ICON_SIDE * 2, 4);  // the colour image and its mask
  put(bytes, 1, 2);
  put(bytes, 32, 2);
  put(bytes, 0, 4);
  put(bytes, pixels + mask, 4);
  put(bytes, 0, 16);
  for (int i = 0; i < ICON_SIDE * ICON_SIDE; ++i) put(bytes, 0xFF000000 | colour, 4);
  bytes.append(mask, '\0');
  return bytes;
}

model::Config icon_config(const std::filesystem::path& folder) {
  model::Config config = model::first_run_config();
  config.library.cols = COLS;
  config.library.rows = ROWS;
  for (int i = 0; i < COLS * ROWS; ++i) {
    const std::filesystem::path file = folder / (L"icon" + std::to_wstring(i) + L".ico");
    e2e::write_file(file, solid_ico(colour_of(i)));
    model::Item item;
    item.kind = model::ItemKind::url;
    item.target = "https://example.invalid/" + std::to_string(i);
    item.row = static_cast<std::uint16_t>(i / COLS);
    item.col = static_cast<std::uint16_t>(i % COLS);
    item.icon = model::IconRef{e2e::to_utf8(file.wstring()), 0};
    config.library.tabs[0].items.push_back(std::move(item));
  }
  return config;
}

// The screen's pixels in a rectangle, copied at once, as 0x00RRGGBB.
class ScreenCopy {
 public:
  explicit ScreenCopy(RECT r) : rect_(r), width_(r.right - r.left), height_(r.bottom - r.top) {
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
  }
  bool take() {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const bool ok =
        BitBlt(memory, 0, 0, width_, height_, screen, rect_.left, rect_.top, SRCCOPY) != 0;
    if (ok) std::memcpy(pixels_.data(), bits, pixels_.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
  }
  std::uint32_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y - rect_.top) * width_ + (x - rect_.left)] & 0xFFFFFF;
  }

 private:
  RECT rect_;
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

bool close_to(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 12)
      return false;
  return true;
}

// With `settled`, the summon comes once the program has had a second to
// itself after its start, as a summon after a start at sign-in does;
// without, the moment its window exists.
std::optional<double> first_show(const model::Config& config, bool settled) {
  if (!e2e::wait_until(figures::instance_gone)) return std::nullopt;
  auto program = e2e::Process::start(e2e::program_path());
  const HWND window = program ? e2e::wait_main_window(program->id()) : nullptr;
  if (!window) return std::nullopt;
  if (settled) {
    if (!e2e::sync_with(window, 30s)) return std::nullopt;
    e2e::pump_for(1s);
  }
  const RECT area = e2e::work_area();
  const auto posted = figures::Clock::now();
  e2e::post_toggle_at(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  if (!e2e::wait_visible(window, true)) return std::nullopt;
  const auto info = e2e::window_info(window);
  if (!info) return std::nullopt;
  const layout::Layout metrics =
      layout::build(config.settings, config.library.cols, config.library.rows, GetDpiForSystem());
  ScreenCopy copy(info->rect);
  const auto all_drawn = figures::spin_until(
      [&] {
        if (!copy.take()) return false;
        for (int i = 0; i < COLS * ROWS; ++i) {
          const layout::Rect cell = layout::cell_rect(metrics, i / COLS, i % COLS);
          const int x = info->rect.left + (cell.left + cell.right) / 2;
          const int y = info->rect.top + (cell.top + cell.bottom) / 2;
          if (!close_to(copy.at(x, y), colour_of(i))) return false;
        }
        return true;
      },
      20s);
  if (!all_drawn) return std::nullopt;
  return figures::elapsed_ms(posted, *all_drawn);
}

int run() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / L"vorlapan-icon-bench";
  std::filesystem::create_directories(folder);
  const model::Config config = icon_config(folder);
  for (const bool settled : {false, true}) {
    std::vector<double> times;
    for (int i = 0; i < STARTS; ++i) {
      e2e::fresh_data_dir();
      e2e::write_file(e2e::data_dir() / L"config.json", model::config_to_json(config));
      const auto ms = first_show(config, settled);
      if (!ms) {
        std::printf("start %d: the icons did not all appear\n", i);
        return 1;
      }
      times.push_back(*ms);
    }
    figures::print_figure(settled ? "first show 1 s after the start -> last icon on screen"
                                  : "first show of 10 x 8 tiles -> last icon on screen",
                          times);
  }
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace

int main() { return figures::run_and_clean_up(run); }
