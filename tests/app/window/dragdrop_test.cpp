// Files dropped from another program onto the launcher window, through the
// drop target's calls as OLE makes them: where they are taken, where their
// tiles go, and what is refused or warned of.
#include "app/window/dragdrop.h"

#include <windows.h>

#include <ole2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/store.h"
#include "app/win/com_object.h"
#include "app/win/text.h"
#include "app/window/window.h"
#include "tests/app/hdrop_data.h"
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
          while (!stop_) {
            if (const HWND box = own_box()) {
              wchar_t text[256] = {};
              GetDlgItemTextW(box, 0xFFFF, text, 256);  // the box's message
              {
                std::lock_guard lock(mutex_);
                texts_.push_back(win::to_utf8(text));
              }
              PostMessageW(box, WM_COMMAND, IDOK, 0);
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

  model::Config saved() const {
    auto loaded = store::load(state_->data_dir);
    auto* config = std::get_if<store::Loaded>(&loaded);
    return config ? config->config : model::Config{};
  }

  fs::path folder_;
  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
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
  // The tab went away while its tiles were being made.
  dragdrop::AddedTiles late{drag::TargetTab{7}, {}};
  late.items.resize(3);
  ASSERT_TRUE(util::post_boxed(hwnd_, window::WM_APP_TILES_ADDED, std::move(late)));
  MSG msg;
  while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"空きがないため 1 件を登録できませんでした",
                                                     "空きがないため 3 件を登録できませんでした"}));
  EXPECT_EQ(state_->modal_depth, 0);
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
