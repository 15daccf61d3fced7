// How large the launcher window is made, whichever way it is sized: shown at
// a point, moved to a monitor of another DPI, or given a new grid. A grid
// larger than the work area gives a window as large as the work area, and its
// resize grips are at the edges the window really has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/window/drag.h"
#include "app/window/window.h"
#include "tests/app/support.h"
#include "tests/app/window/state_window.h"

namespace {

constexpr wchar_t TEST_CLASS[] = L"VorlapanSizeTest";

std::string describe(const layout::Size& s) {
  return std::to_string(s.width) + " x " + std::to_string(s.height);
}

// The program's window procedure on a state of the test's own, with no
// renderer, tooltip or services.
class WindowSize : public testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_unique<window::WindowState>();
    // A finished resize saves the grid.
    state_->data_dir = test::fresh_temp_path(L"size");
    std::filesystem::create_directories(state_->data_dir);
    state_->change_config() = model::first_run_config();
    state_->icon_queue = std::make_shared<icons::IconQueue>();
    hwnd_ = test::state_window(TEST_CLASS, *state_, 100, 100);
    ASSERT_TRUE(hwnd_);
    area_ = window::work_area_of(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    ASSERT_FALSE(layout::is_empty(area_));
  }
  void TearDown() override {
    test::destroy_state_window(hwnd_);
    std::error_code ignored;
    std::filesystem::remove_all(state_->data_dir, ignored);
  }

  void set_grid(std::uint16_t cols, std::uint16_t rows) {
    state_->change_config().library.cols = cols;
    state_->change_config().library.rows = rows;
  }

  layout::Size area_size() const {
    return layout::Size{area_.right - area_.left, area_.bottom - area_.top};
  }

  // The layout's own size, at the DPI the state holds now.
  layout::Size layout_size() const { return layout::window_size(window::layout_metrics(*state_)); }

  std::unique_ptr<window::WindowState> state_;
  HWND hwnd_ = nullptr;
  layout::Rect area_;
};

window::WindowState& state_of(HWND hwnd) {
  return *reinterpret_cast<window::WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

layout::Size size_of(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return layout::Size{r.right - r.left, r.bottom - r.top};
}

// Every way the window is sized, each giving the size it made.
struct Sizing {
  const char* name;
  layout::Size (*size)(HWND hwnd, const layout::Rect& area);
};

const Sizing SIZINGS[] = {
    {"shown at the work area's centre",
     [](HWND hwnd, const layout::Rect& area) {
       window::show_at(state_of(hwnd), (area.left + area.right) / 2, (area.top + area.bottom) / 2);
       window::hide(state_of(hwnd));
       return size_of(hwnd);
     }},
    {"asked for its size at a new DPI",
     [](HWND hwnd, const layout::Rect&) {
       SIZE size{};
       EXPECT_TRUE(SendMessageW(hwnd, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&size)));
       return layout::Size{size.cx, size.cy};
     }},
    {"moved to a monitor of another DPI",
     [](HWND hwnd, const layout::Rect& area) {
       RECT suggested{area.left, area.top, area.left + 300, area.top + 200};
       SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
                    reinterpret_cast<LPARAM>(&suggested));
       RECT r{};
       GetWindowRect(hwnd, &r);
       EXPECT_EQ(r.left, suggested.left) << "the suggested place is taken";
       EXPECT_EQ(r.top, suggested.top);
       return layout::Size{r.right - r.left, r.bottom - r.top};
     }},
    {"given its grid anew",
     [](HWND hwnd, const layout::Rect& area) {
       SetWindowPos(hwnd, nullptr, area.left, area.top, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
       window::resize_to_layout(state_of(hwnd));
       return size_of(hwnd);
     }},
};

TEST_F(WindowSize, EveryWayOfSizingKeepsTheWindowInsideTheWorkArea) {
  struct Grid {
    const char* name;
    std::uint16_t cols, rows;
  };
  const Grid grids[] = {
      {"the first-run grid", 6, 5},         {"wider than the work area", 60, 3},
      {"taller than the work area", 3, 60}, {"larger both ways", 60, 60},
      {"the largest grid", 65535, 65535},
  };
  for (const Grid& grid : grids) {
    set_grid(grid.cols, grid.rows);
    for (const Sizing& sizing : SIZINGS) {
      SCOPED_TRACE(std::string(grid.name) + ", " + sizing.name);
      const layout::Size made = sizing.size(hwnd_, area_);
      const layout::Size wanted = layout::size_within(layout_size(), area_);
      EXPECT_EQ(describe(made), describe(wanted));
      EXPECT_LE(made.width, area_size().width);
      EXPECT_LE(made.height, area_size().height);
    }
  }
}

// A larger cell size makes the window larger where it stands; near the
// right or bottom edge it moves in just as far as the work area asks.
TEST_F(WindowSize, AWindowMadeLargerWhereItStandsStaysInsideTheWorkArea) {
  struct Case {
    const char* where;
    bool at_right, at_bottom;  // else at the left or top edge
  };
  const Case cases[] = {
      {"in the bottom-right corner", true, true},
      {"at the right edge", true, false},
      {"at the bottom edge", false, true},
      {"in the top-left corner", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    state_->change_config().settings.tile_dip = layout::MIN_TILE_DIP;
    window::resize_to_layout(*state_);
    const layout::Size small = size_of(hwnd_);
    const int left = c.at_right ? area_.right - small.width : area_.left;
    const int top = c.at_bottom ? area_.bottom - small.height : area_.top;
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    state_->change_config().settings.tile_dip = 96;
    window::resize_to_layout(*state_);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(hwnd_, &r));
    const layout::Size large{r.right - r.left, r.bottom - r.top};
    ASSERT_GT(large.width, small.width);
    ASSERT_GT(large.height, small.height);
    EXPECT_EQ(describe(large), describe(layout::size_within(layout_size(), area_)));
    EXPECT_GE(r.left, area_.left);
    EXPECT_GE(r.top, area_.top);
    EXPECT_LE(r.right, area_.right) << "past the right edge";
    EXPECT_LE(r.bottom, area_.bottom) << "past the bottom edge";
    EXPECT_EQ(r.left, c.at_right ? area_.right - large.width : left) << "moved no further";
    EXPECT_EQ(r.top, c.at_bottom ? area_.bottom - large.height : top) << "moved no further";
  }
}

// Kept inside the work area, the window is smaller than its layout: the
// grips, and a press on them, are at its own right and bottom edges.
TEST_F(WindowSize, GripsOfAWindowKeptInsideTheWorkAreaAreAtItsEdges) {
  set_grid(60, 60);
  window::resize_to_layout(*state_);
  const layout::Size size = size_of(hwnd_);
  ASSERT_LT(size.width, layout_size().width);
  ASSERT_LT(size.height, layout_size().height);
  const int mid_y = size.height / 2;
  EXPECT_EQ(drag::edge_cursor(*state_, size.width - 1, mid_y), layout::ResizeEdge::right);
  EXPECT_EQ(drag::edge_cursor(*state_, size.width / 2, size.height - 1),
            layout::ResizeEdge::bottom);
  EXPECT_EQ(drag::edge_cursor(*state_, size.width - 1, size.height - 1),
            layout::ResizeEdge::bottom_right);

  ASSERT_TRUE(drag::on_button_down(*state_, size.width - 2, mid_y));
  const auto* resizing = std::get_if<drag::ResizingEdge>(&state_->press);
  ASSERT_TRUE(resizing) << "a press on the right edge does not resize";
  EXPECT_EQ(describe(resizing->start_size), describe(size));
  // Dragged 200 pixels to the left, the edge follows the pointer.
  EXPECT_TRUE(drag::on_mouse_move(*state_, size.width - 202, mid_y));
  EXPECT_TRUE(drag::on_button_up(*state_, size.width - 202, mid_y));
  const layout::Size smaller = size_of(hwnd_);
  EXPECT_EQ(smaller.height, size.height);
  EXPECT_LE(std::abs(smaller.width - (size.width - 200)), window::layout_metrics(*state_).cell / 2)
      << describe(smaller);
  EXPECT_EQ(state_->config.library.rows, 60) << "the right edge keeps the rows";
}

}  // namespace
