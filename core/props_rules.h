#pragma once

// The rules of the tile properties dialog that need no window: which kind an
// entry of the kind list stands for, which rows each kind shows, how each
// style control shows a stored value and what value each entry stands for
// (the "follow the global setting" entry included), and what the key rows
// compose.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/keys.h"
#include "core/model.h"

namespace props {

// --- The kind list ------------------------------------------------------------

struct KindEntry {
  std::string_view label;
  model::ItemKind kind;
};
inline constexpr std::array<KindEntry, 8> KIND_ENTRIES = {{
    {"アプリ", model::ItemKind::app},
    {"ファイル", model::ItemKind::file},
    {"フォルダ", model::ItemKind::folder},
    {"特殊フォルダ", model::ItemKind::special_folder},
    {"URL", model::ItemKind::url},
    {"キー送出", model::ItemKind::keys},
    {"テキスト送出", model::ItemKind::text},
    {"Windows の機能", model::ItemKind::system},
}};

// Kinds a tile keeps whatever the list says: shell_item and the older kinds.
bool is_fixed_kind(model::ItemKind kind);
// The single entry the list holds for a fixed kind.
std::string_view fixed_kind_label(model::ItemKind kind);
// A list position to its kind; below 0 counts as 0, past the end as the last.
model::ItemKind kind_at(int selection);
// The position of a list kind; none for a fixed kind.
std::optional<std::size_t> kind_index(model::ItemKind kind);
// What the dialog stands for: a fixed kind stays, any other follows the list.
model::ItemKind effective_kind(model::ItemKind opened_as, int selection);

// --- Rows by kind -------------------------------------------------------------

struct Rows {
  bool path = false;         // target, parameters, work folder, window size
  bool folder_view = false;  // shown; enabled only for folders
  bool folder_view_enabled = false;
  bool run_as_admin = false;
  bool function = false;
  bool special_folder = false;
  bool keys = false;
  bool text = false;
  bool target_enabled = false;
  std::string_view browse_caption;
  bool browse_enabled = false;
  bool operator==(const Rows&) const = default;
};

// `fixed`: the tile was opened with a fixed kind; `fetching`: a page's
// information is being fetched.
Rows rows_for(model::ItemKind kind, bool fixed, bool fetching);

// --- Style controls -----------------------------------------------------------

inline constexpr std::array<float, 12> FONT_SIZES = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24};
inline constexpr std::array<float, 4> ICON_PCTS = {50, 62.5f, 75, 100};
// The icon size a tile has when its style sets none.
inline constexpr float DEFAULT_ICON_PCT = 62.5f;

// Every drop-down of the style group: the position a stored value is shown
// at, and the value a position stands for. A position below 0 is "nothing
// selected". A stored value that matches no entry is shown at the nearest
// one (ties to the lower), and stays stored until that control is changed.
std::vector<std::string> font_size_entries();
std::size_t font_size_index(std::optional<float> size_pt);
std::optional<float> font_size_at(int selection);

std::vector<std::string> line_spacing_entries();
std::size_t line_spacing_index(std::optional<float> line);
std::optional<float> line_spacing_at(int selection);

inline constexpr std::array<std::string_view, 4> ICON_SIZE_ENTRIES = {"50%", "62.5%", "75%",
                                                                      "100%"};
std::size_t icon_size_index(std::optional<float> icon_pct);
// 62.5 is what an unset size means, so it is stored unset.
std::optional<float> icon_size_at(int selection);

// The show-name, show-icon, show-border and show-background lists.
inline constexpr std::array<std::string_view, 3> SHOW_ENTRIES = {"全体の設定に従う", "表示する",
                                                                 "表示しない"};
std::size_t show_index(std::optional<bool> shown);
std::optional<bool> show_at(int selection);

inline constexpr std::array<std::string_view, 7> BAND_ENTRIES = {
    "全体の設定に従う", "なし", "100%", "80%", "60%", "40%", "20%"};

inline constexpr std::array<std::string_view, 3> OUTLINE_ENTRIES = {"全体の設定に従う", "なし",
                                                                    "色"};
std::size_t outline_index(const std::optional<model::Outline>& outline);
// The colour an outline has now: its own, else the global one when the tile
// follows it and there is one, else black.
model::Color effective_outline_color(const std::optional<model::Outline>& outline,
                                     std::optional<model::Color> global);
// The outline a choice of the list gives; choosing 色 takes the colour the
// tile shows now, so the tile stops following the global setting.
std::optional<model::Outline> outline_at(int selection,
                                         const std::optional<model::Outline>& current,
                                         std::optional<model::Color> global);
// What the outline swatch shows; none draws "なし".
std::optional<model::Color> outline_swatch_color(const std::optional<model::Outline>& outline,
                                                 std::optional<model::Color> global);

// "標準", else the face with " 太字" and " 斜体".
std::string font_label(const std::optional<model::FaceSpec>& font);

// The nine text-position buttons, row-major from the top left.
std::pair<model::VAlign, model::HAlign> position_from_index(int index);
int position_index(model::VAlign valign, model::HAlign halign);

// The start colours of the colour dialogs when the tile has none: the
// painter's defaults.
inline constexpr model::Color DEFAULT_TILE_BG = 0x1E1E1E;
inline constexpr model::Color DEFAULT_TILE_FG = 0xFFFFFF;

// --- Key rows -----------------------------------------------------------------

// The text the live check shows: the combination as it will be stored, or
// what is wrong with it.
std::string key_preview_text(std::span<const keys::Modifier> checked, std::string_view key_text);

// --- Icon row -----------------------------------------------------------------

// "自動", else the file as stored, a comma and the index.
std::string icon_label(const std::optional<model::IconRef>& icon);

// --- Preview geometry ---------------------------------------------------------

// The DPI at which a 64-DIP cell is as large as the preview's smaller side.
std::uint32_t preview_dpi(std::int32_t side);

struct FloatRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FloatRect&) const = default;
};
// The rectangle a picture of that size covers the given one with, keeping
// its aspect and centred on it.
FloatRect cover_rect(FloatRect rect, std::uint32_t width, std::uint32_t height);

}  // namespace props
