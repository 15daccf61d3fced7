// A folder tile's pop-up menu on the program's window procedure: the
// folders read on the listing workers, the menus filled from what came back,
// and what the menus show while a listing is late, refused or on the network.
#include "app/window/foldermenu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/win/text.h"
#include "app/win/util.h"
#include "app/window/window.h"
#include "tests/app/fake_share.h"
#include "tests/app/shell_links.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr wchar_t TEST_CLASS[] = L"VorlapanFolderMenuTest";

std::string utf8(const fs::path& path) { return win::to_utf8(path.wstring()); }

bool write_link(const fs::path& at, const std::wstring& target) {
  return test::write_link(at, {.target = target});
}

// One item of a menu as the user sees it.
struct MenuItem {
  std::string text;
  bool grey = false;
  UINT id = 0;
  HMENU submenu = nullptr;
};

std::vector<MenuItem> items_of(HMENU menu) {
  std::vector<MenuItem> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 512;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    items.push_back({win::to_utf8(text), (info.fState & MFS_GRAYED) != 0, info.wID, info.hSubMenu});
  }
  return items;
}

std::vector<std::string> texts_of(HMENU menu) {
  std::vector<std::string> texts;
  for (const MenuItem& item : items_of(menu)) texts.push_back(item.text);
  return texts;
}

class FolderMenu : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    folder_ = test::fresh_temp_path(L"foldermenu");
    fs::create_directories(folder_);
    state_ = std::make_unique<window::WindowState>();
    state_->data_dir = folder_ / L"data";
    model::Config config = model::first_run_config();
    model::Item tile;
    tile.kind = model::ItemKind::folder;
    tile.name = "フォルダ";
    tile.target = utf8(folder_ / L"top");
    config.library.tabs[0].items.push_back(tile);
    state_->change_config() = std::move(config);
    hwnd_ = test::state_window(TEST_CLASS, *state_, 600, 500);
    ASSERT_TRUE(hwnd_);
    fs::create_directories(top());
  }
  void TearDown() override {
    KillTimer(hwnd_, window::TIMER_FOLDER_HOLD);
    test::destroy_state_window(hwnd_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    CoUninitialize();
  }

  fs::path top() const { return folder_ / L"top"; }
  model::Item& tile() { return state_->change_config().library.tabs[0].items[0]; }

  // A press on the folder tile, as the window procedure passes it on. Its
  // hold would track a menu inside the test, which would wait there for a
  // user: the tests build the menus themselves.
  void press() {
    const layout::Rect r = layout::cell_rect(window::layout_metrics(*state_), 0, 0);
    foldermenu::on_press(*state_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    KillTimer(hwnd_, window::TIMER_FOLDER_HOLD);
  }

  // Lets the window take what the listing workers post, until the folder's
  // listing is in.
  bool listed(const std::string& folder) {
    for (int i = 0; i < 500; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      const auto& cache = state_->folder_menu->cache;
      if (const auto found = cache.find(folder);
          found != cache.end() && !std::holds_alternative<foldermenu::Pending>(found->second))
        return true;
      Sleep(10);
    }
    return false;
  }

  // The root menu as it would open now, of the folder the tile names.
  HMENU root() {
    menus_.emplace_back(CreatePopupMenu());
    foldermenu::fill(*state_->folder_menu, hwnd_, menus_.back().get(),
                     util::expand_env(tile().target));
    foldermenu::on_init_popup(*state_, menus_.back().get());
    return menus_.back().get();
  }

  struct MenuDestroyer {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
  };
  fs::path folder_;
  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
  std::vector<std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>> menus_;
};

TEST_F(FolderMenu, AHeldFolderShowsItsFoldersAsSubmenusAndItsFilesAsCommands) {
  fs::create_directories(top() / L"B 子");
  fs::create_directories(top() / L"a");
  fs::create_directories(top() / L"a" / L"深い");
  fs::create_directories(folder_ / L"elsewhere");
  std::ofstream(top() / L"Tom & Jerry.txt") << "x";
  std::ofstream(top() / L"hidden.txt") << "x";
  SetFileAttributesW((top() / L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(write_link(top() / L"Elsewhere.lnk", (folder_ / L"elsewhere").wstring()));
  ASSERT_TRUE(write_link(top() / L"Home.lnk", top().wstring()));
  ASSERT_TRUE(write_link(top() / L"Up.lnk", folder_.wstring()));

  press();
  EXPECT_TRUE(state_->folder_hold);
  ASSERT_TRUE(listed(tile().target));
  // The hold read the child folders too, before any menu is up.
  ASSERT_TRUE(listed(utf8(top() / L"a")));
  ASSERT_TRUE(listed(utf8(folder_ / L"elsewhere")));

  const HMENU menu = root();
  const std::vector<MenuItem> items = items_of(menu);
  ASSERT_EQ(texts_of(menu), (std::vector<std::string>{"a", "B 子", "Elsewhere", "Home", "Up",
                                                       "Tom && Jerry.txt"}));
  EXPECT_TRUE(items[0].submenu && items[1].submenu && items[2].submenu);
  EXPECT_FALSE(items[3].submenu) << "a shortcut to the folder itself is a command";
  EXPECT_FALSE(items[4].submenu) << "a shortcut above it too";
  EXPECT_FALSE(items[5].submenu);
  const auto& commands = state_->folder_menu->commands;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(items[5].id, 3u);
  EXPECT_EQ(commands[2].path, utf8(top() / L"Tom & Jerry.txt"));
  EXPECT_FALSE(commands[2].is_folder);
  EXPECT_TRUE(commands[0].is_folder);

  // A read-ahead submenu is full when it opens; one not read ahead loads.
  foldermenu::on_init_popup(*state_, items[0].submenu);
  EXPECT_EQ(texts_of(items[0].submenu), std::vector<std::string>{"深い"});
  foldermenu::on_init_popup(*state_, items[1].submenu);
  EXPECT_EQ(texts_of(items[1].submenu), std::vector<std::string>{"(空)"});
  const HMENU deeper = items_of(items[0].submenu)[0].submenu;
  foldermenu::on_init_popup(*state_, deeper);
  EXPECT_EQ(texts_of(deeper), std::vector<std::string>{"読み込み中…"});
  ASSERT_TRUE(listed(utf8(top() / L"a" / L"深い")));
  EXPECT_EQ(texts_of(deeper), std::vector<std::string>{"(空)"}) << "refilled while open";
}

TEST_F(FolderMenu, ALateListingGivesUpAfterTwoSecondsForTheRestOfTheMenu) {
  press();
  ASSERT_TRUE(listed(tile().target));
  auto& cache = state_->folder_menu->cache;
  const std::string slow = utf8(folder_ / L"slow");
  cache.insert_or_assign(slow, foldermenu::Pending{foldermenu::Clock::now() - 1s});
  const HMENU menu = CreatePopupMenu();
  menus_.emplace_back(menu);
  foldermenu::fill(*state_->folder_menu, hwnd_, menu, slow);
  foldermenu::on_poll_timer(*state_);
  EXPECT_EQ(texts_of(menu), std::vector<std::string>{"読み込み中…"});

  cache.insert_or_assign(slow, foldermenu::Pending{foldermenu::Clock::now() - 2s});
  foldermenu::on_poll_timer(*state_);
  EXPECT_EQ(texts_of(menu), std::vector<std::string>{"(応答なし)"});
  EXPECT_TRUE(items_of(menu)[0].grey);

  folder::FolderListing late;
  late.entries.push_back({"late.txt", std::nullopt, false});
  ASSERT_TRUE(foldermenu::post_listing(hwnd_, slow, late));
  MSG msg;
  while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(texts_of(menu), std::vector<std::string>{"(応答なし)"}) << "it stays";
}

TEST_F(FolderMenu, AFolderNoWorkerTakesIsUnreadableAtOnceAndTheProgramGoesOn) {
  state_->listing_workers =
      workers::BoundedPool::make(4, 0, [](std::function<void()>) { return false; });
  press();
  EXPECT_TRUE(state_->folder_hold);
  EXPECT_TRUE(std::holds_alternative<foldermenu::Failed>(
      state_->folder_menu->cache.at(tile().target)));
  EXPECT_EQ(texts_of(root()), std::vector<std::string>{"(応答なし)"});

  fs::remove_all(top());
  state_->listing_workers.reset();
  press();
  ASSERT_TRUE(listed(tile().target));
  EXPECT_EQ(texts_of(root()), std::vector<std::string>{"(応答なし)"}) << "a missing folder";
}

struct OverflowCase {
  int files;
  std::vector<std::string> last_two;  // the menu's last two items
};

TEST_F(FolderMenu, AMenuOfManyEntriesEndsWithTheCountOfTheRest) {
  const OverflowCase cases[] = {
      {300, {"f1298", "f1299"}},
      {301, {"f1299", "…ほか 1 件"}},
      {305, {"f1299", "…ほか 5 件"}},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.files);
    fs::remove_all(top());
    fs::create_directories(top());
    for (int i = 0; i < c.files; ++i)
      std::ofstream(top() / (L"f" + std::to_wstring(1000 + i))) << "";
    press();
    ASSERT_TRUE(listed(tile().target));
    const HMENU menu = root();
    const std::vector<MenuItem> items = items_of(menu);
    ASSERT_EQ(items.size(), c.files > 300 ? 301u : 300u);
    EXPECT_EQ(items.front().text, "f1000");
    EXPECT_EQ((std::vector<std::string>{items[items.size() - 2].text, items.back().text}),
              c.last_two);
    EXPECT_EQ(items.back().grey, c.files > 300) << "only the count of the rest is grey";
  }
}

// A target naming its folder through environment variables is read where
// the launcher would open it.
TEST_F(FolderMenu, AFolderNamedThroughAVariableIsTheOneListed) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"VORLAPAN_MENU_FOLDER", folder_.wstring().c_str()));
  tile().target = "%VORLAPAN_MENU_FOLDER%\\top";
  fs::create_directories(top() / L"子");
  std::ofstream(top() / L"中身.txt") << "x";
  press();
  const std::string expanded = utf8(top());
  ASSERT_TRUE(listed(expanded));
  ASSERT_TRUE(listed(utf8(top() / L"子"))) << "its child folders are read ahead too";
  EXPECT_FALSE(state_->folder_menu->cache.contains(tile().target));
  EXPECT_EQ(texts_of(root()), (std::vector<std::string>{"子", "中身.txt"}));
  ASSERT_EQ(state_->folder_menu->commands.size(), 1u);
  EXPECT_EQ(state_->folder_menu->commands[0].path, utf8(top() / L"中身.txt"));
  SetEnvironmentVariableW(L"VORLAPAN_MENU_FOLDER", nullptr);
}

// The share is served by Wine from its prefix: whatever reads it ahead of
// the user finds it.
TEST_F(FolderMenu, NothingOnTheNetworkIsReadBeforeTheUserOpensIt) {
  const test::FakeShare share(L"vorlapanhost", L"menus");
  if (!share) GTEST_SKIP() << "no Wine prefix to serve a share from";
  fs::create_directories(share.local() / L"inside");
  ASSERT_TRUE(write_link(top() / L"Server.lnk", share.unc()));
  ASSERT_TRUE(test::store_folder_attribute(top() / L"Server.lnk"));
  fs::create_directories(top() / L"local");

  press();
  ASSERT_TRUE(listed(tile().target));
  ASSERT_TRUE(listed(utf8(top() / L"local")));
  const auto& entries =
      std::get<foldermenu::Loaded>(state_->folder_menu->cache.at(tile().target)).listing.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].folder_target, win::to_utf8(share.unc())) << "a folder, as stored";
  EXPECT_FALSE(state_->folder_menu->cache.contains(win::to_utf8(share.unc())))
      << "a shortcut to a share is not read ahead";

  tile().target = win::to_utf8(share.unc());
  press();
  EXPECT_TRUE(state_->folder_hold);
  EXPECT_TRUE(state_->folder_menu->cache.empty()) << "nor is a folder tile on the network";
  const HMENU menu = root();
  EXPECT_EQ(texts_of(menu), std::vector<std::string>{"読み込み中…"});
  ASSERT_TRUE(listed(tile().target)) << "the opened menu reads it";
  EXPECT_EQ(texts_of(menu), std::vector<std::string>{"inside"});
}

}  // namespace
