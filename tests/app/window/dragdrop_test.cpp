// Files dropped from another program onto the launcher window, through the
// drop target's calls as OLE makes them: where they are taken, where their
// tiles go, and what is refused or warned of.
#include "app/window/dragdrop.h"

#include <windows.h>

#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/store.h"
#include "app/win/com_object.h"
#include "app/win/text.h"
#include "app/window/menus.h"
#include "app/window/window.h"
#include "core/workers.h"
#include "tests/app/hdrop_data.h"
#include "tests/app/shell_links.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t TEST_CLASS[] = L"VorlapanDropTest";

model::Item tile_at(std::uint16_t row, std::uint16_t col) {
  model::Item item;
  item.kind = model::ItemKind::url;
  item.name = "taken";
  item.target = "https://example.invalid/";
  item.row = row;
  item.col = col;
  return item;
}

// Reads and closes the warning boxes of this process from a thread of its
// own, while the window's thread sits in the box.
class BoxCloser {
 public:
  BoxCloser()
      : thread_([this] {
          // A box is read once, and only once its message is there: it can
          // be found before its text is set, and again before it is gone.
          HWND closed = nullptr;
          while (!stop_) {
            const HWND box = own_box();
            wchar_t text[256] = {};
            if (box && box != closed && GetDlgItemTextW(box, 0xFFFF, text, 256) > 0) {
              {
                std::lock_guard lock(mutex_);
                texts_.push_back(win::to_utf8(text));
              }
              PostMessageW(box, WM_COMMAND, IDOK, 0);
              closed = box;
            }
            Sleep(20);
          }
        }) {}
  ~BoxCloser() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  static HWND own_box() {
    for (HWND box = FindWindowW(L"#32770", L"Vorlapan"); box;
         box = FindWindowExW(nullptr, box, L"#32770", L"Vorlapan")) {
      DWORD process = 0;
      GetWindowThreadProcessId(box, &process);
      if (process == GetCurrentProcessId() && IsWindowVisible(box)) return box;
    }
    return nullptr;
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

class FileDrop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    folder_ = test::fresh_temp_path(L"drop");
    fs::create_directories(folder_ / L"data");
    state_ = std::make_unique<window::WindowState>();
    state_->data_dir = folder_ / L"data";
    model::Config config = model::first_run_config();  // 6 × 5
    config.library.tabs[0].items = {tile_at(1, 3)};
    model::Tab full;
    full.name = "満杯";
    for (std::uint16_t row = 0; row < 5; ++row)
      for (std::uint16_t col = 0; col < 6; ++col) full.items.push_back(tile_at(row, col));
    model::Tab one_free = full;
    one_free.name = "あと一つ";
    one_free.items.pop_back();
    config.library.tabs.push_back(std::move(full));
    config.library.tabs.push_back(std::move(one_free));
    state_->change_config() = std::move(config);
    hwnd_ = test::state_window(TEST_CLASS, *state_, 100, 100);
    ASSERT_TRUE(hwnd_);
    SetWindowPos(hwnd_, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window::resize_to_layout(*state_);
    for (const wchar_t* name : {L"a.txt", L"b.exe"}) std::ofstream(folder_ / name) << "x";
    fs::create_directories(folder_ / L"c");
  }
  void TearDown() override {
    KillTimer(hwnd_, window::TIMER_TAB_HOVER);
    test::destroy_state_window(hwnd_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    OleUninitialize();
  }

  POINTL on_screen(const layout::Rect& r) const {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd_, &p);
    return POINTL{p.x, p.y};
  }
  POINTL cell(std::uint16_t row, std::uint16_t col) const {
    return on_screen(layout::cell_rect(window::layout_metrics(*state_), row, col));
  }
  POINTL header(std::uint64_t tab) const {
    return on_screen(layout::tab_rect(window::layout_metrics(*state_), tab,
                                      state_->config.library.tabs.size()));
  }
  std::vector<std::wstring> paths(std::initializer_list<const wchar_t*> names) const {
    std::vector<std::wstring> list;
    for (const wchar_t* name : names) list.push_back((folder_ / name).wstring());
    return list;
  }

  // Drags the data in, over the point and drops it there, as OLE calls the
  // target; the effects it answered at the enter and at the drop.
  std::pair<DWORD, DWORD> drop(const win::ComPtr<IDataObject>& data, POINTL at) {
    DWORD entered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    dragdrop::drag_enter(*state_, data.Get(), at, &entered);
    DWORD dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    dragdrop::drop(*state_, data.Get(), at, &dropped);
    return {entered, dropped};
  }

  // Lets the window take what the drop worker posts, until the tab holds
  // that many tiles.
  bool tiles_in(std::size_t tab, std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (state_->config.library.tabs[tab].items.size() >= count) return true;
      Sleep(10);
    }
    return false;
  }

  const model::Item* item_at(std::size_t tab, std::uint16_t row, std::uint16_t col) const {
    for (const model::Item& item : state_->config.library.tabs[tab].items)
      if (item.row == row && item.col == col) return &item;
    return nullptr;
  }

  // Lets the window take what the drop workers post, until every drop has
  // come back.
  bool drops_back() {
    for (int i = 0; i < 1000; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (state_->drops.pending.empty()) return true;
      Sleep(10);
    }
    return false;
  }

  // The window's menus, boxes and prompts answered in the user's place: a
  // menu chooses the entry of that text, a question is answered Yes, a tab
  // name asked for is "新".
  void answer_modals(std::string choice) {
    state_->modals.track_popup = [choice](HWND, int, int,
                                          std::span<const menu::MenuEntry> entries) {
      for (const menu::MenuEntry& entry : entries)
        if (entry.id != 0 && entry.enabled && entry.text == choice) return entry.id;
      ADD_FAILURE() << "no entry " << choice;
      return 0u;
    };
    state_->modals.message_box = [this](HWND, std::string_view text, UINT) {
      boxes_.emplace_back(text);
      return IDYES;
    };
    state_->modals.prompt = [](HWND, std::string_view, std::string_view, std::string_view) {
      return std::optional<std::string>("新");
    };
  }
  void right_click_tab(std::size_t tab) {
    window::on_context_menu(*state_, layout::HitTab{tab}, std::nullopt, POINT{});
  }

  // Shortcuts to a program, each naming an icon the drop copies into the
  // files folder.
  std::vector<std::wstring> shortcuts(int count) const {
    wchar_t root[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
    std::vector<std::wstring> list;
    for (int i = 0; i < count; ++i) {
      const fs::path at = folder_ / (L"ショートカット" + std::to_wstring(i) + L".lnk");
      EXPECT_TRUE(test::write_link(at, {.target = std::wstring(root) + L"\\notepad.exe",
                                        .icon_file = std::wstring(root) + L"\\system32\\shell32.dll",
                                        .icon_index = 3}));
      list.push_back(at.wstring());
    }
    return list;
  }
  std::vector<fs::path> icon_files() const {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(state_->data_dir / L"files", ignored))
      files.push_back(entry.path());
    return files;
  }

  model::Config saved() const {
    auto loaded = store::load(state_->data_dir);
    auto* config = std::get_if<store::Loaded>(&loaded);
    return config ? config->config : model::Config{};
  }

  fs::path folder_;
  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
  std::vector<std::string> boxes_;  // of answer_modals
};

TEST_F(FileDrop, FilesDroppedOnACellFillItAndTheFreeCellsAfterItAndAreSaved) {
  state_->selection = {edit::CellRef{0, 1, 3}};
  DWORD over = 0;
  const auto data = test::DragData::make(paths({L"a.txt", L"b.exe", L"c"}));
  dragdrop::drag_enter(*state_, data.Get(), cell(1, 2), &over);
  EXPECT_EQ(over, DWORD{DROPEFFECT_COPY});
  EXPECT_TRUE(state_->ole_drag_active);
  EXPECT_EQ(state_->drop_target, (drag::DragTarget{drag::TargetCell{1, 2, 0}}));
  const auto painted = std::get<drag::DraggingTile>(dragdrop::highlighted(*state_));
  EXPECT_EQ(painted.target, (drag::DragTarget{drag::TargetCell{1, 2, 0}})) << "highlighted";
  const auto [entered, dropped] = drop(data, cell(1, 2));
  EXPECT_EQ(dropped, DWORD{DROPEFFECT_COPY});
  EXPECT_FALSE(state_->ole_drag_active);
  EXPECT_EQ(state_->drop_target, drag::DragTarget{drag::TargetNone{}});

  ASSERT_TRUE(tiles_in(0, 4));
  const model::Item* a = item_at(0, 1, 2);
  const model::Item* b = item_at(0, 1, 4);
  const model::Item* c = item_at(0, 1, 5);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->kind, model::ItemKind::file);
  EXPECT_EQ(a->target, win::to_utf8((folder_ / L"a.txt").wstring()));
  EXPECT_EQ(b->kind, model::ItemKind::app);
  EXPECT_EQ(c->kind, model::ItemKind::folder);
  EXPECT_TRUE(state_->selection.empty());
  EXPECT_EQ(saved(), state_->config);
}

TEST_F(FileDrop, WhereFilesAreTakenAndWhereTheirTilesGo) {
  struct Case {
    const char* where;
    POINTL at;
    std::size_t tab;
    std::uint16_t row, col;  // where the first tile lands
  };
  const Case cases[] = {
      {"an occupied cell: the next free one", cell(1, 3), 0, 1, 4},
      {"the header of a tab: its first free cell", header(2), 2, 4, 5},
  };
  for (const Case& c : cases) {
    const std::size_t before = state_->config.library.tabs[c.tab].items.size();
    const auto [entered, dropped] = drop(test::DragData::make(paths({L"a.txt"})), c.at);
    EXPECT_EQ(entered, DWORD{DROPEFFECT_COPY}) << c.where;
    EXPECT_EQ(dropped, DWORD{DROPEFFECT_COPY}) << c.where;
    ASSERT_TRUE(tiles_in(c.tab, before + 1)) << c.where;
    const model::Item* placed = item_at(c.tab, c.row, c.col);
    ASSERT_TRUE(placed) << c.where;
    EXPECT_EQ(placed->name, "a") << c.where;
  }
  EXPECT_EQ(window::current_tab(*state_), 0u) << "a drop does not switch tabs";
}

TEST_F(FileDrop, AListPageTakesFilesAnywhereOnItIntoTheFirstFreeCells) {
  model::Settings& settings = state_->change_config().settings;
  settings.outer_margin = 30;
  state_->change_config().library.tabs[0].view = model::View::list;
  window::resize_to_layout(*state_);
  const layout::Layout metrics = window::layout_metrics(*state_);
  const layout::Rect page = layout::grid_area_rect(metrics);
  // The margin holds no cell, and the line of the one entry names a taken one.
  const POINTL margin = on_screen(layout::Rect{page.left, page.top, page.left + 10, page.top + 10});
  const POINTL entry = on_screen(layout::list_entry_rect(metrics, 0, 1));
  for (const POINTL at : {margin, entry}) {
    const std::size_t before = state_->config.library.tabs[0].items.size();
    const auto [entered, dropped] = drop(test::DragData::make(paths({L"a.txt"})), at);
    EXPECT_EQ(entered, DWORD{DROPEFFECT_COPY});
    ASSERT_TRUE(tiles_in(0, before + 1));
  }
  EXPECT_TRUE(item_at(0, 0, 0) && item_at(0, 0, 1)) << "the first free cells, in order";
}

TEST_F(FileDrop, WhatCannotBeTakenIsRefusedWithoutAHighlight) {
  struct Case {
    const char* what;
    win::ComPtr<IDataObject> data;
    POINTL at;
  };
  const Case cases[] = {
      {"a text from a browser", test::DragData::make(paths({L"a.txt"}), true), cell(0, 0)},
      {"onto the header of a full tab", test::DragData::make(paths({L"a.txt"})), header(1)},
      {"onto the top bar", test::DragData::make(paths({L"a.txt"})),
       on_screen(layout::Rect{0, 0, 4, 4})},
  };
  for (const Case& c : cases) {
    DWORD over = DROPEFFECT_COPY;
    dragdrop::drag_enter(*state_, c.data.Get(), c.at, &over);
    EXPECT_EQ(over, DWORD{DROPEFFECT_NONE}) << c.what;
    EXPECT_EQ(state_->drop_target, drag::DragTarget{drag::TargetNone{}}) << c.what;
    dragdrop::drag_leave(*state_);
    const auto [entered, dropped] = drop(c.data, c.at);
    EXPECT_EQ(dropped, DWORD{DROPEFFECT_NONE}) << c.what;
  }
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, hwnd_, window::WM_APP_TILES_ADDED, window::WM_APP_TILES_ADDED,
                            PM_NOREMOVE))
      << "no worker was started";
  EXPECT_FALSE(state_->ole_drag_active);
}

TEST_F(FileDrop, FilesDraggedOutAgainLeaveNoHighlightNorATabSwitchPending) {
  const auto data = test::DragData::make(paths({L"a.txt"}));
  DWORD over = DROPEFFECT_COPY;
  dragdrop::drag_enter(*state_, data.Get(), header(2), &over);
  ASSERT_EQ(state_->drop_target, (drag::DragTarget{drag::TargetTab{2}}));
  ASSERT_EQ(state_->tab_hover, std::optional<std::size_t>{2});
  dragdrop::drag_leave(*state_);
  EXPECT_FALSE(state_->ole_drag_active) << "the window may hide again";
  EXPECT_EQ(state_->drop_target, drag::DragTarget{drag::TargetNone{}});
  const auto painted = std::get<drag::DraggingTile>(dragdrop::highlighted(*state_));
  EXPECT_EQ(painted.target, drag::DragTarget{drag::TargetNone{}}) << "highlighted";
  EXPECT_EQ(state_->tab_hover, std::nullopt);
  window::on_tab_hover_timer(*state_);
  EXPECT_EQ(window::current_tab(*state_), 0u);
}

TEST_F(FileDrop, TilesThatFindNoFreeCellAreToldOf) {
  BoxCloser boxes;
  drop(test::DragData::make(paths({L"a.txt", L"b.exe"})), header(2));
  ASSERT_TRUE(tiles_in(2, 30));
  // Tiles of a drop the window knows nothing of: no tab of its is there.
  dragdrop::AddedTiles late{0, drag::TargetTab{2}, {}, 0};
  late.items.resize(3);
  ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_TILES_ADDED, std::move(late)));
  MSG msg;
  while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"空きがないため 1 件を登録できませんでした",
                                                     "ドロップ先のタブがなくなったため 3 件を登録できませんでした"}));
  EXPECT_EQ(state_->modal_depth, 0);
}

// The tab list changes while the worker reads the dropped files: the tiles
// go into the tab they were dropped on, wherever it is by then, and into no
// other; a tab deleted meanwhile takes none, and the user is told.
TEST_F(FileDrop, TilesGoToTheTabDroppedOnWhereverTheTabsWentMeanwhile) {
  const model::Config initial = state_->config;  // タブ1, 満杯, あと一つ
  struct Case {
    const char* what;
    std::size_t dropped_on;
    std::size_t menu_on;
    const char* command;
    std::optional<std::size_t> now_at;  // none: deleted
  };
  const Case cases[] = {
      {"the tab moved to the right", 0, 0, "右へ移動", 1},
      {"the tab moved to the left", 2, 2, "左へ移動", 1},
      {"a tab before it moved past it", 2, 1, "右へ移動", 1},
      {"a tab added before it", 2, 0, "タブを追加", 3},
      {"a tab before it deleted", 2, 1, "タブを削除", 1},
      {"the tab deleted", 2, 2, "タブを削除", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_->change_config() = initial;
    boxes_.clear();
    answer_modals(c.command);
    const std::string name = initial.library.tabs[c.dropped_on].name;
    drop(test::DragData::make(paths({L"a.txt"})), header(c.dropped_on));
    right_click_tab(c.menu_on);
    ASSERT_TRUE(drops_back());

    const model::Library& library = state_->config.library;
    for (std::size_t tab = 0; tab < library.tabs.size(); ++tab) {
      const model::Tab& now = library.tabs[tab];
      const auto was = std::find_if(initial.library.tabs.begin(), initial.library.tabs.end(),
                                    [&](const model::Tab& t) { return t.name == now.name; });
      const std::size_t before = was == initial.library.tabs.end() ? 0 : was->items.size();
      const bool gets_it = c.now_at && tab == *c.now_at;
      if (gets_it) EXPECT_EQ(now.name, name) << "the tab dropped on is followed";
      EXPECT_EQ(now.items.size(), before + (gets_it ? 1 : 0)) << now.name;
    }
    if (!c.now_at)
      EXPECT_EQ(boxes_.back(), "ドロップ先のタブがなくなったため 1 件を登録できませんでした");
    else
      EXPECT_EQ(saved(), state_->config);
  }
}

// The worker saves each shortcut's icon before the tiles are placed; the
// icons of the tiles that find no place are deleted again, so the files
// folder keeps the icons of placed tiles only.
TEST_F(FileDrop, IconsOfShortcutsThatGetNoPlaceAreNotLeftBehind) {
  const model::Config initial = state_->config;
  const std::vector<std::wstring> links = shortcuts(3);
  struct Case {
    const char* what;
    const char* meanwhile;  // a command of the tab's menu while the files are read
    std::size_t placed;
    const char* told;
  };
  const Case cases[] = {
      {"onto a tab with one free cell", nullptr, 1, "空きがないため 2 件を登録できませんでした"},
      {"onto a tab deleted meanwhile", "タブを削除", 0,
       "ドロップ先のタブがなくなったため 3 件を登録できませんでした"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_->change_config() = initial;
    boxes_.clear();
    answer_modals(c.meanwhile ? c.meanwhile : "");
    drop(test::DragData::make(links), header(2));
    if (c.meanwhile) right_click_tab(2);
    ASSERT_TRUE(drops_back());
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), c.told);

    std::vector<fs::path> kept;
    for (const model::Tab& tab : state_->config.library.tabs)
      for (const model::Item& item : tab.items)
        if (item.icon) kept.push_back(win::to_utf16(item.icon->file));
    ASSERT_EQ(kept.size(), c.placed) << "each placed shortcut keeps its icon";
    EXPECT_EQ(icon_files(), kept);
    for (const fs::path& icon : kept) fs::remove(icon);
  }
}

// Each drop is read on a worker that a host which does not answer can hold:
// only a few run and a few wait; a drop beyond them is refused and told,
// and the drops taken are placed once the workers go on.
TEST_F(FileDrop, DropsBeyondTheWorkersThatRunAndWaitAreRefusedAndTold) {
  answer_modals("");
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(gate);
  std::atomic<int> started{0};
  state_->drops.workers = workers::BoundedPool::make(
      dragdrop::DROPS_RUNNING, dragdrop::DROPS_WAITING, [&](std::function<void()> body) {
        ++started;
        std::thread([gate, body = std::move(body)] {
          (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
          WaitForSingleObject(gate, INFINITE);
          body();
        }).detach();
        return true;
      });
  const std::size_t taken = dragdrop::DROPS_RUNNING + dragdrop::DROPS_WAITING;
  for (std::size_t i = 0; i <= taken; ++i)
    drop(test::DragData::make(paths({L"a.txt"})), header(0));
  EXPECT_EQ(started.load(), static_cast<int>(dragdrop::DROPS_RUNNING)) << "threads started";
  SetEvent(gate);
  ASSERT_TRUE(drops_back());
  CloseHandle(gate);
  EXPECT_EQ(boxes_, (std::vector<std::string>{
                        "読み込み中のドロップが多いため 1 件を登録できませんでした"}));
  EXPECT_EQ(state_->config.library.tabs[0].items.size(), 1 + taken);
}

// Takes nothing; only there to be registered.
class RefusingTarget final : public win::ComObject<IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

TEST_F(FileDrop, TheWindowsEndTakesBackItsDropTarget) {
  ASSERT_TRUE(dragdrop::register_target(hwnd_));
  win::ComPtr<IDropTarget> other;
  other.Attach(new RefusingTarget);
  ASSERT_EQ(RegisterDragDrop(hwnd_, other.Get()), DRAGDROP_E_ALREADYREGISTERED);
  // The window procedure's end, with the window still there to ask about.
  SendMessageW(hwnd_, WM_DESTROY, 0, 0);
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(RegisterDragDrop(hwnd_, other.Get()), S_OK) << "the old target is still registered";
  RevokeDragDrop(hwnd_);
}

}  // namespace
