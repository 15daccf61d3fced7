// The tiles' tips on the program's window procedure: which tools the tooltip
// control holds after each way of changing the current tab, and which text a
// tool gets, also in a grid far larger than the screen.
#include "app/window/tooltips.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/win/text.h"
#include "app/window/window.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace {

// Every test registers the class under this name. After the first one the registration fails,
// which state_window does not look at, and the class already there serves the window.
constexpr wchar_t TEST_CLASS[] = L"VorlapanTooltipTest";

// Name and target are the same for all tiles; only the place and the tip matter to these tests.
model::Item tile(std::uint16_t row, std::uint16_t col, std::string tip) {
  model::Item item;
  item.kind = model::ItemKind::file;
  item.name = "t";
  item.target = "C:\\t.txt";
  item.row = row;
  item.col = col;
  item.tip = std::move(tip);
  return item;
}

// Without a view the tab has none of its own; the tests rely on such a tab being shown as a grid
// at first.
model::Tab tab(std::string name, std::optional<model::View> view, std::vector<model::Item> items) {
  model::Tab t;
  t.name = std::move(name);
  t.view = view;
  t.items = std::move(items);
  return t;
}

// Holds a key down for the thread's own GetKeyState, as the user would.
class KeyHeld {
 public:
  // The high bit of a key's byte means down. The destructor sets the byte to 0, so the key counts
  // as released after the scope, whatever it was before.
  explicit KeyHeld(BYTE vk) : vk_(vk) { set(0x80); }
  ~KeyHeld() { set(0); }

 private:
  void set(BYTE state) {
    BYTE keys[256] = {};
    // Read first and written back whole, so that the other 255 keys keep their state.
    GetKeyboardState(keys);
    keys[vk_] = state;
    SetKeyboardState(keys);
  }
  BYTE vk_;
};

// The window keeps a plain pointer to the state, so the state must stay at one address and outlive
// the window: it is on the heap, and TearDown destroys the window before the fixture lets go of
// it.
class Tooltips : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    // Registers the tooltip window class, which has to be there before tooltip::create makes a
    // window of it.
    InitCommonControlsEx(&controls);
    state_ = std::make_unique<window::WindowState>();
    state_->data_dir = test::fresh_temp_path(L"tooltips");
    std::filesystem::create_directories(state_->data_dir);
    model::Config config = model::first_run_config();
    config.library.tabs = {tab("grid", std::nullopt, {tile(0, 1, "一番目"), tile(2, 3, "二番目")}),
                           tab("list", model::View::list, {tile(0, 0, "リスト")}),
                           tab("grid too", model::View::tile, {})};
    // The configuration is in place before the window exists, since the window is sized from it
    // further down.
    state_->change_config() = std::move(config);
    hwnd_ = test::state_window(TEST_CLASS, *state_, 100, 100);
    ASSERT_TRUE(hwnd_);
    state_->tooltip_hwnd = tooltip::create(hwnd_);
    ASSERT_TRUE(state_->tooltip_hwnd);
    window::resize_to_layout(*state_);
  }
  void TearDown() override {
    // The test that holds files over a header can leave this timer running, so it is stopped while
    // the window still exists.
    KillTimer(hwnd_, window::TIMER_TAB_HOVER);
    test::destroy_state_window(hwnd_);
    std::error_code ignored;
    std::filesystem::remove_all(state_->data_dir, ignored);
  }

  std::size_t tool_count() const {
    return static_cast<std::size_t>(SendMessageW(state_->tooltip_hwnd, TTM_GETTOOLCOUNT, 0, 0));
  }
  std::vector<UINT_PTR> tool_ids() const {
    std::vector<UINT_PTR> ids;
    for (std::size_t i = 0; i < tool_count(); ++i) {
      TTTOOLINFOW info{};
      // The control tells the version of the structure by its size and rejects the message when it
      // is not set.
      info.cbSize = sizeof info;
      if (SendMessageW(state_->tooltip_hwnd, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)))
        ids.push_back(info.uId);
    }
    // The control's own order is not relied on, and the binary search in the last test needs
    // sorted ids.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The text the window hands the control for a tool, through WM_NOTIFY.
  std::string text_of(UINT_PTR id) const {
    // Builds the request the control sends when it is about to show a tip, so the text can be
    // asked for without a mouse, even for an id that has no tool.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = state_->tooltip_hwnd;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(hwnd_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    // The pointer may lead into info itself, so the text is copied before this returns. A null
    // pointer is told apart from an empty text.
    return info.lpszText ? win::to_utf8(info.lpszText) : std::string("(none)");
  }

  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
};

TEST_F(Tooltips, AGridTabHasAToolPerCellAndAListTabNoneAfterEveryWayOfSwitching) {
  const std::size_t cells = std::size_t{state_->config.library.cols} * state_->config.library.rows;
  // Empty cells have tools as well; they get an empty text when asked.
  ASSERT_EQ(tool_count(), cells);
  EXPECT_EQ(text_of(tooltip::tool_id(2, 3, state_->config.library.cols)), "二番目");
  EXPECT_EQ(text_of(tooltip::tool_id(0, 0, state_->config.library.cols)), "") << "empty cell";

  // The member to is the tab expected afterwards, and also the target for the ways that name one.
  struct Switch {
    const char* how;
    std::size_t to;
    void (*run)(window::WindowState& state, std::size_t to);
  };
  // The steps build on each other: each starts on the tab the one before left, 0 to 1, 2, 1, 0,
  // and then twice on 0. They cannot be reordered or left out singly.
  const Switch switches[] = {
      {"a click on a header", 1,
       [](window::WindowState& s, std::size_t to) {
         window::on_click(s, layout::HitTab{to});
       }},
      {"the wheel", 2, [](window::WindowState& s, std::size_t) { window::on_wheel(s, -120); }},
      {"Ctrl+Left", 1,
       [](window::WindowState& s, std::size_t) {
         // Lives to the end of the lambda, so Ctrl is down while the arrow key is handled and up
         // again for the next step.
         const KeyHeld ctrl(VK_CONTROL);
         window::on_key_nav(s, VK_LEFT);
       }},
      {"files held over a header", 0,
       [](window::WindowState& s, std::size_t to) {
         s.ole_drag_active = true;
         window::on_tab_hover(s, true, to);
         // Called directly in place of waiting for the timer. The drag flag is cleared afterwards,
         // so that the later steps do not run as part of a drag.
         window::on_tab_hover_timer(s);
         s.ole_drag_active = false;
       }},
      {"the Tab key, a grid shown as a list", 0,
       [](window::WindowState& s, std::size_t) { window::on_tab_key(s); }},
      {"the Tab key, back to the grid", 0,
       [](window::WindowState& s, std::size_t) { window::on_tab_key(s); }},
  };
  for (const Switch& s : switches) {
    s.run(*state_, s.to);
    // Stops the test at once, since every later step would start from the wrong tab.
    ASSERT_EQ(window::current_tab(*state_), s.to) << s.how;
    const bool list = window::shown_as_list(*state_);
    EXPECT_EQ(tool_count(), list ? 0 : cells) << s.how;
    if (list) {
      // On the second tab the tile at (0, 0) does have a tip, so the empty text comes from the
      // list view and not from a missing tip.
      EXPECT_EQ(text_of(0), "") << s.how << ": a list shows no tip";
    }
  }
}

// The tools are those of the grid on the screen: a show of the same grid
// leaves them, a grid of another size gets its own, each where its cell lies.
TEST_F(Tooltips, TheToolsFollowTheGridAndStayForTheSameOne) {
  const auto tools = [&] {
    std::vector<std::pair<UINT_PTR, RECT>> all;
    for (std::size_t i = 0; i < tool_count(); ++i) {
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      if (SendMessageW(state_->tooltip_hwnd, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)))
        all.emplace_back(info.uId, info.rect);
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
  };
  // What the tools should be, worked out from the layout alone: one for each cell, with the cell's
  // rectangle. Both lists are sorted by id so that they can be compared pair by pair.
  const auto grid_tools = [&] {
    const layout::Layout metrics = window::layout_metrics(*state_);
    std::vector<std::pair<UINT_PTR, RECT>> all;
    for (std::uint16_t row = 0; row < metrics.rows; ++row)
      for (std::uint16_t col = 0; col < metrics.cols; ++col) {
        const layout::Rect r = layout::cell_rect(metrics, row, col);
        all.emplace_back(tooltip::tool_id(row, col, metrics.cols),
                         RECT{r.left, r.top, r.right, r.bottom});
      }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
  };
  const auto same = [](const auto& a, const auto& b) {
    // Both ends are passed, so lists of different length are unequal instead of being read past
    // the end. RECT has no comparison of its own, hence EqualRect.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.first == y.first && EqualRect(&x.second, &y.second);
    });
  };
  tooltip::follow_tab(*state_);
  EXPECT_TRUE(same(tools(), grid_tools()));
  // A second call for the same grid must neither add the tools again nor lose any.
  tooltip::follow_tab(*state_);
  EXPECT_TRUE(same(tools(), grid_tools())) << "the same grid again";

  // Three columns and two rows make 6 tools. The ids change as well, since they count through the
  // rows: cell (1, 0) is now number 3.
  state_->change_config().library.cols = 3;
  state_->change_config().library.rows = 2;
  window::resize_to_layout(*state_);
  tooltip::follow_tab(*state_);
  EXPECT_EQ(tool_count(), 6u);
  EXPECT_TRUE(same(tools(), grid_tools())) << "a smaller grid";

  // The number of tools and their ids stay the same here and only the places move, so a check of
  // the count alone would not notice stale rectangles.
  state_->change_config().settings.tile_gap = 12;
  window::resize_to_layout(*state_);
  tooltip::follow_tab(*state_);
  EXPECT_TRUE(same(tools(), grid_tools())) << "cells of another size";
}

// In the largest grid the second row's tools lie past 16 bits, and only the
// cells on the screen get one.
TEST_F(Tooltips, AHugeGridHasToolsForTheCellsOnTheScreenWithIdsOf32Bits) {
  model::Library& library = state_->change_config().library;
  // The largest value 16 bits can hold. Cell (1, 0) then has the id 65535 and (1, 1) the id 65536,
  // which cut to 16 bits would be 0 and so mean cell (0, 0).
  library.cols = 65535;
  library.rows = 65535;
  library.last_tab = 0;
  library.tabs[0].items = {tile(0, 1, "上"), tile(1, 1, "下"), tile(1, 0, "左下")};
  window::resize_to_layout(*state_);

  const layout::Layout metrics = window::layout_metrics(*state_);
  const layout::Size client = window::client_size(*state_);
  const std::size_t cell = static_cast<std::size_t>(metrics.cell);
  // Guards the divisions below.
  ASSERT_GT(cell, 0u);
  // The whole cells that fit in the client area, plus two each way for cells cut off at the edges.
  const std::size_t most = (client.width / cell + 2) * (client.height / cell + 2);
  const std::vector<UINT_PTR> ids = tool_ids();
  // The cells (0, 0), (0, 1), (1, 0) and (1, 1) at least, so that the check for 65536 has a second
  // row to look at.
  EXPECT_GE(ids.size(), 4u);
  EXPECT_LE(ids.size(), most) << "no tool for cells off the screen";
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), UINT_PTR{65536})) << "the cell (1, 1)";

  EXPECT_EQ(text_of(tooltip::tool_id(1, 1, 65535)), "下");
  EXPECT_EQ(text_of(tooltip::tool_id(1, 0, 65535)), "左下");
  EXPECT_EQ(text_of(tooltip::tool_id(0, 1, 65535)), "上");
  // This id is 65534 * 65535 + 65534 = 4294836224, just below the limit of 32 bits at 4294967296.
  // The cell is empty, so its text is too.
  EXPECT_EQ(text_of(tooltip::tool_id(65534, 65534, 65535)), "");
  // Turned back into a cell with the same number of columns, the id must give the row and column
  // it was made from.
  const auto last = tooltip::cell_of_tool(tooltip::tool_id(65534, 65534, 65535), 65535);
  EXPECT_EQ(last, (layout::Cell{65534, 65534})) << "the last cell has an id of its own";
}

}  // namespace
