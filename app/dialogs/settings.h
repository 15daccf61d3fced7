// The settings dialog with its four pages, which also runs backups and
// restores. It works on a snapshot; the window applies what it hands back.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/dialogs/custom_colors.h"
#include "core/model.h"

namespace settings {

inline constexpr bool BUILT = true;

// The pages in order; a page index is a position here.
inline constexpr const char* PAGE_NAMES[] = {"全般", "文字", "タイル", "詳細"};
inline constexpr std::size_t PAGE_COUNT = std::size(PAGE_NAMES);

// A value for every setting but the view.
struct SettingsEdit {
  std::vector<std::string> excluded;
  model::FontSet fonts;
  dialog::CustomColors custom_colors{};
  model::Background background;
  std::optional<model::Color> name_outline;
  model::OpenKey open_key;
  float name_line = 1.2f;
  model::Color tile_border = 0;
  model::Color hover_border = 0;
  model::TileLook tile_look;
  std::uint16_t tile_dip = 64;
  std::uint16_t close_delay_ms = 500;
  model::Theme theme = model::Theme::light;
  bool autostart = false;
  bool hide_from_capture = false;
  std::uint8_t hover_light = 20;
  std::uint8_t border_px = 1;
  std::uint8_t hover_border_px = 2;
  std::uint8_t tile_gap = 6;
  std::uint8_t outer_margin = 12;
};

struct Changed {
  SettingsEdit edit;
};
// The restore has put its files in place; config.json is the window's to
// write.
struct Restored {
  model::Config config;
};
struct Cancelled {};
using SettingsOutcome = std::variant<Changed, Restored, Cancelled>;

// A backup or restore still running when the dialog is closed reports to
// the owner instead (backup::WM_APP_BACKUP_DONE).
SettingsOutcome open(HWND owner, model::Config snapshot, std::size_t page);
// Shows the page's controls only, and selects its tab.
void show_page(HWND dialog, std::size_t page);

}  // namespace settings
