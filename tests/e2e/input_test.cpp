// The mouse over the launcher window as a user moves it, through the X
// server: clicks that launch tiles, drags that move, swap and copy them and
// reorder tabs, the wheel and the resize edges; each change read back from
// config.json.
#include <cstdlib>
#include <string>

#include "core/edit.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

// Three tabs; the first holds a recording program, a missing program and a
// Windows function, the second a full first row, the third is full.
model::Config input_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 4;
  config.library.rows = 3;
  model::Item recorder = tile(model::ItemKind::app, "記録", recorder_path(), 0, 0);
  recorder.params = "--first \"two words\"";
  recorder.dir = to_utf8(temp_folder().wstring());
  std::vector<model::Item> first;
  first.push_back(std::move(recorder));
  first.push_back(tile(model::ItemKind::app, "ないアプリ", "C:\\nowhere\\missing.exe", 0, 1));
  first.push_back(tile(model::ItemKind::system, "シャットダウン", "shutdown", 1, 0));
  std::vector<model::Item> second;
  for (std::uint16_t col = 0; col < 4; ++col)
    second.push_back(
        tile(model::ItemKind::url, "u" + std::to_string(col), "https://example.invalid/", 0, col));
  std::vector<model::Item> third;
  for (std::uint16_t row = 0; row < 3; ++row)
    for (std::uint16_t col = 0; col < 4; ++col)
      third.push_back(tile(model::ItemKind::url, "f", "https://example.invalid/", row, col));
  config.library.tabs = {tab("一", std::move(first)), tab("二", std::move(second)),
                         tab("三", std::move(third))};
  config.library.last_tab = 0;
  return config;
}

class E2eInput : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = input_config();
    start_shown();
  }
};

TEST_F(E2eInput, AClickRunsTheProgramWithItsParametersAndFolder) {
  ASSERT_TRUE(click(cell_point(0, 0)));
  const auto record = recorded();
  ASSERT_TRUE(record) << describe(message_boxes(program_->id()));
  EXPECT_NE(record->find(L"--first \"two words\""), std::wstring::npos) << to_utf8(*record);
  const std::wstring folder = to_utf16(config_.library.tabs[0].items[0].dir);
  EXPECT_NE(record->find(L"\n" + folder), std::wstring::npos) << to_utf8(*record);
  EXPECT_TRUE(wait_visible(window_, false)) << "a launch hides the window";
  EXPECT_TRUE(message_boxes(program_->id()).empty());
}

// Top-level windows whose title holds the text.
std::vector<HWND> windows_titled(std::wstring_view part) {
  struct Search {
    std::wstring_view part;
    std::vector<HWND> found;
  } search{part, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        wchar_t title[512] = {};
        GetWindowTextW(window, title, 512);
        if (IsWindowVisible(window) && std::wstring_view(title).find(s.part) != std::wstring::npos)
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A file class of the test's own, opened by the recording program. Wine
// looks only at the machine-wide classes, so that is where it goes.
class TestFileClass {
 public:
  explicit TestFileClass(const std::wstring& handler) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, L".vorlapantest", nullptr, REG_SZ, PROGID, sizeof PROGID);
    const std::wstring command = L"\"" + handler + L"\" \"%1\"";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, L"Vorlapan.TestFile\\shell\\open\\command", nullptr, REG_SZ,
                    command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }
  ~TestFileClass() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".vorlapantest");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Vorlapan.TestFile");
  }

 private:
  static constexpr wchar_t PROGID[] = L"Vorlapan.TestFile";
};

TEST_F(E2eInput, FileAndFolderTilesOpen) {
  const std::filesystem::path folder = temp_folder() / L"Vorlapan開く";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / L"文書.vorlapantest";
  ASSERT_TRUE(write_file(file, "text"));
  TestFileClass file_class(to_utf16(recorder_path()));
  config_.library.tabs[0].items.push_back(
      tile(model::ItemKind::file, "文書", to_utf8(file.wstring()), 2, 0));
  config_.library.tabs[0].items.push_back(
      tile(model::ItemKind::folder, "フォルダ", to_utf8(folder.wstring()), 2, 1));
  start_shown();
  ASSERT_TRUE(click(cell_point(2, 0)));
  const auto record = recorded();
  ASSERT_TRUE(record) << describe(message_boxes(program_->id()));
  EXPECT_NE(record->find(file.wstring()), std::wstring::npos) << to_utf8(*record);

  ASSERT_TRUE(show());
  ASSERT_TRUE(click(cell_point(2, 1)));
  std::vector<HWND> opened;
  EXPECT_TRUE(wait_until([&] {
    opened = windows_titled(L"Vorlapan開く");
    return !opened.empty();
  })) << describe(message_boxes(program_->id()));
  for (HWND w : opened) PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(message_boxes(program_->id()).empty()) << describe(message_boxes(program_->id()));
  std::filesystem::remove_all(folder);
}

TEST_F(E2eInput, AMissingProgramShowsWhyAndChangesNothing) {
  ASSERT_TRUE(click(cell_point(0, 1)));
  const auto box = wait_message_box(program_->id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text.rfind("起動できませんでした: ないアプリ\nC:\\nowhere\\missing.exe\n", 0), 0u)
      << box->text;
  EXPECT_GT(box->text.size(), std::string("起動できませんでした: ないアプリ\n").size() + 24);
  close_message_box(box->hwnd);
  expect_unsaved();
}

TEST_F(E2eInput, AShutdownAnsweredNoDoesNothing) {
  ASSERT_TRUE(click(cell_point(1, 0)));
  const auto box = wait_message_box(program_->id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "シャットダウンしますか?");
  SendMessageW(box->hwnd, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(wait_until([&] { return message_boxes(program_->id()).empty(); }));
  EXPECT_TRUE(is_visible(window_)) << "the answer No leaves the window shown";
  ASSERT_TRUE(program_->running());
  expect_unsaved();
}

TEST_F(E2eInput, DragsMoveSwapAndCopyTiles) {
  struct Case {
    const char* name;
    POINT from, to;
    bool ctrl;
    // The first tab's tiles afterwards, by name at (row, col).
    std::vector<std::tuple<std::string, std::uint16_t, std::uint16_t>> expected;
  };
  const Case cases[] = {
      {"move to a free cell",
       cell_point(0, 0),
       cell_point(2, 3),
       false,
       {{"記録", 2, 3}, {"ないアプリ", 0, 1}, {"シャットダウン", 1, 0}}},
      {"swap with a tile",
       cell_point(2, 3),
       cell_point(0, 1),
       false,
       {{"記録", 0, 1}, {"ないアプリ", 2, 3}, {"シャットダウン", 1, 0}}},
      {"Ctrl copies to a free cell",
       cell_point(1, 0),
       cell_point(1, 2),
       true,
       {{"記録", 0, 1}, {"ないアプリ", 2, 3}, {"シャットダウン", 1, 0}, {"シャットダウン", 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(drag(c.from, {}, c.to, c.ctrl));
    const auto saved = saved_change();
    ASSERT_TRUE(saved);
    const model::Tab& first = saved->library.tabs[0];
    EXPECT_EQ(first.items.size(), c.expected.size());
    for (const auto& [name, row, col] : c.expected) {
      const model::Item* item = item_at(first, row, col);
      ASSERT_TRUE(item) << name << " missing at " << row << ", " << col;
      EXPECT_EQ(item->name, name);
    }
    config_ = *saved;
  }
  // A copy never lands on a tile: the release does nothing.
  ASSERT_TRUE(drag(cell_point(1, 0), {}, cell_point(0, 1), true));
  expect_unsaved();
}

TEST_F(E2eInput, DropsOnTabHeaders) {
  // Without Ctrl onto its own tab's header: nothing.
  ASSERT_TRUE(drag(cell_point(0, 0), {}, tab_point(0)));
  expect_unsaved();
  // A copy onto a full tab: a warning, nothing changed.
  ASSERT_TRUE(drag(cell_point(0, 0), {}, tab_point(2), true));
  const auto box = wait_message_box(program_->id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "空きがないため複製できませんでした");
  close_message_box(box->hwnd);
  expect_unsaved();
  // A copy onto the header of a tab with room: its first free cell.
  ASSERT_TRUE(drag(cell_point(0, 0), {}, tab_point(1), true));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  const model::Item* copy = item_at(saved->library.tabs[1], 1, 0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "記録");
  EXPECT_TRUE(item_at(saved->library.tabs[0], 0, 0)) << "the original stays";
}

TEST_F(E2eInput, RestingOverATabHeaderShowsItForTheDrop) {
  ASSERT_TRUE(drag(cell_point(0, 0), {tab_point(1)}, cell_point(1, 1)));
  // The tab switch under the drag saves too, before the drop does.
  const auto saved = saved_when([](const model::Config& config) {
    return config.library.tabs.size() > 1 && item_at(config.library.tabs[1], 1, 1);
  });
  ASSERT_TRUE(saved) << "the dropped tile was not saved in the shown tab";
  EXPECT_EQ(saved->library.last_tab, 1u);
  EXPECT_EQ(item_at(saved->library.tabs[0], 0, 0), nullptr);
  const model::Item* moved = item_at(saved->library.tabs[1], 1, 1);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->name, "記録");
}

TEST_F(E2eInput, DraggedTabsReorderOnlyWhenTheSlotChangesTheOrder) {
  // Released on its own place: nothing.
  ASSERT_TRUE(drag(tab_point(0), {}, tab_point(0)));
  expect_unsaved();
  const layout::Layout m = metrics();
  const std::int32_t end_x = layout::tab_left_x(m, 3, 3);
  const layout::Rect strip = layout::tab_rect(m, 2, 3);
  const POINT after_last{origin_.x + end_x - 2, origin_.y + (strip.top + strip.bottom) / 2};
  ASSERT_TRUE(drag(tab_point(0), {}, after_last));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->library.tabs.size(), 3u);
  EXPECT_EQ(saved->library.tabs[0].name, "二");
  EXPECT_EQ(saved->library.tabs[1].name, "三");
  EXPECT_EQ(saved->library.tabs[2].name, "一");
  EXPECT_EQ(saved->library.last_tab, 2u) << "the shown tab stays the same tab";
}

TEST_F(E2eInput, TheWheelStepsThroughTheTabs) {
  // Towards the user: the next tab.
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(1, 1)) + " click 5"));
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.last_tab, 1u);
  config_ = *saved;
  ASSERT_TRUE(xdotool("click 4"));
  saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.last_tab, 0u);
  config_ = *saved;
  // Away from the user at the first tab: it stays.
  ASSERT_TRUE(xdotool("click 4"));
  expect_unsaved();
}

TEST_F(E2eInput, TheRightEdgeResizesTheGridAndEscPutsItBack) {
  const layout::Layout m = metrics();
  const layout::Size size = layout::window_size(m);
  const layout::Rect cell = layout::cell_rect(m, 1, 0);
  const int cell_width = cell.right - cell.left;
  const POINT edge{origin_.x + size.width - 2, origin_.y + (cell.top + cell.bottom) / 2};
  const POINT wider{edge.x + 2 * cell_width, edge.y + cell_width};

  // Esc in the middle of the drag: the old size comes back and nothing is saved.
  ASSERT_TRUE(xdotool("mousemove " + at(edge) + " mousedown 1 mousemove " + at(wider) +
                      " sleep 0.2 key Escape mouseup 1"));
  // The program may not have read the last events yet when xdotool returns.
  EXPECT_TRUE(wait_until([&] {
    const auto cancelled = window_info(window_);
    return cancelled && cancelled->width() == size.width;
  })) << "width "
      << window_info(window_).value_or(WindowInfo{}).width();
  expect_unsaved();

  ASSERT_TRUE(drag(edge, {}, wider));
  const auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->library.cols, 6);
  EXPECT_EQ(saved->library.rows, 3) << "the right edge never changes the rows";
  config_ = *saved;
  const auto resized = window_info(window_);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->width(), layout::window_size(metrics()).width);
  EXPECT_EQ(resized->rect.left, origin_.x) << "the top-left corner never moves";
}

// A grid larger than the screen, as a hand-edited file or a grown tile size
// can give: one tab with a tile in its first and its last cell.
class E2eOversizedGrid : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = model::first_run_config();
    config_.library.cols = 40;
    config_.library.rows = 30;
    config_.library.tabs[0].items.push_back(
        tile(model::ItemKind::url, "最初", "https://example.invalid/", 0, 0));
    config_.library.tabs[0].items.push_back(
        tile(model::ItemKind::url, "最後", "https://example.invalid/", 29, 39));
    start_shown();
  }

  RECT rect() const { return window_info(window_).value_or(WindowInfo{}).rect; }

  // Waits until the window has the size of the grid in config_.
  bool sized_as_saved() const {
    const layout::Size wanted = layout::size_within(
        layout::window_size(metrics()),
        layout::Rect{work_area().left, work_area().top, work_area().right, work_area().bottom});
    return wait_until([&] {
      const RECT r = rect();
      return r.right - r.left == wanted.width && r.bottom - r.top == wanted.height;
    });
  }
};

// Shown inside the work area, the window has its grips at its own edges:
// dragging them makes the grid smaller, and the edge follows the pointer.
TEST_F(E2eOversizedGrid, IsShownInsideTheWorkAreaAndShrinksByItsEdges) {
  const RECT area = work_area();
  ASSERT_EQ(describe(rect()), describe(area)) << "as large as the work area, and no larger";
  const int tolerance = metrics().cell / 2 + 2;

  const int mid_y = (area.top + area.bottom) / 2;
  const POINT right_edge{area.right - 2, mid_y};
  const POINT to_the_left{right_edge.x - 300, mid_y};
  ASSERT_TRUE(drag(right_edge, {}, to_the_left));
  auto saved = saved_change();
  ASSERT_TRUE(saved) << "dragging the right edge changed nothing";
  EXPECT_LT(saved->library.cols, 40);
  EXPECT_EQ(saved->library.rows, 30) << "the right edge never changes the rows";
  config_ = *saved;
  ASSERT_TRUE(sized_as_saved()) << describe(rect());
  EXPECT_LE(std::abs(rect().right - (to_the_left.x + 2)), tolerance) << describe(rect());
  EXPECT_EQ(rect().bottom, area.bottom) << "still as high as the work area";

  const int mid_x = (rect().left + rect().right) / 2;
  const POINT bottom_edge{mid_x, area.bottom - 2};
  const POINT upwards{mid_x, bottom_edge.y - 250};
  ASSERT_TRUE(drag(bottom_edge, {}, upwards));
  saved = saved_change();
  ASSERT_TRUE(saved) << "dragging the bottom edge changed nothing";
  EXPECT_EQ(saved->library.cols, config_.library.cols) << "the bottom edge never changes columns";
  EXPECT_LT(saved->library.rows, 30);
  config_ = *saved;
  ASSERT_TRUE(sized_as_saved()) << describe(rect());
  EXPECT_LE(std::abs(rect().bottom - (upwards.y + 2)), tolerance) << describe(rect());
  EXPECT_EQ(rect().left, area.left) << "the top-left corner never moves";
  EXPECT_EQ(rect().top, area.top);
}

}  // namespace
}  // namespace e2e
