// The tray icon in the virtual desktop's taskbar and the caption menu of the
// top bar, clicked through the X server: showing and hiding, the theme
// switch, and 終了, after which nothing of the program is left.
#include <string>

#include "tests/e2e/launcher_fixture.h"
#include "tests/e2e/popup_menu.h"
#include "tests/tray_icon.h"

namespace e2e {
namespace {

// The program's icon is the only one in the tray, at its right end.
std::optional<POINT> tray_icon_point() {
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  RECT r{};
  if (!taskbar || !GetWindowRect(taskbar, &r)) return std::nullopt;
  return POINT{r.right - GetSystemMetrics(SM_CXSMICON) / 2 - 2, (r.top + r.bottom) / 2};
}

class E2eTray : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    enable_menu_probe();
    config_ = model::first_run_config();
    start_hidden();
    if (HasFatalFailure()) return;
    const auto icon = tray_icon_point();
    ASSERT_TRUE(icon) << "no taskbar";
    icon_ = *icon;
    // The icon comes a moment after the window; a click before it hits
    // the bare taskbar.
    ASSERT_TRUE(wait_until([&] { return test::tray_has_icon(window_, 1); }))
        << "the program put its icon into the taskbar";
  }

  std::optional<OpenMenu> tray_menu() {
    if (!xdotool("mousemove " + at(icon_) + " click 3")) return std::nullopt;
    return wait_menu(window_);
  }

  void choose_item(const OpenMenu& menu, std::string_view text) {
    const MenuItem* item = find_item(menu, text);
    ASSERT_TRUE(item) << describe(menu);
    ASSERT_TRUE(choose(*item));
  }

  // Once the program has ended with 0, nothing of it is left: no window, no
  // instance, and the next start is an instance of its own.
  void expect_ended_cleanly() {
    EXPECT_EQ(program_->wait_exit(), 0u) << describe(message_boxes(program_->id()));
    EXPECT_FALSE(find_main_window(program_->id()));
    EXPECT_FALSE(instance_mutex_exists());
    Process* next = nullptr;
    EXPECT_TRUE(start_to_window(next));
  }

  POINT icon_{};
};

TEST_F(E2eTray, ALeftClickShowsTheWindowAtThePointerAndTheNextHidesIt) {
  ASSERT_TRUE(xdotool("mousemove " + at(icon_) + " click 1"));
  ASSERT_TRUE(wait_visible(window_, true)) << "the first click shows";
  const auto info = window_info(window_);
  ASSERT_TRUE(info);
  const RECT area = work_area();
  EXPECT_LE(info->rect.bottom, area.bottom) << "kept above the taskbar";
  EXPECT_EQ(info->rect.right, area.right) << "pushed inside from the corner";
  ASSERT_TRUE(xdotool("mousemove " + at(icon_) + " click 1"));
  EXPECT_TRUE(wait_visible(window_, false)) << "the second click hides";
}

TEST_F(E2eTray, ItsMenuSwitchesTheThemeBothWaysAndEndsTheProgram) {
  auto menu = tray_menu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(describe(*menu),
            "表示|1\n-\n全般の設定...|10\n文字の設定...|11\n"
            "タイルの設定...|12\n詳細の設定...|13\n-\nナイトに切り替え|4\n-\n"
            "バージョン情報...|5\n-\n終了|2\n");
  choose_item(*menu, "ナイトに切り替え");
  auto saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.theme, model::Theme::night);
  config_ = *saved;

  menu = tray_menu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(find_item(*menu, "ライトに切り替え")) << describe(*menu);
  choose_item(*menu, "表示");
  ASSERT_TRUE(wait_visible(window_, true));
  ASSERT_TRUE(wait_painted_in_front(window_, model::Theme::night)) << "painted in the night theme";

  menu = tray_menu();
  ASSERT_TRUE(menu);
  choose_item(*menu, "ライトに切り替え");
  saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.theme, model::Theme::light);

  menu = tray_menu();
  ASSERT_TRUE(menu);
  choose_item(*menu, "終了");
  expect_ended_cleanly();
}

TEST_F(E2eTray, TheCaptionMenuOfTheTopBarEndsTheProgram) {
  ASSERT_TRUE(show());
  const auto info = window_info(window_);
  ASSERT_TRUE(info);
  origin_ = POINT{info->rect.left, info->rect.top};
  const layout::Rect bar = layout::frame_rects(metrics())[0];
  const POINT on_bar{origin_.x + bar.left + 40, origin_.y + (bar.top + bar.bottom) / 2};
  ASSERT_TRUE(xdotool("mousemove " + at(on_bar) + " click 3"));
  const auto menu = wait_menu(window_);
  ASSERT_TRUE(menu);
  EXPECT_EQ(describe(*menu),
            "全般の設定...|1\n文字の設定...|2\nタイルの設定...|3\n"
            "詳細の設定...|4\n-\nバージョン情報...|100\n-\n終了|101\n");
  choose_item(*menu, "終了");
  expect_ended_cleanly();
}

}  // namespace
}  // namespace e2e
