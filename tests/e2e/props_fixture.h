// The fixture of the end-to-end tests of the properties dialog's target and
// icon rows: the dialog opened from a cell's menu, the boxes it shows, the
// control that has the caret, and the system's dialogs it opens over
// itself.
#pragma once

#include <string>

#include "app/props/props_ids.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {

// config.json once the tile of the cell differs from the one before (or is
// new). The window may save changed custom colours a moment before the tile.
inline std::optional<model::Config> saved_with_tile(const model::Config& before,
                                                    std::uint16_t row, std::uint16_t col) {
  const auto tile_at = [row, col](const model::Config& config) -> const model::Item* {
    for (const model::Item& item : config.library.tabs[0].items)
      if (item.row == row && item.col == col) return &item;
    return nullptr;
  };
  const model::Item* old = tile_at(before);
  std::optional<model::Config> saved;
  wait_until([&] {
    const auto bytes = read_file(data_dir() / L"config.json");
    if (!bytes) return false;
    auto config = model::config_from_json(*bytes);
    const model::Item* now = config ? tile_at(*config) : nullptr;
    if (!now || (old && *now == *old)) return false;
    saved = std::move(*config);
    return true;
  });
  return saved;
}

class PropsDialogTest : public MenuLauncherTest {
 protected:
  // The program started and shown on one tab of 4 × 3 cells holding the tiles.
  void start_with(std::vector<model::Item> items) {
    config_ = model::first_run_config();
    config_.library.cols = 4;
    config_.library.rows = 3;
    config_.library.tabs[0].items = std::move(items);
    start_shown();
  }

  // プロパティ on a tile, 新規登録 on an empty cell.
  std::optional<DialogProbe> open_props(std::uint16_t row, std::uint16_t col) {
    const auto menu = menu_at(cell_point(row, col));
    if (!menu) return std::nullopt;
    choose_item(*menu, item_at(config_.library.tabs[0], row, col) ? "プロパティ(&R)" : "新規登録");
    return wait_dialog(program_->id(), L"プロパティ");
  }

  // The tile of the cell once config.json holds it changed (or new).
  std::optional<model::Item> saved_tile(std::uint16_t row, std::uint16_t col) {
    const auto saved = saved_with_tile(config_, row, col);
    if (!saved) return std::nullopt;
    config_ = *saved;
    const model::Item* item = item_at(saved->library.tabs[0], row, col);
    return item ? std::optional<model::Item>(*item) : std::nullopt;
  }

  // OK, the dialog closes, and the saved tile of the cell.
  std::optional<model::Item> ok_and_saved(const DialogProbe& dialog, std::uint16_t row,
                                          std::uint16_t col) {
    dialog.click(IDOK);
    if (!wait_dialog_closed(dialog)) return std::nullopt;
    return saved_tile(row, col);
  }

  // The warning or question the program shows over its dialog.
  std::optional<DialogProbe> wait_box() { return wait_dialog(program_->id(), PRODUCT_NAME); }

  // Clicks the button and gives the box's text once the box is closed again.
  std::string box_after_click(const DialogProbe& dialog, int id) {
    dialog.click(id);
    const auto box = wait_box();
    if (!box) return "(no box)";
    const std::string text = box->text(0xFFFF);
    close_message_box(box->hwnd());
    wait_dialog_closed(*box);
    return text;
  }

  // The id of the control that has the keyboard focus in the dialog's thread.
  static int focused_id(const DialogProbe& dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog.hwnd(), nullptr), &info)) return 0;
    return info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0;
  }

  // A dialog of the system (the open dialog, say) that the dialog opened.
  static std::optional<DialogProbe> wait_owned_dialog(const DialogProbe& owner) {
    std::optional<DialogProbe> found;
    wait_until([&] {
      HWND window = nullptr;
      while ((window = FindWindowExW(nullptr, window, BOX_CLASS, nullptr)))
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == owner.hwnd()) {
          found = DialogProbe(window);
          return true;
        }
      return false;
    });
    return found;
  }

  // Chooses the file in the open dialog the owner opened, as typing its
  // path and pressing the open button does.
  static bool open_in_file_dialog(const DialogProbe& owner, const std::filesystem::path& file) {
    const auto chooser = wait_owned_dialog(owner);
    if (!chooser) return false;
    // The file name box: a combo box in the newer layout, an edit in the older.
    constexpr int FILE_NAME_COMBO = 0x47C, FILE_NAME_EDIT = 0x480;
    const int box = chooser->item(FILE_NAME_COMBO) ? FILE_NAME_COMBO : FILE_NAME_EDIT;
    chooser->set_text(box, to_utf8(file.wstring()));
    chooser->click(IDOK);
    return wait_dialog_closed(*chooser);
  }

  // Opens the icon row's menu and chooses the entry.
  void choose_icon_entry(const DialogProbe& dialog, std::string_view entry) {
    dialog.click(IDC_ICON_CHANGE);
    const auto menu = wait_menu(window_);
    ASSERT_TRUE(menu);
    choose_item(*menu, entry);
  }
};

}  // namespace e2e
