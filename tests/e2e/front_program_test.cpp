// What the launcher does about the program in front of it: the tab assigned
// to that program (in the app assignment dialog, over the windows open now)
// comes up when the launcher is summoned over it, and a tile
// that keeps the launcher open keeps it on the screen while the program it
// started takes the foreground. The edit probe plays the other program.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/dialogs/dialog_ids.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

constexpr model::Color ASSIGNED_BG = 0x3366CC;

std::string probe_path() { return to_utf8(dos_path(VORLAPAN_EDIT_PROBE).wstring()); }

// The edit probes on the desktop, whoever started them.
std::vector<HWND> probe_windows() {
  std::vector<HWND> found;
  for (HWND w = FindWindowW(EDIT_PROBE_CLASS, nullptr); w;
       w = FindWindowExW(nullptr, w, EDIT_PROBE_CLASS, nullptr))
    found.push_back(w);
  return found;
}

class E2eFrontProgram : public MenuLauncherTest {
 protected:
  void TearDown() override {
    // The probes the program started are not the test's processes.
    for (HWND probe : probe_windows()) PostMessageW(probe, WM_CLOSE, 0, 0);
    wait_until([] { return probe_windows().empty(); });
    MenuLauncherTest::TearDown();
  }

  // Starts the edit probe, summons the launcher once the probe is in front
  // and gives the configuration that summons saved, if any.
  void summon_over_edit_probe(std::optional<model::Config>& saved) {
    std::optional<Process> probe = Process::start(dos_path(VORLAPAN_EDIT_PROBE));
    ASSERT_TRUE(probe);
    processes_.push_back(std::move(*probe));
    ASSERT_TRUE(wait_edit_probe_in_front(processes_.back().id()))
        << "the probe did not come to the front";
    summon();
    saved = saved_change();
  }

  // Starts the program on config_ with its window hidden.
  void start_hidden() {
    write_config(L"config.json", config_);
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;
  }

  // Shows the window at the centre over whatever is in front, and keeps
  // where it went.
  void summon() {
    ASSERT_TRUE(show());
    const auto info = window_info(window_);
    ASSERT_TRUE(info);
    origin_ = POINT{info->rect.left, info->rect.top};
  }

  // The lines of the app assignment dialog's list and the selected one.
  static std::vector<std::string> lines(const DialogProbe& dialog) {
    std::vector<std::string> texts;
    const HWND list = dialog.item(IDC_APPS_LIST);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t buffer[512] = {};
      const LRESULT length = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                          reinterpret_cast<LPARAM>(buffer));
      texts.push_back(to_utf8(
          std::wstring_view(buffer, static_cast<std::size_t>(std::max<LRESULT>(length, 0)))));
    }
    return texts;
  }
  static int selected_line(const DialogProbe& dialog) {
    return static_cast<int>(SendMessageW(dialog.item(IDC_APPS_LIST), LB_GETCURSEL, 0, 0));
  }

  std::optional<DialogProbe> open_assignment(std::size_t tab_index) {
    const auto menu = menu_at(tab_point(tab_index));
    if (!menu) return std::nullopt;
    choose_item(*menu, "アプリの割り当て...");
    return wait_dialog(program_->id(), L"アプリの割り当て");
  }

  // The colour inside the tile at (0, 0), clear of its icon and name.
  std::optional<std::uint32_t> first_tile_colour() const {
    const layout::Rect t = layout::tile_rect(metrics(), 0, 0);
    return screen_pixel(origin_.x + t.left + (t.right - t.left) / 10 + 2,
                        origin_.y + t.top + (t.bottom - t.top) / 4);
  }
};

// Two tabs; only the second has a coloured tile at (0, 0).
model::Config two_tabs_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 3;
  config.library.rows = 2;
  model::Item coloured = tile(model::ItemKind::url, "色", "https://example.invalid/", 0, 0);
  coloured.style.bg = ASSIGNED_BG;
  coloured.style.show_name = false;
  config.library.tabs = {tab("一"), tab("二")};
  config.library.tabs[1].items.push_back(std::move(coloured));
  return config;
}

// The second tab names the probe's program by its file name, in capitals as
// a hand-edited file may.
TEST_F(E2eFrontProgram, TheTabAssignedToTheProgramInFrontIsShownAndSaved) {
  config_ = two_tabs_config();
  std::string assigned = probe_path().substr(probe_path().find_last_of('\\') + 1);
  for (char& c : assigned) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  config_.library.tabs[1].app = assigned;
  ASSERT_TRUE(move_cursor(2, 2));  // away from the window: no tile is hot
  start_hidden();

  // In front of a program with no tab of its own: the last tab stays.
  {
    OwnWindow other;
    ASSERT_TRUE(other.activate());
    summon();
    expect_unsaved();
    EXPECT_FALSE(near_colour(first_tile_colour(), ASSIGNED_BG, 8));
    ASSERT_TRUE(toggle_to(window_, false));
  }

  std::optional<model::Config> saved;
  ASSERT_NO_FATAL_FAILURE(summon_over_edit_probe(saved));
  ASSERT_TRUE(saved) << "last_tab was not saved";
  EXPECT_EQ(saved->library.last_tab, 1u);
  EXPECT_EQ(saved->library.tabs, config_.library.tabs);
  EXPECT_TRUE(wait_until([&] { return near_colour(first_tile_colour(), ASSIGNED_BG, 8); }))
      << "the assigned tab is not the one shown";
}

// An assignment written by hand as the program's full path opens its tab
// as well.
TEST_F(E2eFrontProgram, ATabAssignedByTheProgramsFullPathIsShown) {
  config_ = two_tabs_config();
  config_.library.tabs[1].app = probe_path();
  ASSERT_TRUE(move_cursor(2, 2));
  start_hidden();
  std::optional<model::Config> saved;
  ASSERT_NO_FATAL_FAILURE(summon_over_edit_probe(saved));
  ASSERT_TRUE(saved) << "last_tab was not saved";
  EXPECT_EQ(saved->library.last_tab, 1u);
}

// The probe is open; the first tab names a program that is not. The second
// tab is given the probe's program in the dialog, and the launcher summoned
// over the probe then opens on it.
TEST_F(E2eFrontProgram, AProgramChosenInTheAssignmentDialogOpensItsTab) {
  config_ = two_tabs_config();
  config_.library.tabs[0].app = "Gone.exe";
  std::optional<Process> probe = Process::start(dos_path(VORLAPAN_EDIT_PROBE));
  ASSERT_TRUE(probe);
  processes_.push_back(std::move(*probe));
  const HWND probe_window = wait_edit_probe_in_front(processes_.back().id());
  ASSERT_TRUE(probe_window) << "the probe did not come to the front";
  start_hidden();
  summon();

  const auto kept = open_assignment(0);
  ASSERT_TRUE(kept);
  std::vector<std::string> shown = lines(*kept);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "Gone.exe(実行していません)");
  EXPECT_EQ(selected_line(*kept), 0) << "the current assignment";
  kept->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*kept));
  expect_unsaved();  // OK on that line keeps the assignment as it was

  const auto dialog = open_assignment(1);
  ASSERT_TRUE(dialog);
  shown = lines(*dialog);
  const std::string probe_line = "edit_probe.exe \u2014 Vorlapan edit probe";
  const auto found = std::find(shown.begin(), shown.end(), probe_line);
  ASSERT_NE(found, shown.end()) << testing::PrintToString(shown);
  for (const std::string& line : shown)
    EXPECT_EQ(line.find("Vorlapan.exe"), std::string::npos) << "the launcher's own windows";
  // A double click on the probe's line chooses it at once.
  const RECT list = dialog->screen_rect(IDC_APPS_LIST);
  const int line_height =
      static_cast<int>(SendMessageW(dialog->item(IDC_APPS_LIST), LB_GETITEMHEIGHT, 0, 0));
  const int line = static_cast<int>(found - shown.begin());
  ASSERT_LT((line + 1) * line_height, list.bottom - list.top) << "the line is in view";
  const POINT on_line{list.left + 40, list.top + 2 + line * line_height + line_height / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(on_line) + " click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.tabs[1].app, "edit_probe.exe");
  EXPECT_EQ(saved->library.tabs[0].app, "Gone.exe");
  config_ = *saved;

  ASSERT_TRUE(toggle_to(window_, false));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(probe_window, &r));
  ASSERT_TRUE(click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  ASSERT_TRUE(wait_until([&] { return foreground_window() == probe_window; }));
  summon();
  EXPECT_TRUE(wait_until([&] { return near_colour(first_tile_colour(), ASSIGNED_BG, 8); }))
      << "the assigned tab is not the one shown";
  const auto switched = saved_change();
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->library.last_tab, 1u);
}

// Two tiles start the probe; the first keeps the launcher open.
TEST_F(E2eFrontProgram, AKeepOpenTileStaysWhileTheProgramItStartedTakesTheForeground) {
  config_ = model::first_run_config();
  config_.library.cols = 2;
  config_.library.rows = 1;
  std::vector<model::Item> items;
  items.push_back(tile(model::ItemKind::app, "開いたまま", probe_path(), 0, 0));
  items.back().keep_open = true;
  items.push_back(tile(model::ItemKind::app, "閉じる", probe_path(), 0, 1));
  config_.library.tabs = {tab("一", std::move(items))};
  start_shown();

  ASSERT_TRUE(click(cell_point(0, 0)));
  HWND started = nullptr;
  ASSERT_TRUE(wait_until([&] {
    const std::vector<HWND> probes = probe_windows();
    started = probes.empty() ? nullptr : probes.front();
    return started && foreground_window() == started;
  })) << "the started program did not take the foreground; "
      << describe(message_boxes(program_->id()));
  EXPECT_FALSE(wait_visible(window_, false, 1s)) << "the launcher hid behind the program";

  ASSERT_TRUE(click(cell_point(0, 1)));
  EXPECT_TRUE(wait_visible(window_, false)) << "a tile without keep_open left the launcher open";
  EXPECT_TRUE(wait_until([] { return probe_windows().size() == 2; }));
}

}  // namespace
}  // namespace e2e
