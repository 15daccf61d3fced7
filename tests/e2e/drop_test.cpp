// Files dragged with the mouse out of another program's window onto the
// launcher: onto a cell, onto a tab header and onto a list page, each drop
// read back from config.json; a dropped shortcut becomes a tile of its
// program with its icon in the files folder, and starts it with its
// arguments.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win/handle.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

// Makes a shortcut as a user's desktop holds one.
bool write_link(const std::filesystem::path& at, const std::wstring& target,
                const std::wstring& arguments, const std::wstring& icon_file, int icon_index) {
  win::ComPtr<IShellLinkW> link;
  win::ComPtr<IPersistFile> file;
  return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&link))) &&
         SUCCEEDED(link.As(&file)) && SUCCEEDED(link->SetPath(target.c_str())) &&
         SUCCEEDED(link->SetArguments(arguments.c_str())) &&
         SUCCEEDED(link->SetIconLocation(icon_file.c_str(), icon_index)) &&
         SUCCEEDED(file->Save(at.c_str(), TRUE));
}

std::wstring window_title(HWND window) {
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  return title;
}

class E2eDrop : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    files_ = temp_folder() / L"Vorlapanドロップ";
    std::filesystem::remove_all(files_);
    std::filesystem::create_directories(files_);
    config_ = model::first_run_config();
    config_.library.tabs = {
        tab("一", {tile(model::ItemKind::url, "u", "https://example.invalid/", 1, 3)}),
        tab("二", {tile(model::ItemKind::url, "v", "https://example.invalid/", 0, 0)})};
    config_.library.tabs[1].view = model::View::list;
    start_shown();
    // Pinned, the window stays while the other program takes the foreground.
    ASSERT_TRUE(click(screen_point(layout::button_rect(metrics()))));
    ASSERT_TRUE(sync_with(window_));
  }
  void TearDown() override {
    LauncherTest::TearDown();
    CoUninitialize();
    std::error_code ignored;
    std::filesystem::remove_all(files_, ignored);
  }

  // Drags the file out of another program's window and drops it at the
  // point, resting on the way and calling `while_over` there before the
  // button goes up; the effect the drag ended with.
  std::wstring drop(const std::filesystem::path& file, POINT to,
                    const std::function<void()>& while_over = [] {}) {
    const RECT place{10, 10, 170, 110};
    auto source = Process::start(dos_path(VORLAPAN_DROP_SOURCE),
                                 placement_arguments(place) + L" \"" + file.wstring() + L"\"");
    if (!source) return L"no drop source";
    processes_.push_back(std::move(*source));
    const DWORD id = processes_.back().id();
    HWND window = nullptr;
    wait_until([&] {
      window = find_window(id, L"VorlapanDropSource");
      return window && window_title(window) == L"drop source: ready";
    });
    if (!window) return L"no drop source window";
    const POINT from{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    const std::string script = "mousemove " + at(from) + " sleep 0.2 mousedown 1 sleep 0.2 " +
                               "mousemove " + at(POINT{from.x + 20, from.y + 20}) + " sleep 0.2 " +
                               "mousemove " + at(POINT{to.x - 5, to.y - 5}) + " sleep 0.2 " +
                               "mousemove " + at(to) + " sleep 0.6";
    if (!xdotool(script)) return L"no xdotool";
    while_over();
    if (!xdotool("mouseup 1")) return L"no xdotool";
    std::wstring title;
    wait_until([&] {
      title = window_title(window);
      return title.rfind(L"drop source: effect=", 0) == 0;
    });
    processes_.back().kill();
    return title;
  }

  // config.json once it satisfies the condition.
  std::optional<model::Config> saved_when(const std::function<bool(const model::Config&)>& holds) {
    std::optional<model::Config> saved;
    wait_until([&] {
      const auto bytes = read_file(data_file(L"config.json"));
      if (!bytes) return false;
      auto config = model::config_from_json(*bytes);
      if (!config || !holds(*config)) return false;
      saved = std::move(*config);
      return true;
    });
    return saved;
  }

  std::filesystem::path files_;
};

TEST_F(E2eDrop, FilesDroppedOnACellATabHeaderAndAListPageBecomeTilesThere) {
  const std::filesystem::path first = files_ / L"落とす.txt";
  const std::filesystem::path second = files_ / L"二つ目.txt";
  ASSERT_TRUE(write_file(first, "1"));
  ASSERT_TRUE(write_file(second, "2"));
  const std::filesystem::path link = files_ / L"記録.lnk";
  ASSERT_TRUE(write_link(link, to_utf16(recorder_path()), L"--from-link \"two words\"",
                         L"%SystemRoot%\\system32\\shell32.dll", 3));

  // The cell under the drag has the drop frame at its tile's edge.
  const layout::Rect cell = layout::tile_rect(metrics(), 2, 2);
  const POINT frame{origin_.x + cell.left + 1, origin_.y + (cell.top + cell.bottom) / 2};
  const std::uint32_t drop_frame = render::palette_for(config_.settings.theme).drop_cell;
  bool framed = false;
  EXPECT_EQ(drop(first, cell_point(2, 2),
                 [&] {
                   framed = wait_until(
                       [&] { return near_colour(screen_pixel(frame.x, frame.y), drop_frame); });
                   if (!framed) screenshot("drop-frame");
                 }),
            L"drop source: effect=1");
  EXPECT_TRUE(framed) << "no drop frame while the drag was over the cell";
  EXPECT_TRUE(wait_until([&] { return !near_colour(screen_pixel(frame.x, frame.y), drop_frame); }))
      << "the drop frame stayed after the drop";
  auto saved = saved_when([](const model::Config& c) { return item_at(c.library.tabs[0], 2, 2); });
  ASSERT_TRUE(saved) << "onto a cell";
  EXPECT_EQ(item_at(saved->library.tabs[0], 2, 2)->name, "落とす");

  // Resting over the header shows that tab; the drop goes to its first free cell.
  EXPECT_EQ(drop(second, tab_point(1)), L"drop source: effect=1");
  saved = saved_when([](const model::Config& c) { return item_at(c.library.tabs[1], 0, 1); });
  ASSERT_TRUE(saved) << "onto a tab header";
  EXPECT_EQ(item_at(saved->library.tabs[1], 0, 1)->name, "二つ目");
  EXPECT_EQ(saved->library.last_tab, 1u) << "the header shown under the drag";

  const layout::Rect page = layout::grid_area_rect(metrics());
  const POINT on_page = screen_point(layout::Rect{page.left, page.bottom - 40, page.right,
                                                  page.bottom - 20});
  EXPECT_EQ(drop(link, on_page), L"drop source: effect=1");
  saved = saved_when([](const model::Config& c) { return item_at(c.library.tabs[1], 0, 2); });
  ASSERT_TRUE(saved) << "onto a list page";
  const model::Item& from_link = *item_at(saved->library.tabs[1], 0, 2);
  EXPECT_EQ(from_link.name, "記録");
  EXPECT_EQ(from_link.kind, model::ItemKind::app);
  EXPECT_EQ(from_link.target, recorder_path());
  EXPECT_EQ(from_link.params, "--from-link \"two words\"");
  ASSERT_TRUE(from_link.icon);
  EXPECT_EQ(std::filesystem::path(to_utf16(from_link.icon->file)),
            data_dir() / L"files" / L"記録.ico");
  const auto ico = read_file(data_dir() / L"files" / L"記録.ico");
  ASSERT_TRUE(ico) << "no icon file";
  // An icon directory (reserved 0, type 1) of at least one image.
  ASSERT_GE(ico->size(), 6u);
  EXPECT_EQ(ico->substr(0, 4), std::string("\0\0\1\0", 4));
  EXPECT_GE(static_cast<unsigned char>((*ico)[4]) | static_cast<unsigned char>((*ico)[5]) << 8, 1);

  // Its arguments reach the program as they were written.
  config_ = *saved;
  ASSERT_TRUE(click(screen_point(layout::list_entry_rect(metrics(), 2, 3))));
  const auto record = recorded();
  ASSERT_TRUE(record) << describe(message_boxes(program_->id()));
  EXPECT_NE(record->find(L"--from-link \"two words\""), std::wstring::npos) << to_utf8(*record);
}

}  // namespace
}  // namespace e2e
