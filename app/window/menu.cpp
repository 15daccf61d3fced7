#include "app/window/menu.h"

#include "app/dialogs/settings.h"
#include "app/win/text.h"
#include "core/keys.h"

namespace menu {
namespace {

MenuEntry separator() { return MenuEntry{{}, 0, true}; }

void append(HMENU menu, const MenuEntry& entry) {
  if (entry.id == 0) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  const UINT flags = MF_STRING | (entry.enabled ? 0 : MF_GRAYED);
  AppendMenuW(menu, flags, entry.id, win::to_utf16(entry.text).c_str());
}

// Owned by the window in front, so that a click elsewhere closes it; the
// posted WM_NULL lets the menu loop see that it has ended.
unsigned show(HWND owner, int x, int y, HMENU menu) {
  SetForegroundWindow(owner);
  const BOOL chosen =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  return chosen > 0 ? static_cast<unsigned>(chosen) : 0;
}

std::string paste_style_text(std::size_t count) {
  if (count <= 1) return "スタイルを貼り付け\tShift+Ctrl+V";
  return "スタイルを貼り付け (" + std::to_string(count) + " 個)\tShift+Ctrl+V";
}

}  // namespace

unsigned track_popup(HWND owner, int x, int y, std::span<const MenuEntry> entries) {
  const win::UniqueMenu menu(CreatePopupMenu());
  if (!menu) return 0;
  for (const MenuEntry& entry : entries) append(menu.get(), entry);
  return show(owner, x, y, menu.get());
}

std::vector<MenuEntry> tab_entries(const TabMenu& menu) {
  const std::string unassign =
      menu.program ? "割り当てを外す (" + *menu.program + ")" : "割り当てを外す";
  return {
      {"名前の変更", tab_cmd::RENAME, menu.can_ask_name},
      {"タブを追加", tab_cmd::ADD, menu.can_ask_name},
      {"タブを削除", tab_cmd::REMOVE, menu.can_remove},
      separator(),
      {"左へ移動", tab_cmd::MOVE_LEFT, menu.can_move_left},
      {"右へ移動", tab_cmd::MOVE_RIGHT, menu.can_move_right},
      separator(),
      {"タブの背景...", tab_cmd::BACKGROUND, menu.can_choose_background},
      separator(),
      {"アプリの割り当て...", tab_cmd::ASSIGN, menu.can_choose_app},
      {unassign, tab_cmd::UNASSIGN, menu.program.has_value()},
  };
}

std::vector<MenuEntry> tile_entries(const TileMenu& menu) {
  return {
      {"開く", tile_cmd::OPEN, true},
      {"親フォルダを開く", tile_cmd::OPEN_PARENT, menu.can_open_parent},
      separator(),
      {"複製", tile_cmd::DUPLICATE_TILE, menu.can_duplicate},
      {"削除(&D)", tile_cmd::REMOVE, true},
      separator(),
      {"スタイルをコピー\tShift+Ctrl+C", tile_cmd::COPY_STYLE, true},
      {paste_style_text(menu.paste_count), tile_cmd::PASTE_STYLE, menu.can_paste_style},
      separator(),
      {"プロパティ(&R)", tile_cmd::PROPERTIES, menu.can_edit},
  };
}

std::vector<MenuEntry> empty_cell_entries(bool can_create) {
  return {{"新規登録", cell_cmd::CREATE, can_create}};
}

std::vector<MenuEntry> caption_entries(bool can_open_settings, bool can_open_about) {
  std::vector<MenuEntry> entries = window::menu_labels(caption_cmd::FIRST_PAGE, can_open_settings);
  entries.push_back(separator());
  entries.push_back({"バージョン情報...", caption_cmd::ABOUT, can_open_about});
  entries.push_back(separator());
  entries.push_back({"終了", caption_cmd::QUIT, true});
  return entries;
}

std::vector<MenuEntry> tray_entries(model::Theme theme, bool can_open_settings,
                                    bool can_open_about) {
  std::vector<MenuEntry> entries{{"表示", tray_cmd::SHOW, true}, separator()};
  for (MenuEntry& page : window::menu_labels(tray_cmd::FIRST_PAGE, can_open_settings))
    entries.push_back(std::move(page));
  entries.push_back(separator());
  const bool to_light = other_theme(theme) == model::Theme::light;
  entries.push_back({to_light ? "ライトに切り替え" : "ナイトに切り替え", tray_cmd::THEME, true});
  entries.push_back(separator());
  entries.push_back({"バージョン情報...", tray_cmd::ABOUT, can_open_about});
  entries.push_back(separator());
  entries.push_back({"終了", tray_cmd::QUIT, true});
  return entries;
}

model::Theme other_theme(model::Theme theme) {
  return theme == model::Theme::night ? model::Theme::light : model::Theme::night;
}

win::UniqueMenu key_picker_menu() {
  win::UniqueMenu menu(CreatePopupMenu());
  if (!menu) return menu;
  for (std::size_t group = 0; group < keys::KEY_GROUP_CAPTIONS.size(); ++group) {
    win::UniqueMenu submenu(CreatePopupMenu());
    if (!submenu) continue;
    for (std::size_t row = 0; row < keys::KEY_NAMES.size(); ++row) {
      const keys::KeyName& key = keys::KEY_NAMES[row];
      if (key.group != group) continue;
      AppendMenuW(submenu.get(), MF_STRING, row + 1, win::to_utf16(key.label).c_str());
    }
    const std::wstring caption = win::to_utf16(keys::KEY_GROUP_CAPTIONS[group]);
    // The menu owns the submenu once it is appended.
    if (AppendMenuW(menu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.get()),
                    caption.c_str()))
      submenu.release();
  }
  return menu;
}

std::optional<std::string> key_name_for_command(unsigned id) {
  if (id == 0 || id > keys::KEY_NAMES.size()) return std::nullopt;
  return std::string(keys::KEY_NAMES[id - 1].name);
}

std::optional<std::string> key_picker(HWND owner, int x, int y) {
  const win::UniqueMenu menu = key_picker_menu();
  if (!menu) return std::nullopt;
  return key_name_for_command(show(owner, x, y, menu.get()));
}

}  // namespace menu

namespace window {

std::vector<menu::MenuEntry> menu_labels(unsigned first_id, bool enabled) {
  std::vector<menu::MenuEntry> entries;
  for (std::size_t page = 0; page < settings::PAGE_COUNT; ++page)
    entries.push_back({std::string(settings::PAGE_NAMES[page]) + "の設定...",
                       first_id + static_cast<unsigned>(page), enabled});
  return entries;
}

}  // namespace window
