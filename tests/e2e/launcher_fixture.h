// The fixture of the end-to-end tests that work the launcher window with the
// mouse and the keys: a configuration of the test's own, the program started
// on it with its window shown at the centre, the points of cells and tabs on
// the screen, and what the program saved or started.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/fixture.h"
#include "tests/e2e/popup_menu.h"

namespace e2e {

inline model::Item tile(model::ItemKind kind, std::string name, std::string target,
                        std::uint16_t row, std::uint16_t col) {
  model::Item item;
  item.kind = kind;
  item.name = std::move(name);
  item.target = std::move(target);
  item.row = row;
  item.col = col;
  return item;
}

inline model::Tab tab(std::string name, std::vector<model::Item> items = {}) {
  model::Tab t;
  t.name = std::move(name);
  t.items = std::move(items);
  return t;
}

// A 24-bit bottom-up BMP of one colour.
inline std::string solid_bmp(int width, int height, model::Color colour) {
  const int row_bytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + row_bytes * height;
  std::string bytes(size, '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(54 + y * row_bytes + x * 3, colour, 3);  // B, G, R
  return bytes;
}

inline std::string recorder_path() { return to_utf8(dos_path(VORLAPAN_ARG_RECORDER).wstring()); }

inline std::filesystem::path temp_folder() {
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  return folder.has_filename() ? folder : folder.parent_path();
}

// The text of the program's tooltip while it is shown, else none.
inline std::optional<std::string> shown_tip(DWORD process_id) {
  const HWND tip = find_window(process_id, L"tooltips_class32");
  if (!tip || !IsWindowVisible(tip)) return std::nullopt;
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(tip, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                      &copied);
  return to_utf8(text);
}

class LauncherTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    record_file_ = std::filesystem::temp_directory_path() / "vorlapan-recorder.txt";
    std::filesystem::remove(record_file_);
    SetEnvironmentVariableW(L"VORLAPAN_RECORDER_OUT", record_file_.wstring().c_str());
  }

  // Starts the program on config_, its window hidden.
  void start_hidden() {
    if (program_) program_->kill();
    write_config(L"config.json", config_);
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;
  }

  // Starts the program on config_ and summons its window at the centre.
  void start_shown() {
    start_hidden();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(show());
    const auto info = window_info(window_);
    ASSERT_TRUE(info);
    origin_ = POINT{info->rect.left, info->rect.top};
  }

  // Summons the window at the centre of the work area. A window of an ended
  // program may linger on the screen at that place until the desktop repaints
  // it, and it looks alike: the test waits for it to go first, so that what it
  // then reads is this window's paint.
  bool show() const {
    const RECT area = work_area();
    const POINT centre{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    const layout::Size size = layout::window_size(metrics());
    const layout::Point at =
        layout::place_box(layout::Point{centre.x, centre.y}, size,
                          layout::Rect{area.left, area.top, area.right, area.bottom});
    const POINT bar{at.x + size.width / 2, at.y + 1};
    const std::uint32_t colour = top_bar_colour(config_.settings.theme);
    if (!is_visible(window_) &&
        !wait_until([&] { return !near_colour(screen_pixel(bar.x, bar.y), colour); }))
      return false;
    return toggle_at_to(window_, centre.x, centre.y, true) &&
           wait_painted_in_front(window_, config_.settings.theme);
  }

  void TearDown() override {
    xdotool("keyup ctrl mouseup 1");
    std::filesystem::remove(record_file_);
    E2eTest::TearDown();
  }

  layout::Layout metrics() const {
    return layout::build(config_.settings, config_.library.cols, config_.library.rows, dpi_);
  }

  POINT screen_point(const layout::Rect& r) const {
    return POINT{origin_.x + (r.left + r.right) / 2, origin_.y + (r.top + r.bottom) / 2};
  }
  POINT cell_point(std::uint16_t row, std::uint16_t col) const {
    return screen_point(layout::cell_rect(metrics(), row, col));
  }
  POINT tab_point(std::uint64_t i) const {
    return screen_point(layout::tab_rect(metrics(), i, config_.library.tabs.size()));
  }

  static std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

  // Press at one point, go beyond the drag box, rest over `via` points
  // (250 ms and more, long enough for a tab header to switch), release at
  // the last point.
  static bool drag(POINT from, std::vector<POINT> via, POINT to, bool ctrl = false) {
    std::string script = ctrl ? "keydown ctrl " : "";
    script += "mousemove " + at(from) + " mousedown 1 mousemove " +
              at(POINT{from.x + 12, from.y + 12}) + " sleep 0.1 ";
    for (POINT p : via) script += "mousemove " + at(p) + " sleep 0.5 ";
    script += "mousemove " + at(to) + " sleep 0.1 mouseup 1";
    if (ctrl) script += " keyup ctrl";
    return xdotool(script);
  }

  static bool click(POINT p) { return xdotool("mousemove " + at(p) + " click 1"); }

  // config.json once it differs from what the test wrote.
  std::optional<model::Config> saved_change() const {
    return saved_when([&](const model::Config& config) { return config != config_; });
  }

  // The saved configuration once it is one that `done` accepts: for a test
  // whose one gesture makes several saves.
  std::optional<model::Config> saved_when(
      const std::function<bool(const model::Config&)>& done) const {
    std::optional<model::Config> saved;
    wait_until([&] {
      const auto bytes = read_file(data_file(L"config.json"));
      if (!bytes) return false;
      auto config = model::config_from_json(*bytes);
      if (!config || !done(*config)) return false;
      saved = std::move(*config);
      return true;
    });
    return saved;
  }

  // No save happened: the program answers, and the file is the one written.
  void expect_unsaved() const {
    ASSERT_TRUE(sync_with(window_));
    pump_for(300ms);
    const auto bytes = read_file(data_file(L"config.json"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(model::config_from_json(*bytes).value(), config_);
  }

  std::optional<std::wstring> recorded() const {
    if (!wait_until([&] { return path_exists(record_file_) && read_file(record_file_)->size(); }))
      return std::nullopt;
    const std::string bytes = *read_file(record_file_);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                        bytes.size() / sizeof(wchar_t));
  }

  static const model::Item* item_at(const model::Tab& t, std::uint16_t row, std::uint16_t col) {
    for (const model::Item& item : t.items)
      if (item.row == row && item.col == col) return &item;
    return nullptr;
  }

  std::filesystem::path record_file_;
  model::Config config_;
  HWND window_ = nullptr;
  Process* program_ = nullptr;
  POINT origin_{};
  std::uint32_t dpi_ = GetDpiForSystem();  // the program's, when a test sets another
};

// The same with the program's menus readable: right clicks open them and
// their items are chosen as a user does.
class MenuLauncherTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    enable_menu_probe();
  }

  // Right-clicks the point and gives the menu that opens there.
  std::optional<OpenMenu> menu_at(POINT p) {
    if (!xdotool("mousemove " + at(p) + " click 3")) return std::nullopt;
    return wait_menu(window_);
  }

  // Chooses the item of the open menu and waits until the menu has closed.
  void choose_item(const OpenMenu& menu, std::string_view text) {
    const MenuItem* item = find_item(menu, text);
    ASSERT_TRUE(item) << describe(menu);
    ASSERT_FALSE(item->greyed) << describe(menu);
    ASSERT_TRUE(choose(*item));
    ASSERT_TRUE(wait_no_menu(window_)) << "the menu stayed open";
  }

  void dismiss_menu() {
    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(wait_no_menu(window_));
  }

  // OK of a dialog, the dialog closes, and config.json holds the change.
  std::optional<model::Config> press_ok(const DialogProbe& dialog) {
    dialog.click(IDOK);
    if (!wait_dialog_closed(dialog)) {
      ADD_FAILURE() << "the dialog stayed open";
      return std::nullopt;
    }
    auto saved = saved_change();
    if (saved) config_ = *saved;
    return saved;
  }
};

}  // namespace e2e
