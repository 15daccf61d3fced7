/*
 * Translates between the values of an item's properties and the selections of the dialog that
 * edits them, and decides which rows apply to a kind and what the labels say. Most optional
 * settings keep position 0 for unset, so their tables start at 1; the icon size instead shows
 * unset as its default entry. The functions come in pairs, value to position and position to
 * value, and the two of a pair must agree on that offset. Line spacing borrows its table and
 * search from options.
 */
#include "core/props_rules.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/options.h"

namespace props {
namespace {

using model::ItemKind;

// The strict comparison leaves a tie with the earlier entry, and NaN, which compares false, with
// entry 0.
template <std::size_t N>
std::size_t nearest(const std::array<float, N>& table, float value) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < N; ++i)
    if (std::fabs(table[i] - value) < std::fabs(table[best] - value)) best = i;
  return best;
}

// A selection into a table of n entries counted from `first`; none below it.
std::optional<std::size_t> table_position(int selection, int first, std::size_t n) {
  // Returning here keeps selection - first from going negative. Past the end the last entry
  // counts: selection 9, first 1 and n 4 give min(8, 3) = 3. n must be at least 1, or n - 1 wraps.
  if (selection < first) return std::nullopt;
  return std::min<std::size_t>(static_cast<std::size_t>(selection - first), n - 1);
}

// The cast drops a fraction, so 10.5 would read "10".
std::string whole_number(float value) { return std::to_string(static_cast<int>(value)); }

}  // namespace

// These kinds stay as they are while the item is edited: effective_kind ignores the selection for
// them.
bool is_fixed_kind(ItemKind kind) {
  return kind == ItemKind::shell_item || kind == ItemKind::shutdown || kind == ItemKind::restart ||
         kind == ItemKind::sign_out || kind == ItemKind::control_panel;
}

std::string_view fixed_kind_label(ItemKind kind) {
  switch (kind) {
    case ItemKind::shell_item:
      return "シェルアイテム";
    case ItemKind::control_panel:
      return "コントロールパネル";
    // Also the label of shutdown, restart and sign_out, which is_fixed_kind counts as fixed.
    default:
      return "アプリ";
  }
}

ItemKind kind_at(int selection) {
  // A negative selection, such as -1, reads as the first entry and one past the end as the last.
  const int at = std::clamp(selection, 0, static_cast<int>(KIND_ENTRIES.size()) - 1);
  return KIND_ENTRIES[static_cast<std::size_t>(at)].kind;
}

std::optional<std::size_t> kind_index(ItemKind kind) {
  for (std::size_t i = 0; i < KIND_ENTRIES.size(); ++i)
    if (KIND_ENTRIES[i].kind == kind) return i;
  // A kind outside KIND_ENTRIES has no position, so the result has to be tested before use.
  return std::nullopt;
}

ItemKind effective_kind(ItemKind opened_as, int selection) {
  return is_fixed_kind(opened_as) ? opened_as : kind_at(selection);
}

// The kind decides which rows apply, fixed turns off the target and its button, and fetching
// matters for a url alone.
Rows rows_for(ItemKind kind, bool fixed, bool fetching) {
  const bool path_kind = kind == ItemKind::app || kind == ItemKind::file ||
                         kind == ItemKind::folder || kind == ItemKind::url || is_fixed_kind(kind);
  Rows rows;
  rows.path = path_kind;
  // The folder view row is set for files, urls and fixed kinds too, but the next line enables it
  // just for a folder.
  rows.folder_view = path_kind && kind != ItemKind::app;
  rows.folder_view_enabled = kind == ItemKind::folder;
  rows.run_as_admin = kind == ItemKind::app;
  rows.function = kind == ItemKind::system;
  rows.special_folder = kind == ItemKind::special_folder;
  rows.keys = kind == ItemKind::keys;
  rows.text = kind == ItemKind::text;
  rows.target_enabled = !fixed;
  // Stays false for kinds with nothing to browse for. For a url the same button fetches, and is
  // off while a fetch runs.
  bool may_browse = false;
  if (kind == ItemKind::url) {
    rows.browse_caption = fetching ? "取得中..." : "取得";
    may_browse = !fetching;
  } else {
    rows.browse_caption = "参照...";
    may_browse = kind == ItemKind::app || kind == ItemKind::file || kind == ItemKind::folder;
  }
  rows.browse_enabled = may_browse && rows.target_enabled;
  return rows;
}

std::vector<std::string> font_size_entries() {
  // This first entry stands for unset, which is why font_size_index adds 1 and font_size_at counts
  // from 1.
  std::vector<std::string> entries{"標準"};
  for (float size : FONT_SIZES) entries.push_back(whole_number(size));
  return entries;
}

std::size_t font_size_index(std::optional<float> size_pt) {
  return size_pt ? 1 + nearest(FONT_SIZES, *size_pt) : 0;
}

std::optional<float> font_size_at(int selection) {
  const auto at = table_position(selection, 1, FONT_SIZES.size());
  if (!at) return std::nullopt;
  return FONT_SIZES[*at];
}

std::vector<std::string> line_spacing_entries() {
  std::vector<std::string> entries{"標準"};
  for (float factor : options::LINE_SPACINGS) entries.push_back(options::format_factor(factor));
  return entries;
}

std::size_t line_spacing_index(std::optional<float> line) {
  return line ? 1 + options::line_spacing_index(*line) : 0;
}

std::optional<float> line_spacing_at(int selection) {
  // Tested while still signed: -1 cast to size_t would become huge and be clamped to the last
  // spacing.
  if (selection < 1) return std::nullopt;
  return options::line_spacing_at(static_cast<std::size_t>(selection - 1));
}

std::size_t icon_size_index(std::optional<float> icon_pct) {
  // An unset size selects the entry nearest the default, so the list has no separate entry for
  // unset.
  return nearest(ICON_PCTS, icon_pct.value_or(DEFAULT_ICON_PCT));
}

std::optional<float> icon_size_at(int selection) {
  // With the selection raised to at least 0 and first being 0, table_position has a value, so the
  // dereference is valid.
  const float pct = ICON_PCTS[*table_position(std::max(selection, 0), 0, ICON_PCTS.size())];
  // Choosing the default gives back unset and not a number, the reverse of value_or in
  // icon_size_index.
  if (pct == DEFAULT_ICON_PCT) return std::nullopt;
  return pct;
}

std::size_t show_index(std::optional<bool> shown) {
  if (!shown) return 0;
  return *shown ? 1 : 2;
}

std::optional<bool> show_at(int selection) {
  if (selection == 1) return true;
  if (selection == 2) return false;
  // Position 0 and anything outside the list, -1 included, mean unset.
  return std::nullopt;
}

std::size_t outline_index(const std::optional<model::Outline>& outline) {
  if (!outline) return 0;
  return std::holds_alternative<model::OutlineNone>(*outline) ? 1 : 2;
}

// Yields a colour in every case: the item's own, the global one when the item has no setting,
// otherwise black. An explicit OutlineNone gives black even when a global colour exists.
model::Color effective_outline_color(const std::optional<model::Outline>& outline,
                                     std::optional<model::Color> global) {
  if (!outline) return global.value_or(0x000000);
  if (const auto* color = std::get_if<model::OutlineColor>(&*outline)) return color->color;
  return 0x000000;
}

std::optional<model::Outline> outline_at(int selection,
                                         const std::optional<model::Outline>& current,
                                         std::optional<model::Color> global) {
  if (selection <= 0) return std::nullopt;
  if (selection == 1) return model::OutlineNone{};
  // Starts from the colour in effect, so choosing this entry again keeps the item's own colour. An
  // unset outline under a global 0x112233 becomes an own colour of 0x112233.
  return model::OutlineColor{effective_outline_color(current, global)};
}

// Unlike effective_outline_color there is no fallback to black: no result means there is no colour
// to show.
std::optional<model::Color> outline_swatch_color(const std::optional<model::Outline>& outline,
                                                 std::optional<model::Color> global) {
  if (!outline) return global;
  if (const auto* color = std::get_if<model::OutlineColor>(&*outline)) return color->color;
  return std::nullopt;
}

std::string font_label(const std::optional<model::FaceSpec>& font) {
  if (!font) return "標準";
  std::string label = font->face;
  if (font->bold) label += " 太字";
  if (font->italic) label += " 斜体";
  return label;
}

std::pair<model::VAlign, model::HAlign> position_from_index(int index) {
  const int at = std::clamp(index, 0, 8);
  // Positions run row by row through a 3 × 3 grid: 5 gives row 5 / 3 = 1 and column 5 % 3 = 2, and
  // position_index turns that back into 1 * 3 + 2 = 5.
  return {static_cast<model::VAlign>(at / 3), static_cast<model::HAlign>(at % 3)};
}

int position_index(model::VAlign valign, model::HAlign halign) {
  // Each part is clamped by itself, so an alignment of 3 cannot spill into the next row.
  return std::clamp(static_cast<int>(valign), 0, 2) * 3 +
         std::clamp(static_cast<int>(halign), 0, 2);
}

std::string key_preview_text(std::span<const keys::Modifier> checked, std::string_view key_text) {
  const auto combo = keys::parse_combo_checked(checked, key_text);
  // A combination that fails to parse shows its error text in place of the preview.
  return combo ? keys::combo_text(*combo) : keys::key_error_text(combo.error());
}

std::string icon_label(const std::optional<model::IconRef>& icon) {
  if (!icon) return "自動";
  return icon->file + "," + std::to_string(icon->index);
}

std::uint32_t preview_dpi(std::int32_t side) {
  if (side < 1) return 1;
  // A side of 64 stands for 96 dpi, so 128 gives 192. Multiplying before dividing keeps the
  // precision: 100 gives 9600 / 64 = 150.
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(side) * 96u / 64u);
}

FloatRect cover_rect(FloatRect rect, std::uint32_t width, std::uint32_t height) {
  const float w = rect.right - rect.left;
  const float h = rect.bottom - rect.top;
  // A picture side of 0 would divide by zero below. Writing !(w > 0) also catches NaN, which w <=
  // 0 would let through.
  if (width == 0 || height == 0 || !(w > 0) || !(h > 0)) return rect;
  // The larger ratio makes both sides reach: a 50 × 50 picture in a 100 × 50 rect has ratios 2 and
  // 1, takes 2 and becomes 100 × 100. The overhang is split evenly, so it starts 25 above the rect
  // and ends 25 below it.
  const float scale = std::max(w / static_cast<float>(width), h / static_cast<float>(height));
  const float cw = static_cast<float>(width) * scale;
  const float ch = static_cast<float>(height) * scale;
  const float left = rect.left + (w - cw) / 2;
  const float top = rect.top + (h - ch) / 2;
  return FloatRect{left, top, left + cw, top + ch};
}

}  // namespace props
