// Start-up as a user sees it: which box comes up, what the data folder holds
// afterwards, which configuration the window is built from, and the second
// start that toggles the first instance's window.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/config_fixtures.h"
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

constexpr std::string_view RESTORED_TEXT = "config.json が読めないため .bak から復元しました。";
constexpr std::string_view FAILED_HEAD = "設定ファイルを読み込めません。";
constexpr std::string_view SAVE_FAILED_HEAD = "保存できません: ";

// A text the reader refuses, with the reader's error for it.
constexpr std::string_view BROKEN_JSON = "{\n  \"version\": 1,\n}";
constexpr std::string_view BROKEN_JSON_ERROR = "trailing comma at line 3 column 1";
constexpr std::string_view BAD_UTF8 = "{\"version\": 1, \"x\": \"\xC3\x28\"}";
constexpr std::string_view BAD_UTF8_ERROR = "stream did not contain valid UTF-8";

std::string path_text(const wchar_t* name) { return to_utf8((data_dir() / name).wstring()); }

// How a test leaves one of the two configuration files.
enum class FileState { missing, broken_json, bad_utf8, folder, good };

void prepare(const wchar_t* name, FileState state, const model::Config& good) {
  const std::filesystem::path path = data_dir() / name;
  switch (state) {
    case FileState::missing:
      return;
    case FileState::broken_json:
      ASSERT_TRUE(write_file(path, BROKEN_JSON));
      return;
    case FileState::bad_utf8:
      ASSERT_TRUE(write_file(path, BAD_UTF8));
      return;
    case FileState::folder:
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
      return;
    case FileState::good:
      ASSERT_TRUE(write_file(path, model::config_to_json(good)));
      return;
  }
}

// The error the program must report for a file left so.
std::string read_error(FileState state) {
  switch (state) {
    case FileState::missing:
      return os_error_text(ERROR_FILE_NOT_FOUND);
    case FileState::broken_json:
      return std::string(BROKEN_JSON_ERROR);
    case FileState::bad_utf8:
      return std::string(BAD_UTF8_ERROR);
    case FileState::folder:
      return os_error_text(ERROR_ACCESS_DENIED);
    case FileState::good:
      break;
  }
  return "(readable)";
}

// A configuration that shows in the window: its own grid and cell size.
model::Config distinct_config(std::uint16_t cols, std::uint16_t rows, std::uint16_t tile_dip,
                              model::Theme theme) {
  model::Config config = model::first_run_config();
  config.library.cols = cols;
  config.library.rows = rows;
  config.settings.tile_dip = tile_dip;
  config.settings.theme = theme;
  config.library.tabs[0].name = "prepared";
  return config;
}

class E2eStartup : public E2eTest {
 protected:
  // Shows the window at the centre of the work area and checks that it has
  // the size and the top-bar colour the configuration gives.
  void expect_window_built_from(HWND window, const model::Config& config) {
    const RECT area = work_area();
    ASSERT_TRUE(
        toggle_at_to(window, (area.left + area.right) / 2, (area.top + area.bottom) / 2, true));
    const auto info = window_info(window);
    ASSERT_TRUE(info);
    const layout::Size size = window_size(config);
    EXPECT_EQ(info->width(), std::min<int>(size.width, area.right - area.left))
        << describe(info->rect);
    EXPECT_EQ(info->height(), std::min<int>(size.height, area.bottom - area.top))
        << describe(info->rect);
    // Below the outer outline, between the title and the pin button.
    const int x = (info->rect.left + info->rect.right) / 2;
    const int y = info->rect.top + 1;
    const std::uint32_t expected = top_bar_colour(config.settings.theme);
    EXPECT_TRUE(wait_until([&] { return near_colour(screen_pixel(x, y), expected); }))
        << "top bar " << std::hex << screen_pixel(x, y).value_or(0xFFFFFFFF) << ", expected "
        << expected;
  }
};

TEST_F(E2eStartup, FirstRunWritesTheFirstRunFileAndShowsNoBox) {
  remove_data_dir();  // not even the folder: the program makes it
  Process* program = nullptr;
  const HWND window = start_to_window(program);
  ASSERT_TRUE(window);

  EXPECT_EQ(read_file(data_file(L"config.json")), std::string(fixtures::kFirstRun));
  EXPECT_FALSE(path_exists(data_file(L"config.json.bak")));
  EXPECT_FALSE(path_exists(data_file(L"config.json.tmp")));

  // The launcher window as the system sees it: hidden until summoned, a
  // borderless topmost tool window.
  const auto info = window_info(window);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->visible);
  EXPECT_EQ(info->style & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), WS_POPUP);
  EXPECT_EQ(info->ex_style & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  EXPECT_EQ(std::wstring(title), PRODUCT_NAME);

  expect_window_built_from(window, model::first_run_config());
  const auto shown = window_info(window);
  ASSERT_TRUE(shown);
  if (GetDpiForSystem() == 96) {
    EXPECT_EQ(shown->width(), 414);
    EXPECT_EQ(shown->height(), 388);
  }
  screenshot(test_name());
  EXPECT_TRUE(message_boxes(program->id()).empty()) << describe(message_boxes(program->id()));
}

// A prepared config.json is used as it is and rewritten by nobody.
TEST_F(E2eStartup, LoadedConfigurationShapesTheWindow) {
  const model::Config cases[] = {
      distinct_config(8, 3, 80, model::Theme::night),
      distinct_config(3, 2, 48, model::Theme::light),
      distinct_config(5, 4, 128, model::Theme::night),
  };
  for (const model::Config& config : cases) {
    const std::string grid =
        std::to_string(config.library.cols) + "x" + std::to_string(config.library.rows);
    SCOPED_TRACE(grid + " at " + std::to_string(config.settings.tile_dip));
    fresh_data_dir();
    write_config(L"config.json", config);
    const auto before = snapshot(data_dir());

    Process* program = nullptr;
    const HWND window = start_to_window(program);
    ASSERT_TRUE(window);
    expect_window_built_from(window, config);
    screenshot(test_name() + "." + grid);
    EXPECT_EQ(snapshot(data_dir()), before);
    program->kill();
  }
}

// A grid larger than the screen gives a window as large as the work area,
// at its top-left corner, wherever it is summoned.
TEST_F(E2eStartup, GridLargerThanTheScreenFillsTheWorkArea) {
  write_config(L"config.json", distinct_config(40, 30, 96, model::Theme::light));
  Process* program = nullptr;
  const HWND window = start_to_window(program);
  ASSERT_TRUE(window);
  const RECT area = work_area();
  ASSERT_TRUE(toggle_at_to(window, area.right - 10, area.bottom - 10, true));
  const auto info = window_info(window);
  ASSERT_TRUE(info);
  EXPECT_EQ(describe(info->rect), describe(area));
}

struct BrokenStart {
  const char* name;
  FileState config;
  FileState backup;
};

// config.json unreadable (or missing) and a good .bak: the warning comes
// before the window, the .bak's content is used, and nothing is written.
TEST_F(E2eStartup, UnreadableConfigIsRestoredFromTheBackup) {
  const BrokenStart cases[] = {
      {"broken JSON", FileState::broken_json, FileState::good},
      {"invalid UTF-8", FileState::bad_utf8, FileState::good},
      {"config.json is a folder", FileState::folder, FileState::good},
      {"only the .bak", FileState::missing, FileState::good},
  };
  const model::Config backup = distinct_config(4, 2, 72, model::Theme::night);
  for (const BrokenStart& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_data_dir();
    prepare(L"config.json", c.config, backup);
    prepare(L"config.json.bak", c.backup, backup);
    const auto before = snapshot(data_dir());

    Process& program = start_program();
    const auto box = wait_message_box(program.id());
    ASSERT_TRUE(box) << "no warning box";
    EXPECT_EQ(box->caption, "Vorlapan");
    EXPECT_EQ(box->text, RESTORED_TEXT);
    EXPECT_FALSE(find_main_window(program.id())) << "the window exists before the warning closed";

    // A second start meanwhile finds no window to toggle and ends.
    Process& second = start_program();
    EXPECT_TRUE(second.wait_exit().has_value()) << "the second start did not end";
    EXPECT_TRUE(message_boxes(second.id()).empty());
    screenshot(test_name() + "." + c.name);

    close_message_box(box->hwnd);
    const HWND window = wait_main_window(program.id());
    ASSERT_TRUE(window) << "no window after the warning closed";
    EXPECT_TRUE(sync_with(window));
    EXPECT_FALSE(is_visible(window)) << "the lost second start toggled the window after all";
    EXPECT_TRUE(message_boxes(program.id()).empty()) << describe(message_boxes(program.id()));
    expect_window_built_from(window, backup);
    EXPECT_EQ(snapshot(data_dir()), before) << "a file was written at a restoring start";
    program.kill();
  }
}

// A save killed between the two renames of its replace leaves no config.json
// and the newest configuration whole in config.json.tmp: the start runs with
// it without a box and makes it config.json, whatever the .bak holds.
TEST_F(E2eStartup, ASaveKilledBetweenItsRenamesIsFinishedAtTheStart) {
  struct Case {
    const char* name;
    FileState backup;
  };
  const Case cases[] = {
      {"the .bak holds the configuration before", FileState::good},
      {"the .bak is the unreadable file a restoring start left", FileState::broken_json},
  };
  const model::Config older = distinct_config(4, 2, 72, model::Theme::night);
  const model::Config newer = distinct_config(7, 3, 56, model::Theme::light);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_data_dir();
    prepare(L"config.json.bak", c.backup, older);
    write_config(L"config.json.tmp", newer);
    const auto backup = read_file(data_file(L"config.json.bak"));

    Process* program = nullptr;
    const HWND window = start_to_window(program);
    ASSERT_TRUE(window);
    expect_window_built_from(window, newer);
    EXPECT_EQ(read_file(data_file(L"config.json")), model::config_to_json(newer));
    EXPECT_FALSE(path_exists(data_file(L"config.json.tmp")));
    EXPECT_EQ(read_file(data_file(L"config.json.bak")), backup);
    program->kill();
  }
}

// Both files unreadable: one error box naming both full paths with their
// errors; closing it ends the program before any window exists.
TEST_F(E2eStartup, UnreadableConfigAndBackupEndTheProgram) {
  const BrokenStart cases[] = {
      {"broken JSON, no .bak", FileState::broken_json, FileState::missing},
      {"invalid UTF-8, broken .bak", FileState::bad_utf8, FileState::broken_json},
      {"config.json is a folder, no .bak", FileState::folder, FileState::missing},
      {"no config.json, .bak invalid UTF-8", FileState::missing, FileState::bad_utf8},
      {"both folders", FileState::folder, FileState::folder},
  };
  const model::Config unused = model::first_run_config();
  for (const BrokenStart& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_data_dir();
    prepare(L"config.json", c.config, unused);
    prepare(L"config.json.bak", c.backup, unused);
    const auto before = snapshot(data_dir());

    Process& program = start_program();
    const auto box = wait_message_box(program.id());
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(box->caption, "Vorlapan");
    EXPECT_EQ(box->text, std::string(FAILED_HEAD) + "\n" + path_text(L"config.json") + ": " +
                             read_error(c.config) + "\n" + path_text(L"config.json.bak") + ": " +
                             read_error(c.backup));
    EXPECT_EQ(message_boxes(program.id()).size(), 1u);
    EXPECT_FALSE(find_main_window(program.id()));
    screenshot(test_name() + "." + c.name);

    close_message_box(box->hwnd);
    const auto exit_code = program.wait_exit();
    ASSERT_TRUE(exit_code) << "the program runs on after the error";
    EXPECT_LT(*exit_code, 0xC0000000u) << "ended by an exception";
    EXPECT_EQ(snapshot(data_dir()), before);
  }
}

// The first save fails: its box, then the program runs with the first-run
// configuration.
TEST_F(E2eStartup, FailedFirstSaveIsReportedAndTheProgramRunsOn) {
  struct Case {
    const char* name;
    std::function<void()> block;
    DWORD error;
  };
  const Case cases[] = {
      {"config.json.tmp is a folder",
       [] {
         fresh_data_dir();
         CreateDirectoryW((data_dir() / L"config.json.tmp").c_str(), nullptr);
       },
       ERROR_ACCESS_DENIED},
      {"the data folder is a file",
       [] {
         remove_data_dir();
         write_file(data_dir(), "not a folder");
       },
       ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.block();
    Process& program = start_program();
    const auto box = wait_message_box(program.id());
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(box->caption, "Vorlapan");
    EXPECT_EQ(box->text, std::string(SAVE_FAILED_HEAD) + os_error_text(c.error));
    EXPECT_FALSE(find_main_window(program.id())) << "the window exists before the box closed";
    screenshot(test_name() + "." + c.name);
    close_message_box(box->hwnd);

    const HWND window = wait_main_window(program.id());
    ASSERT_TRUE(window) << "the program did not run on";
    EXPECT_FALSE(path_exists(data_file(L"config.json")));
    expect_window_built_from(window, model::first_run_config());
    EXPECT_TRUE(toggle_to(window, false));
    EXPECT_TRUE(message_boxes(program.id()).empty()) << describe(message_boxes(program.id()));
    program.kill();
    remove_data_dir();
  }
}

// A second start toggles the first instance's window at the pointer and
// ends at once.
TEST_F(E2eStartup, SecondStartTogglesTheRunningWindow) {
  Process* first = nullptr;
  const HWND window = start_to_window(first);
  ASSERT_TRUE(window);
  OwnWindow other;
  ASSERT_TRUE(other.activate());
  const POINT pointer{300, 260};
  ASSERT_TRUE(move_cursor(pointer.x, pointer.y));

  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "show" : "hide");
    Process& second = start_program();
    const auto exit_code = second.wait_exit();
    ASSERT_TRUE(exit_code) << "the second start runs on";
    EXPECT_EQ(*exit_code, 0u);
    EXPECT_FALSE(find_main_window(second.id()));
    EXPECT_TRUE(wait_visible(window, shown));
    if (!shown) continue;
    const auto info = window_info(window);
    ASSERT_TRUE(info);
    const layout::Size size = window_size(model::first_run_config());
    const POINT now = cursor_pos();
    EXPECT_EQ(info->rect.left, pointer.x - size.width / 2)
        << describe(info->rect) << ", pointer at " << now.x << ", " << now.y;
    EXPECT_EQ(info->rect.top, pointer.y - size.height / 2) << describe(info->rect);
    EXPECT_TRUE(wait_until([&] { return foreground_window() == window; }))
        << "the shown window did not take the foreground";
  }
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(message_boxes(first->id()).empty()) << describe(message_boxes(first->id()));
}

// WM_CLOSE (Alt+F4 on the focused window) ends the program as 終了 does:
// with its window shown and painted and its workers started, the process
// ends by itself, and with it the single instance, so the next start is
// the instance again.
TEST_F(E2eStartup, WmCloseEndsTheProgramAndTheNextStartIsTheInstance) {
  model::Config config = model::first_run_config();
  model::Item tile;
  tile.kind = model::ItemKind::app;
  tile.name = "記録";
  tile.target = to_utf8(dos_path(VORLAPAN_ARG_RECORDER).wstring());
  config.library.tabs[0].items.push_back(std::move(tile));
  write_config(L"config.json", config);
  Process* first = nullptr;
  const HWND window = start_to_window(first);
  ASSERT_TRUE(window);
  expect_window_built_from(window, config);

  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  const auto exit_code = first->wait_exit();
  ASSERT_TRUE(exit_code) << "the program runs on after WM_CLOSE";
  EXPECT_EQ(*exit_code, 0u);
  EXPECT_FALSE(instance_mutex_exists());
  EXPECT_FALSE(IsWindow(window));

  Process* next = nullptr;
  const HWND again = start_to_window(next);
  ASSERT_TRUE(again) << "the next start did not become the instance";
  EXPECT_TRUE(toggle_to(again, true));
  EXPECT_TRUE(next->running());
}

// A window of the test that holds a hot-key, as another program would, and
// counts how often it fires.
class HotKeyHolder {
 public:
  HotKeyHolder(UINT modifiers, UINT vk)
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&fired_));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&count_hot_keys));
    if (!RegisterHotKey(hwnd_, 1, modifiers, vk)) error_ = GetLastError();
  }
  HotKeyHolder(const HotKeyHolder&) = delete;
  HotKeyHolder& operator=(const HotKeyHolder&) = delete;
  ~HotKeyHolder() {
    UnregisterHotKey(hwnd_, 1);
    DestroyWindow(hwnd_);
  }
  // The system's error when the hot-key could not be registered.
  DWORD error() const { return error_; }
  int fired() const { return fired_; }

 private:
  static LRESULT CALLBACK count_hot_keys(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_HOTKEY) ++*reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  HWND hwnd_;
  int fired_ = 0;
  DWORD error_ = 0;
};

// Another program holds the open key's hot-key: the warning comes once the
// window exists, and the program runs on without the hot-key, which stays
// the other program's.
TEST_F(E2eStartup, AnOpenKeyTakenByAnotherProgramIsReportedAndTheProgramRunsOn) {
  HotKeyHolder holder(MOD_CONTROL | MOD_ALT, 'V');
  ASSERT_EQ(holder.error(), 0u) << os_error_text(holder.error());
  model::Config config = model::first_run_config();
  config.settings.open_key = model::OpenKeyCombo{MOD_CONTROL | MOD_ALT, 'V'};
  write_config(L"config.json", config);

  Process& program = start_program();
  const auto box = wait_message_box(program.id());
  ASSERT_TRUE(box) << "no warning box";
  EXPECT_EQ(box->caption, "Vorlapan");
  EXPECT_EQ(box->text, "開くキーの組み合わせはほかのアプリが使っています。設定で変えてください。");
  EXPECT_TRUE(find_main_window(program.id())) << "the warning came before the window";
  close_message_box(box->hwnd);

  const HWND window = wait_main_window(program.id());
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_until([&] { return message_boxes(program.id()).empty(); }))
      << describe(message_boxes(program.id()));
  expect_window_built_from(window, config);
  EXPECT_TRUE(toggle_to(window, false));

  // Keys reach Wine through the window with the X focus.
  OwnWindow other;
  ASSERT_TRUE(other.activate());
  ASSERT_TRUE(xdotool("key ctrl+alt+v"));
  EXPECT_TRUE(wait_until([&] { return holder.fired() == 1; })) << holder.fired();
  ASSERT_TRUE(sync_with(window));
  pump_for(300ms);
  EXPECT_FALSE(is_visible(window)) << "the hot-key reached the program after all";
  EXPECT_TRUE(program.running());
}

}  // namespace
}  // namespace e2e
