// The window's pop-up menus: the one routine that shows them, their entries
// with texts, command ids and enabled rules, and the key picker of the
// properties dialog.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/win/menu.h"
#include "core/model.h"

namespace menu {

// Id 0 is a separator, whose text is not used.
struct MenuEntry {
  std::string text;
  unsigned id = 0;
  bool enabled = true;
  bool operator==(const MenuEntry&) const = default;
};

// The chosen entry's id; 0 when the menu was dismissed or could not be made.
unsigned track_popup(HWND owner, int x, int y, std::span<const MenuEntry> entries);

// The commands of each menu.
namespace tab_cmd {
inline constexpr unsigned RENAME = 1;
inline constexpr unsigned ADD = 2;
inline constexpr unsigned REMOVE = 3;
inline constexpr unsigned MOVE_LEFT = 4;
inline constexpr unsigned MOVE_RIGHT = 5;
inline constexpr unsigned BACKGROUND = 6;
inline constexpr unsigned ASSIGN = 7;
inline constexpr unsigned UNASSIGN = 8;
}  // namespace tab_cmd
namespace tile_cmd {
inline constexpr unsigned OPEN = 1;
inline constexpr unsigned OPEN_PARENT = 2;
inline constexpr unsigned DUPLICATE_TILE = 3;  // DUPLICATE is a macro of the headers
inline constexpr unsigned REMOVE = 4;
inline constexpr unsigned PROPERTIES = 5;
inline constexpr unsigned COPY_STYLE = 6;
inline constexpr unsigned PASTE_STYLE = 7;
}  // namespace tile_cmd
namespace cell_cmd {
inline constexpr unsigned CREATE = 1;
}  // namespace cell_cmd
namespace caption_cmd {
inline constexpr unsigned FIRST_PAGE = 1;  // one id for each settings page
inline constexpr unsigned ABOUT = 100;
inline constexpr unsigned QUIT = 101;
}  // namespace caption_cmd
namespace tray_cmd {
inline constexpr unsigned SHOW = 1;
inline constexpr unsigned QUIT = 2;
inline constexpr unsigned THEME = 4;
inline constexpr unsigned ABOUT = 5;
inline constexpr unsigned FIRST_PAGE = 10;
}  // namespace tray_cmd

// What a menu on a tab header may offer.
struct TabMenu {
  bool can_ask_name = false;  // rename and add ask for the name
  bool can_remove = false;
  bool can_move_left = false;
  bool can_move_right = false;
  bool can_choose_background = false;
  bool can_choose_app = false;
  std::optional<std::string> program;  // the tab's assigned program
};
std::vector<MenuEntry> tab_entries(const TabMenu& menu);

struct TileMenu {
  bool can_open_parent = false;
  bool can_duplicate = false;
  bool can_paste_style = false;
  std::size_t paste_count = 1;
  bool can_edit = false;  // the properties dialog is there
};
std::vector<MenuEntry> tile_entries(const TileMenu& menu);

std::vector<MenuEntry> empty_cell_entries(bool can_create);
std::vector<MenuEntry> caption_entries(bool can_open_settings, bool can_open_about);
// The theme entry names the theme it switches to, the other one.
std::vector<MenuEntry> tray_entries(model::Theme theme, bool can_open_settings,
                                    bool can_open_about);
model::Theme other_theme(model::Theme theme);

// The key picker of the properties dialog: a submenu per key group listing
// the rows of the key-name table, each by its row number from 1.
win::UniqueMenu key_picker_menu();
// The name of the key whose row number is the id; none for 0 and ids past
// the table.
std::optional<std::string> key_name_for_command(unsigned id);
std::optional<std::string> key_picker(HWND owner, int x, int y);

}  // namespace menu

namespace window {

// The settings pages as entries "{page}の設定...", ids from `first_id` on.
std::vector<menu::MenuEntry> menu_labels(unsigned first_id, bool enabled);

}  // namespace window
