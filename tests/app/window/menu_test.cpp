// The pop-up menu routine and the key picker with real menus of this
// thread: what the menus hold, and keys typed into them as a user would.
#include "app/window/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win/text.h"
#include "core/keys.h"

namespace {

std::string item_text(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return win::to_utf8(text);
}

TEST(KeyPicker, HasASubmenuPerKeyGroupWithItsRowsNumberedFromOne) {
  const win::UniqueMenu menu = menu::key_picker_menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(GetMenuItemCount(menu.get()), 10);
  std::size_t rows = 0;
  for (int group = 0; group < 10; ++group) {
    SCOPED_TRACE(group);
    EXPECT_EQ(item_text(menu.get(), group), keys::KEY_GROUP_CAPTIONS[group]);
    const HMENU submenu = GetSubMenu(menu.get(), group);
    ASSERT_TRUE(submenu);
    for (int i = 0; i < GetMenuItemCount(submenu); ++i, ++rows) {
      const UINT id = GetMenuItemID(submenu, i);
      ASSERT_GE(id, 1u);
      const keys::KeyName& key = keys::KEY_NAMES[id - 1];
      EXPECT_EQ(key.group, group);
      EXPECT_EQ(item_text(submenu, i), key.label);
      EXPECT_EQ(menu::key_name_for_command(id), std::string(key.name));
    }
  }
  EXPECT_EQ(rows, keys::KEY_NAMES.size()) << "every row once";
  EXPECT_EQ(menu::key_name_for_command(0), std::nullopt);
  EXPECT_EQ(menu::key_name_for_command(134), std::nullopt);
  EXPECT_EQ(menu::key_name_for_command(133), std::string(keys::KEY_NAMES[132].name));
}

// Keys typed into the open menu: they are read from this thread's queue by
// the menu's own loop.
thread_local std::vector<WPARAM> keys_to_type;

void CALLBACK type_into_menu(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND menu = FindWindowW(L"#32768", nullptr);
  if (!menu || !IsWindowVisible(menu)) return;
  KillTimer(nullptr, timer);
  for (WPARAM vk : keys_to_type) {
    PostMessageW(menu, WM_KEYDOWN, vk, 0);
    PostMessageW(menu, WM_KEYUP, vk, 0xC0000000);
  }
}

class PopupMenus : public testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"menu owner", WS_POPUP | WS_VISIBLE, 0,
                             0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override { DestroyWindow(owner_); }

  void type(std::vector<WPARAM> keys) {
    keys_to_type = std::move(keys);
    SetTimer(nullptr, 0, 20, type_into_menu);
  }

  HWND owner_ = nullptr;
};

TEST_F(PopupMenus, TheKeyPickerGivesTheNameOfTheKeyChosenAndNoneWhenDismissed) {
  // Down to ファンクション, into it, down from F1 to F5.
  type({VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(menu::key_picker(owner_, 100, 100), "F5");
  type({VK_ESCAPE});
  EXPECT_EQ(menu::key_picker(owner_, 100, 100), std::nullopt);
}

TEST_F(PopupMenus, TheChosenEntryGivesItsIdAndADismissedMenuNone) {
  const std::vector<menu::MenuEntry> entries = {
      {"一", 1, true}, {"", 0, true}, {"二", 2, true}, {"三", 3, false}};
  // The second press skips the separator.
  type({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(menu::track_popup(owner_, 100, 100, entries), 2u);
  type({VK_ESCAPE});
  EXPECT_EQ(menu::track_popup(owner_, 100, 100, entries), 0u);
}

}  // namespace
