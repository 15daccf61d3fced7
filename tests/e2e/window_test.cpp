// The launcher window summoned and dismissed: where it appears near every
// edge and corner, and what hides it (Esc, another window taking the
// foreground, the pointer leaving) or keeps it (the outer band, pinning).
#include <algorithm>
#include <string>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

// Where the window must appear for a summons at (x, y): centred on the point,
// then pushed inside the area, the left and top edges winning.
RECT expected_rect(int x, int y, int width, int height, const RECT& area) {
  const int left = std::max<int>(std::min<int>(x - width / 2, area.right - width), area.left);
  const int top = std::max<int>(std::min<int>(y - height / 2, area.bottom - height), area.top);
  return RECT{left, top, left + width, top + height};
}

POINT centre_of(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A running program with the first-run configuration.
class E2eWindow : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    Process* started = nullptr;
    window_ = start_to_window(started);
    ASSERT_TRUE(window_);
    program_ = started;
  }

  RECT rect() const {
    const auto info = window_info(window_);
    return info ? info->rect : RECT{};
  }

  HWND window_ = nullptr;
  Process* program_ = nullptr;
  model::Config config_ = model::first_run_config();
};

TEST_F(E2eWindow, SummonedNearEveryEdgeAndCornerStaysInTheWorkArea) {
  const RECT area = work_area();
  const RECT screen = screen_rect();
  const int right = screen.right - 1;
  const int bottom = screen.bottom - 1;
  const int mid_x = (area.left + area.right) / 2;
  const int mid_y = (area.top + area.bottom) / 2;
  struct Case {
    const char* name;
    POINT point;
  };
  const Case cases[] = {
      {"centre", {mid_x, mid_y}},
      {"top-left corner", {0, 0}},
      {"top-right corner", {right, 0}},
      {"bottom-left corner", {0, bottom}},
      {"bottom-right corner", {right, bottom}},
      {"top edge", {mid_x, 0}},
      {"bottom edge, on the taskbar", {mid_x, bottom}},
      {"left edge", {0, mid_y}},
      {"right edge", {right, mid_y}},
      {"near the top-left, partly fitting", {120, 90}},
      {"near the bottom-right, partly fitting", {right - 120, area.bottom - 90}},
      {"just inside the work area's bottom", {mid_x, area.bottom - 1}},
      {"left of and above the screen", {-40, -30}},
      {"right of and below the screen", {screen.right + 60, screen.bottom + 60}},
  };
  const layout::Size size = window_size(config_);
  OwnWindow other;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(other.activate());
    ASSERT_TRUE(toggle_at_to(window_, c.point.x, c.point.y, true));
    const RECT shown = rect();
    EXPECT_TRUE(contains(area, shown)) << describe(shown) << " outside " << describe(area);
    EXPECT_EQ(describe(shown),
              describe(expected_rect(c.point.x, c.point.y, size.width, size.height, area)));
    screenshot(test_name() + "." + c.name);
    ASSERT_TRUE(toggle_at_to(window_, c.point.x, c.point.y, false));
  }
}

// Another process posts the numbers of the window's worker messages with
// made-up lParams: nothing may change, nothing may crash.
TEST_F(E2eWindow, ForeignPostsOfWorkerMessagesChangeNothing) {
  int own_memory = 0;
  const LPARAM values[] = {0, 1, static_cast<LPARAM>(0xDEADBEEF),
                           reinterpret_cast<LPARAM>(&own_memory), -1};
  const UINT messages[] = {WM_APP + 4, WM_APP + 5, WM_APP + 7, WM_APP + 8, WM_APP + 9};
  const POINT centre = centre_of(work_area());
  const auto before = snapshot(data_dir());
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "window shown" : "window hidden");
    if (shown) {
      ASSERT_TRUE(toggle_at_to(window_, centre.x, centre.y, true));
    }
    for (UINT message : messages)
      for (LPARAM value : values)
        for (WPARAM wparam : {WPARAM{0}, WPARAM{1}})
          ASSERT_TRUE(PostMessageW(window_, message, wparam, value));
    // Posts are handled in order: once toggles posted behind them have
    // worked, the foreign ones have been handled too.
    EXPECT_TRUE(toggle_at_to(window_, centre.x, centre.y, !shown));
    EXPECT_TRUE(toggle_at_to(window_, centre.x, centre.y, shown));
    ASSERT_TRUE(program_->running()) << "the program ended";
    EXPECT_TRUE(message_boxes(program_->id()).empty()) << describe(message_boxes(program_->id()));
    EXPECT_EQ(snapshot(data_dir()), before);
  }
}

// Summoned over the bare desktop (the desktop window is in front), the
// window takes the foreground like over any other program, so that Esc
// reaches it.
TEST_F(E2eWindow, ShownOverTheBareDesktopTakesTheForeground) {
  const POINT centre = centre_of(work_area());
  ASSERT_TRUE(click_at(centre.x, centre.y));
  ASSERT_TRUE(wait_until([] { return foreground_window() == GetDesktopWindow(); }))
      << "a click on the desktop did not bring it to the front";
  ASSERT_TRUE(toggle_to(window_, true));
  EXPECT_TRUE(wait_until([&] { return foreground_window() == window_; }, 2s))
      << "the window stayed behind the desktop window, as if that were a full-screen program";
  ASSERT_TRUE(press_key(VK_ESCAPE));
  EXPECT_TRUE(wait_visible(window_, false, 2s));
}

// Tabs full of tiles whose icons each come from a file of the system, every
// one its own: a shown window asks for the icons of every tab at once and
// keeps the icon workers busy for a while. The shown tab is empty, so that
// painting stays cheap and the window answers at once.
model::Config many_icons_config() {
  model::Config config = model::first_run_config();
  const model::Library& grid = config.library;
  std::int32_t index = 0;
  for (int t = 1; t < 40; ++t) {
    model::Tab tab;
    tab.name = std::to_string(t + 1);
    for (std::uint16_t row = 0; row < grid.rows; ++row) {
      for (std::uint16_t col = 0; col < grid.cols; ++col) {
        model::Item item;
        item.kind = model::ItemKind::app;
        item.name = std::to_string(index);
        item.target = "C:\\windows\\system32\\tool" + std::to_string(index) + ".exe";
        item.icon = model::IconRef{"C:\\windows\\system32\\shell32.dll", index++ % 300};
        item.row = row;
        item.col = col;
        tab.items.push_back(std::move(item));
      }
    }
    config.library.tabs.push_back(std::move(tab));
  }
  return config;
}

using E2eClosing = E2eTest;

// Closing the program while its icon workers still make and post icons: the
// workers are never stopped and post on while the program ends, which must
// end it cleanly, with exit code 0, at any moment of the loading.
TEST_F(E2eClosing, WhileIconsLoadEndsTheProgramCleanly) {
  write_config(L"config.json", many_icons_config());
  for (const Millis delay : {0ms, 30ms, 100ms, 300ms, 1000ms}) {
    SCOPED_TRACE("closed " + std::to_string(delay.count()) + " ms after showing");
    Process* program = nullptr;
    const HWND window = start_to_window(program);
    ASSERT_TRUE(window);
    ASSERT_TRUE(toggle_to(window, true));
    pump_for(delay);
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    const std::optional<DWORD> code = program->wait_exit();
    ASSERT_TRUE(code) << "the program did not end; " << describe(message_boxes(program->id()))
                      << " window " << IsWindow(window);
    EXPECT_EQ(*code, 0u);
  }
}

// The window shown at the pointer, in front of another program.
class E2eShownWindow : public E2eWindow {
 protected:
  void SetUp() override {
    E2eWindow::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(other_.activate());
    show();
  }

  void show() {
    const POINT centre = centre_of(work_area());
    ASSERT_TRUE(move_cursor(centre.x, centre.y));
    ASSERT_TRUE(toggle_to(window_, true));
    ASSERT_TRUE(wait_until([&] { return foreground_window() == window_; }))
        << "the shown window did not take the foreground";
    // The window must see the pointer move over it before it can see it
    // leave; appearing under a still pointer is not enough.
    ASSERT_TRUE(move_cursor(centre.x + 1, centre.y + 1));
    ASSERT_TRUE(move_cursor(centre.x + 2, centre.y + 2));
    pump_for(50ms);
    ASSERT_TRUE(sync_with(window_));
  }

  // True when the window is still shown after the time (the longest an
  // auto-hide could take, with room to spare).
  bool stays_for(Millis time) {
    const bool hid = wait_visible(window_, false, time);
    return !hid;
  }

  void click_pin() {
    const layout::Rect button = layout::button_rect(window_layout(config_));
    const RECT r = rect();
    ASSERT_TRUE(click_at(r.left + (button.left + button.right) / 2,
                         r.top + (button.top + button.bottom) / 2));
    ASSERT_TRUE(sync_with(window_));
    pump_for(50ms);
  }

  int band() const { return layout::scale(16, GetDpiForSystem()); }

  OwnWindow other_;
};

TEST_F(E2eShownWindow, EscHides) {
  ASSERT_TRUE(press_key(VK_ESCAPE));
  EXPECT_TRUE(wait_visible(window_, false));
}

TEST_F(E2eShownWindow, AnotherWindowTakingTheForegroundHides) {
  ASSERT_TRUE(other_.activate());
  EXPECT_TRUE(wait_visible(window_, false));
}

TEST_F(E2eShownWindow, PointerLeavingHidesAfterTheCloseDelay) {
  const auto left_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(move_cursor(20, 20));
  ASSERT_TRUE(wait_visible(window_, false)) << "the window stayed after the pointer left";
  const auto waited =
      std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - left_at);
  // The delay is a lower bound only: a slow machine can only make it longer.
  EXPECT_GE(waited.count(), config_.settings.close_delay_ms - 50)
      << "hidden before the close delay had passed";
}

TEST_F(E2eShownWindow, PointerComingBackWithinTheDelayKeepsTheWindow) {
  const RECT r = rect();
  // Out long enough for the leave to be seen, back before the delay ends.
  ASSERT_TRUE(move_cursor(r.left - 40, r.top - 40));
  pump_for(300ms);
  const POINT centre = centre_of(r);
  ASSERT_TRUE(move_cursor(centre.x, centre.y));
  EXPECT_TRUE(stays_for(1200ms));
}

// Just right of and below the window the pointer may wait on its way to
// the window's resize edges; past that band, and left of or above the
// window, it hides.
TEST_F(E2eShownWindow, OuterBandOnTheRightAndBottomKeepsTheWindow) {
  struct Case {
    const char* name;
    POINT (*at)(const RECT& window, int band);
    bool stays;
  };
  const Case cases[] = {
      {"in the band right of the window",
       [](const RECT& r, int b) {
         return POINT{r.right + b / 2, centre_of(r).y};
       },
       true},
      {"in the band below the window",
       [](const RECT& r, int b) {
         return POINT{centre_of(r).x, r.bottom + b / 2};
       },
       true},
      {"in the band's corner",
       [](const RECT& r, int b) {
         return POINT{r.right + b - 1, r.bottom + b - 1};
       },
       true},
      {"just past the right band",
       [](const RECT& r, int b) {
         return POINT{r.right + b, centre_of(r).y};
       },
       false},
      {"just past the bottom band",
       [](const RECT& r, int b) {
         return POINT{centre_of(r).x, r.bottom + b};
       },
       false},
      {"just left of the window",
       [](const RECT& r, int) {
         return POINT{r.left - 1, centre_of(r).y};
       },
       false},
      {"just above the window",
       [](const RECT& r, int) {
         return POINT{centre_of(r).x, r.top - 1};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!is_visible(window_)) {
      ASSERT_NO_FATAL_FAILURE(show());
    }
    const RECT r = rect();
    const POINT p = c.at(r, band());
    ASSERT_TRUE(move_cursor(p.x, p.y));
    if (c.stays) {
      EXPECT_TRUE(stays_for(1200ms)) << "hidden with the pointer at " << p.x << ", " << p.y;
      ASSERT_TRUE(move_cursor(20, 20));
    }
    EXPECT_TRUE(wait_visible(window_, false))
        << "still shown, pointer at " << cursor_pos().x << ", " << cursor_pos().y;
  }
}

// A pinned window stays when another window takes the foreground and when
// the pointer leaves; Esc and the toggle still hide it, and it is still
// pinned at the next show, until the pin is clicked again.
TEST_F(E2eShownWindow, PinnedWindowStaysUntilEscOrToggle) {
  click_pin();
  screenshot(test_name() + ".pinned");
  ASSERT_TRUE(other_.activate());
  EXPECT_TRUE(stays_for(500ms)) << "a pinned window hid on deactivation";
  ASSERT_TRUE(move_cursor(20, 20));
  EXPECT_TRUE(stays_for(1200ms)) << "a pinned window hid when the pointer left";

  EXPECT_TRUE(toggle_to(window_, false)) << "the toggle did not hide a pinned window";
  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_TRUE(press_key(VK_ESCAPE));
  EXPECT_TRUE(wait_visible(window_, false)) << "Esc did not hide a pinned window";

  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_TRUE(other_.activate());
  EXPECT_TRUE(stays_for(500ms)) << "the pin was lost by hiding";

  ASSERT_TRUE(toggle_to(window_, false));
  ASSERT_NO_FATAL_FAILURE(show());
  click_pin();
  ASSERT_TRUE(other_.activate());
  EXPECT_TRUE(wait_visible(window_, false)) << "a second click did not unpin";
}

}  // namespace
}  // namespace e2e
