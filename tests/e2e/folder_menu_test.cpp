// A folder tile held down with the mouse pops up the folder's contents: the
// menu read back from inside the program, a submenu of a folder that cannot
// be read, listings that come in while their menus are on the screen, and a
// double click on a submenu opening that folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/fake_share.h"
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

// The keys that open the submenu of the root menu's item at the position.
std::string submenu_keys(int position) {
  std::string keys = "key Home";
  for (int i = 0; i < position; ++i) keys += " Down";
  return keys + " Right";
}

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
    // A share is not read ahead: its listing comes in once the menu is up.
    share_ = std::make_unique<test::FakeShare>(L"vorlapanhost", L"e2emenus");
    config_ = model::first_run_config();
    config_.library.tabs[0].items = {
        tile(model::ItemKind::folder, "大きなフォルダ", to_utf8(folder_.wstring()), 0, 0),
        tile(model::ItemKind::folder, "共有", to_utf8(share_->unc()), 0, 1),
        tile(model::ItemKind::folder, "変数", "%VORLAPAN_E2E_TEMP%\\Vorlapan350", 0, 2)};
    SetEnvironmentVariableW(L"VORLAPAN_E2E_TEMP", temp_folder().wstring().c_str());
    start_shown();
  }
  void TearDown() override {
    xdotool("key Escape");
    LauncherTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Holds the button on the folder tile until its menu is up.
  std::optional<OpenMenu> hold(int col = 0) {
    if (!xdotool("mousemove " + at(cell_point(0, col)) + " mousedown 1")) return std::nullopt;
    return wait_menu(window_);
  }

  static constexpr int FOLDERS = 60;
  std::filesystem::path folder_;
  std::unique_ptr<test::FakeShare> share_;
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

// The launcher opens a target through its environment variables; the menu
// lists the same folder.
TEST_F(E2eFolderMenu, AFolderNamedThroughAVariableShowsItsEntries) {
  const auto lines = hold(2);
  ASSERT_TRUE(lines) << "no menu after holding the button";
  ASSERT_EQ(lines->size(), 301u) << describe(*lines);
  EXPECT_EQ(lines->front().text, "d00");
  ASSERT_TRUE(xdotool("key Escape mouseup 1"));
  EXPECT_TRUE(wait_no_menu(window_));
}

// A folder gone by the time its submenu opens cannot be read: its submenu
// says so instead of waiting for ever. It is one of those not read ahead, so
// the menu asks for it only as it opens.
TEST_F(E2eFolderMenu, ASubmenuOfAFolderThatCannotBeReadShowsNoAnswer) {
  ASSERT_TRUE(hold());
  ASSERT_TRUE(xdotool("mouseup 1"));
  const int gone = FOLDERS - 5;
  std::filesystem::remove(folder_ / to_utf16("d" + two_digits(gone)));
  ASSERT_TRUE(xdotool(submenu_keys(gone)));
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

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Whether something is drawn on the item's line: a pixel of its left half
// that is not the colour at the line's right end, where no text reaches.
bool drawn_on(const MenuItem& item) {
  const int y = (item.rect.top + item.rect.bottom) / 2;
  const auto background = screen_pixel(item.rect.right - 3, y);
  if (!background) return false;
  for (int x = item.rect.left + 2; x < (item.rect.left + item.rect.right) / 2; ++x)
    if (const auto pixel = screen_pixel(x, y); pixel && *pixel != *background) return true;
  return false;
}

// A menu window on the screen tall enough for the menu of `entries` lines it
// shows, whose last line holds its text.
bool shows_late_entries(HWND main_window, int line_height, std::size_t entries) {
  for (const RECT& shown : menu_windows()) {
    if (shown.bottom - shown.top < static_cast<int>(entries) * line_height) continue;
    for (const OpenMenu& menu : open_menus(main_window)) {
      if (menu.size() != entries || !contains(shown, {menu[0].rect.left, menu[0].rect.top}))
        continue;
      if (drawn_on(menu.back())) return true;
    }
  }
  return false;
}

struct LateListingCase {
  std::string_view what;
  int col;                  // the tile held
  std::wstring folder;      // below the tile's folder; where the entries go
  std::string keys;         // what opens the menu that waits for them
  std::size_t menus_shown;  // the path kept open, that menu included
};

// The menu first shows "読み込み中…"; the entries that come in after it is up
// are measured and drawn, with the submenus that led to it still open.
TEST_F(E2eFolderMenu, AListingThatComesInLaterIsDrawnInTheMenuOnTheScreen) {
  ASSERT_TRUE(*share_) << "no Wine prefix to serve a share from";
  const LateListingCase cases[] = {
      {"a child folder past those read ahead", 0, L"d57", submenu_keys(57), 2},
      {"a folder two levels down", 0, L"d00\\孫", "key Home Right Right", 3},
      {"a tile's folder on the network", 1, L"", "", 1},
  };
  constexpr std::size_t ENTRIES = 12;
  for (const LateListingCase& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    const std::filesystem::path base = c.col == 0 ? folder_ : share_->local();
    const std::filesystem::path late = c.folder.empty() ? base : base / c.folder;
    std::filesystem::create_directories(late);
    for (std::size_t i = 0; i < ENTRIES; ++i)
      ASSERT_TRUE(
          write_file(late / to_utf16("late" + two_digits(static_cast<int>(i)) + ".txt"), ""));

    const auto first = hold(c.col);
    ASSERT_TRUE(first) << "no menu after holding the button";
    ASSERT_TRUE(xdotool("mouseup 1"));
    const int line_height = first->front().rect.bottom - first->front().rect.top;
    ASSERT_GT(line_height, 0);
    if (!c.keys.empty()) {
      ASSERT_TRUE(xdotool(c.keys));
    }

    const bool drawn =
        wait_until([&] { return shows_late_entries(window_, line_height, ENTRIES); });
    if (!drawn) screenshot("late-listing-not-drawn");
    EXPECT_TRUE(drawn) << "the entries are not on the screen";
    EXPECT_EQ(menu_windows().size(), c.menus_shown) << "the open submenus were kept";

    std::string escapes = "key";
    for (std::size_t i = 0; i < c.menus_shown; ++i) escapes += " Escape";
    ASSERT_TRUE(xdotool(escapes));
    ASSERT_TRUE(wait_no_menu(window_));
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
