// The tray icon and the caption menu on the window state: the icon added,
// deleted and added again when the taskbar comes back; left clicks that
// toggle; the tray menu's theme entry; and 終了, which ends the window with
// its icon.
#include "app/window/tray.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include "tests/app/window/answered_modals.h"
#include "tests/tray_icon.h"

namespace {

bool tray_has_icon(HWND window) { return test::tray_has_icon(window, tray::ICON_ID); }

class TrayIcon : public test::AnsweredModals {
 protected:
  void SetUp() override { start(model::first_run_config()); }
  void TearDown() override {
    if (hwnd_) tray::remove(hwnd_);
    AnsweredModals::TearDown();
  }

  void notify(UINT mouse_message) {
    SendMessageW(hwnd_, window::WM_APP_TRAY, tray::ICON_ID, mouse_message);
  }
};

TEST_F(TrayIcon, IsAddedAgainWhenTheTaskbarIsCreated) {
  tray::add(hwnd_);
  EXPECT_TRUE(tray_has_icon(hwnd_));
  tray::remove(hwnd_);
  EXPECT_FALSE(tray_has_icon(hwnd_));
  state_.taskbar_created_msg = RegisterWindowMessageW(L"TaskbarCreated");
  SendMessageW(hwnd_, state_.taskbar_created_msg, 0, 0);
  EXPECT_TRUE(tray_has_icon(hwnd_)) << "an Explorer restart brings it back";
}

TEST_F(TrayIcon, ALeftClickTogglesAndOtherNotificationsDoNothing) {
  notify(WM_LBUTTONUP);
  EXPECT_TRUE(state_.shown);
  for (UINT other : std::initializer_list<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
                                                WM_RBUTTONDOWN, WM_CONTEXTMENU, NIN_SELECT})
    notify(other);
  EXPECT_TRUE(state_.shown);
  EXPECT_TRUE(menus_.empty());
  notify(WM_LBUTTONUP);
  EXPECT_FALSE(state_.shown);
}

TEST_F(TrayIcon, ItsMenuNamesTheOtherThemeAndSwitchesToIt) {
  choose("ナイトに切り替え");
  notify(WM_RBUTTONUP);
  EXPECT_EQ(state_.config.settings.theme, model::Theme::night);
  EXPECT_EQ(saved()->settings.theme, model::Theme::night);

  // The entry names the theme it switches to; switched meanwhile, it stays.
  choose("ライトに切り替え");
  during_menu_ = [this] { state_.change_config().settings.theme = model::Theme::light; };
  notify(WM_RBUTTONUP);
  EXPECT_EQ(state_.config.settings.theme, model::Theme::light);
  EXPECT_EQ(saved()->settings.theme, model::Theme::night) << "nothing to save";
  during_menu_ = nullptr;

  choose("表示");
  notify(WM_RBUTTONUP);
  EXPECT_TRUE(state_.shown);
  choose("バージョン情報...");
  notify(WM_RBUTTONUP);
  EXPECT_EQ(about_version_, "1.3.0");
  EXPECT_FALSE(state_.tracking_mouse);
  expect_modal_depths_balanced();
}

// 終了 from either menu destroys the window, which deletes its tray icon and
// ends the message loop.
TEST_F(TrayIcon, QuitEndsTheWindowAndDeletesItsIcon) {
  for (const bool from_tray : {true, false}) {
    SCOPED_TRACE(from_tray ? "tray menu" : "caption menu");
    if (!hwnd_) start(model::first_run_config());
    tray::add(hwnd_);
    ASSERT_TRUE(tray_has_icon(hwnd_));
    choose("終了");
    if (from_tray)
      notify(WM_RBUTTONUP);
    else
      window::on_caption_menu(state_, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_FALSE(tray_has_icon(hwnd_));
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    hwnd_ = nullptr;
  }
}

}  // namespace
