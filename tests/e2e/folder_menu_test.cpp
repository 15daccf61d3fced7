// A folder tile held down with the mouse pops up the folder's contents: the
// menu read back from inside the program, a submenu of a folder that cannot
// be read, and a double click on a submenu opening that folder.
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/launcher_fixture.h"
#include "tests/e2e/popup_menu.h"

namespace e2e {
namespace {

// The visible top-level windows that match, from the top of the screen down.
std::vector<HWND> shown_windows(const std::function<bool(HWND)>& matches) {
  struct Search {
    const std::function<bool(HWND)>& matches;
    std::vector<HWND> found;
  } search{matches, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (IsWindowVisible(window) && s.matches(window)) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class E2eFolderMenu : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    enable_menu_probe();
    folder_ = temp_folder() / L"Vorlapan350";
    std::filesystem::remove_all(folder_);
    // Sixty folders, ten more than are read ahead, and 290 files: 350
    // entries, 300 of them shown.
    for (int i = 0; i < FOLDERS; ++i)
      std::filesystem::create_directories(folder_ / to_utf16("d" + two_digits(i)));
    for (int i = 0; i < 350 - FOLDERS; ++i)
      ASSERT_TRUE(write_file(folder_ / to_utf16("f" + std::to_string(1000 + i) + ".txt"), ""));
    config_ = model::first_run_config();
    config_.library.tabs[0].items = {
        tile(model::ItemKind::folder, "大きなフォルダ", to_utf8(folder_.wstring()), 0, 0)};
    start_shown();
  }
  void TearDown() override {
    xdotool("key Escape");
    LauncherTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Holds the button on the folder tile until its menu is up.
  std::optional<OpenMenu> hold() {
    if (!xdotool("mousemove " + at(cell_point(0, 0)) + " mousedown 1")) return std::nullopt;
    return wait_menu(window_);
  }

  static constexpr int FOLDERS = 60;
  std::filesystem::path folder_;
};

TEST_F(E2eFolderMenu, HoldingAFolderTileShowsItsEntriesAndTheCountOfTheRest) {
  const auto lines = hold();
  ASSERT_TRUE(lines) << "no menu after holding the button";
  ASSERT_EQ(lines->size(), 301u);
  for (int i = 0; i < FOLDERS; ++i) {
    EXPECT_EQ((*lines)[i].text, "d" + two_digits(i));
    EXPECT_TRUE((*lines)[i].submenu) << i;
  }
  EXPECT_EQ((*lines)[FOLDERS].text, "f1000.txt");
  EXPECT_FALSE((*lines)[FOLDERS].submenu);
  EXPECT_FALSE((*lines)[FOLDERS].greyed);
  EXPECT_EQ((*lines)[299].text, "f1" + std::to_string(299 - FOLDERS) + ".txt");
  EXPECT_EQ(lines->back().text, "…ほか 50 件");
  EXPECT_TRUE(lines->back().greyed);

  ASSERT_TRUE(xdotool("key Escape mouseup 1"));
  EXPECT_TRUE(wait_no_menu(window_));
  EXPECT_TRUE(is_visible(window_)) << "the menu kept the window up";
  expect_unsaved();
}

// A folder gone by the time its submenu opens cannot be read: its submenu
// says so instead of waiting for ever. It is one of those not read ahead, so
// the menu asks for it only as it opens.
TEST_F(E2eFolderMenu, ASubmenuOfAFolderThatCannotBeReadShowsNoAnswer) {
  ASSERT_TRUE(hold());
  ASSERT_TRUE(xdotool("mouseup 1"));
  const int gone = FOLDERS - 5;
  std::filesystem::remove(folder_ / to_utf16("d" + two_digits(gone)));
  std::string keys = "key Home";
  for (int i = 0; i < gone; ++i) keys += " Down";
  ASSERT_TRUE(xdotool(keys + " Right"));
  // The submenu shows "読み込み中…" until the listing's failure arrives.
  std::optional<OpenMenu> below;
  EXPECT_TRUE(wait_until([&] {
    for (OpenMenu& shown : open_menus(window_))
      if (shown.size() == 1 && shown.front().text == "(応答なし)") below = std::move(shown);
    return below.has_value();
  })) << "no submenu that tells the folder cannot be read";
  if (below) {
    EXPECT_TRUE(below->front().greyed);
  }
}

// The visible top-level windows whose title holds the text.
std::vector<HWND> windows_titled(std::wstring_view part) {
  return shown_windows([&](HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return std::wstring_view(title).find(part) != std::wstring_view::npos;
  });
}

TEST_F(E2eFolderMenu, ADoubleClickOnASubmenuOpensThatFolder) {
  std::filesystem::create_directories(folder_ / L"d00" / L"開く中身");
  const auto lines = hold();
  ASSERT_TRUE(lines);
  ASSERT_TRUE(xdotool("mouseup 1"));
  const MenuItem& d00 = lines->front();
  ASSERT_EQ(d00.text, "d00");
  ASSERT_LT(d00.rect.top, d00.rect.bottom) << "d00 is scrolled out of sight";
  const POINT first{d00.rect.left + 20, (d00.rect.top + d00.rect.bottom) / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(first) + " sleep 0.3 click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(wait_no_menu(window_)) << "the double click closed the whole menu";
  const bool opened = wait_until([] { return !windows_titled(L"d00").empty(); }, 15s);
  if (!opened) screenshot("folder-not-opened");
  EXPECT_TRUE(opened) << "the folder was opened; " << describe(message_boxes(program_->id()));
  // The folder's window is closed, so that no later test sees it.
  for (HWND shown : windows_titled(L"d00")) PostMessageW(shown, WM_CLOSE, 0, 0);
  EXPECT_TRUE(wait_until([] { return windows_titled(L"d00").empty(); }));
}

}  // namespace
}  // namespace e2e
