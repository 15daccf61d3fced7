// A folder tile held down with the mouse pops up the folder's contents: the
// menu read back from inside the program, a submenu of a folder that cannot
// be read, and a double click on a submenu opening that folder.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

struct MenuLine {
  bool grey = false;
  bool submenu = false;
  RECT rect{};
  std::string text;
  std::string first_below;  // a submenu's first item
};

DWORD process_of(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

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

// The program's pop-up menu windows that are up.
std::vector<HWND> popup_menus_of(DWORD process_id) {
  return shown_windows([&](HWND window) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    return std::wstring_view(cls) == L"#32768" && process_of(window) == process_id;
  });
}

HWND popup_menu_of(DWORD process_id) {
  const std::vector<HWND> menus = popup_menus_of(process_id);
  return menus.empty() ? nullptr : menus.front();
}

// The items of the menu that the window shows, read by the probe hook on
// the menu's own thread.
std::optional<std::vector<MenuLine>> read_menu(HWND menu_window) {
  const DWORD process = process_of(menu_window);
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     (L"vorlapan-menu-" + std::to_wstring(process) + L".txt");
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  const HMODULE probe = LoadLibraryW(dos_path(VORLAPAN_MENU_PROBE).c_str());
  const auto hook_proc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(probe, "menu_probe_hook")));
  if (!hook_proc) return std::nullopt;
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, hook_proc, probe,
                                       GetWindowThreadProcessId(menu_window, nullptr));
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(menu_window, RegisterWindowMessageW(L"VorlapanMenuProbe"), 0, 0,
                      SMTO_ABORTIFHUNG, 5000, &answer);
  if (hook) UnhookWindowsHookEx(hook);
  const auto bytes = read_file(file);
  std::filesystem::remove(file, ignored);
  if (!bytes) return std::nullopt;
  std::vector<MenuLine> lines;
  std::size_t start = 0;
  while (start < bytes->size()) {
    const std::size_t end = bytes->find('\n', start);
    const std::string line = bytes->substr(start, end - start);
    MenuLine read;
    read.grey = line.size() > 0 && line[0] == 'G';
    read.submenu = line.size() > 1 && line[1] == 'S';
    int text_at = 0;
    if (line.size() > 2 && std::sscanf(line.c_str() + 2, "%ld %ld %ld %ld %n", &read.rect.left,
                                       &read.rect.top, &read.rect.right, &read.rect.bottom,
                                       &text_at) == 4) {
      read.text = line.substr(2 + static_cast<std::size_t>(text_at));
      if (const std::size_t tab = read.text.find('\t'); tab != std::string::npos) {
        read.first_below = read.text.substr(tab + 1);
        read.text.resize(tab);
      }
      lines.push_back(std::move(read));
    }
    start = end == std::string::npos ? bytes->size() : end + 1;
  }
  return lines;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class E2eFolderMenu : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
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

  static constexpr int FOLDERS = 60;
  std::filesystem::path folder_;
};

TEST_F(E2eFolderMenu, HoldingAFolderTileShowsItsEntriesAndTheCountOfTheRest) {
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(0, 0)) + " mousedown 1"));
  HWND menu = nullptr;
  ASSERT_TRUE(wait_until([&] { return (menu = popup_menu_of(program_->id())) != nullptr; }))
      << "no menu after holding the button";
  const auto lines = read_menu(menu);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 301u);
  for (int i = 0; i < FOLDERS; ++i) {
    EXPECT_EQ((*lines)[i].text, "d" + two_digits(i));
    EXPECT_TRUE((*lines)[i].submenu) << i;
    EXPECT_EQ((*lines)[i].first_below, "読み込み中…") << "a submenu fills as it opens";
  }
  EXPECT_EQ((*lines)[FOLDERS].text, "f1000.txt");
  EXPECT_FALSE((*lines)[FOLDERS].submenu);
  EXPECT_FALSE((*lines)[FOLDERS].grey);
  EXPECT_EQ((*lines)[299].text, "f1" + std::to_string(299 - FOLDERS) + ".txt");
  EXPECT_EQ(lines->back().text, "…ほか 50 件");
  EXPECT_TRUE(lines->back().grey);

  ASSERT_TRUE(xdotool("key Escape mouseup 1"));
  EXPECT_TRUE(wait_until([&] { return !popup_menu_of(program_->id()); }));
  EXPECT_TRUE(is_visible(window_)) << "the menu kept the window up";
  expect_unsaved();
}

// A folder gone by the time its submenu opens cannot be read: its submenu
// says so instead of waiting for ever. It is one of those not read ahead, so
// the menu asks for it only as it opens.
TEST_F(E2eFolderMenu, ASubmenuOfAFolderThatCannotBeReadShowsNoAnswer) {
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(0, 0)) + " mousedown 1"));
  HWND menu = nullptr;
  ASSERT_TRUE(wait_until([&] { return (menu = popup_menu_of(program_->id())) != nullptr; }));
  ASSERT_TRUE(xdotool("mouseup 1"));
  const int gone = FOLDERS - 5;
  std::filesystem::remove(folder_ / to_utf16("d" + two_digits(gone)));
  std::string keys = "key Home";
  for (int i = 0; i < gone; ++i) keys += " Down";
  ASSERT_TRUE(xdotool(keys + " Right"));
  std::optional<std::vector<MenuLine>> below;
  EXPECT_TRUE(wait_until([&] {
    const std::vector<HWND> menus = popup_menus_of(program_->id());
    if (menus.size() < 2) return false;
    for (HWND shown : menus) {
      auto lines = read_menu(shown);
      if (lines && lines->size() == 1 && lines->front().text == "(応答なし)") below = lines;
    }
    return below.has_value();
  })) << "no submenu that tells the folder cannot be read";
  if (below) {
    EXPECT_TRUE(below->front().grey);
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
  ASSERT_TRUE(xdotool("mousemove " + at(cell_point(0, 0)) + " mousedown 1"));
  HWND menu = nullptr;
  ASSERT_TRUE(wait_until([&] { return (menu = popup_menu_of(program_->id())) != nullptr; }));
  ASSERT_TRUE(xdotool("mouseup 1"));
  const auto lines = read_menu(menu);
  ASSERT_TRUE(lines);
  ASSERT_FALSE(lines->empty());
  const MenuLine& d00 = lines->front();
  ASSERT_EQ(d00.text, "d00");
  ASSERT_LT(d00.rect.top, d00.rect.bottom) << "d00 is scrolled out of sight";
  const POINT first{d00.rect.left + 20, (d00.rect.top + d00.rect.bottom) / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(first) + " sleep 0.3 click --repeat 2 --delay 80 1"));
  EXPECT_TRUE(wait_until([&] { return !popup_menu_of(program_->id()); }))
      << "the double click closed the whole menu";
  const bool opened = wait_until([] { return !windows_titled(L"d00").empty(); }, 15s);
  if (!opened) screenshot("folder-not-opened");
  EXPECT_TRUE(opened) << "the folder was opened; " << describe(message_boxes(program_->id()));
  // The folder's window is closed, so that no later test sees it.
  for (HWND shown : windows_titled(L"d00")) PostMessageW(shown, WM_CLOSE, 0, 0);
  EXPECT_TRUE(wait_until([] { return windows_titled(L"d00").empty(); }));
}

}  // namespace
}  // namespace e2e
