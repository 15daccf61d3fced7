// The key rows of the properties dialog: modifiers as check boxes, the other
// keys as text, and a line that shows the combination as it will be stored
// or what is wrong with it. The rows keep no state: the combination is read
// back from the controls each time.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/window/menu.h"
#include "core/props_rules.h"

namespace props {
namespace {

constexpr std::array<std::pair<int, keys::Modifier>, 4> MODIFIER_BOXES = {{
    {IDC_KEY_CTRL, keys::CTRL},
    {IDC_KEY_ALT, keys::ALT},
    {IDC_KEY_SHIFT, keys::SHIFT},
    {IDC_KEY_WIN, keys::WIN},
}};

}  // namespace

std::vector<keys::Modifier> modifier_codes(HWND dialog) {
  std::vector<keys::Modifier> codes;
  for (const auto& [id, code] : MODIFIER_BOXES)
    if (dialog::checked(dialog, id)) codes.push_back(code);
  return codes;
}

void fill_key_rows(HWND dialog, const model::Item& item) {
  keys::ComboSplit split;
  if (item.kind == model::ItemKind::keys) split = keys::split_modifiers(item.target);
  for (const auto& [id, code] : MODIFIER_BOXES)
    dialog::check(
        dialog, id,
        std::find(split.modifiers.begin(), split.modifiers.end(), code) != split.modifiers.end());
  dialog::set_text(dialog, IDC_KEY_TEXT, split.key_text);
  update_key_preview(dialog);
}

std::expected<keys::KeyCombo, keys::KeyError> read_key_spec(HWND dialog) {
  const std::vector<keys::Modifier> codes = modifier_codes(dialog);
  return keys::parse_combo_checked(codes, dialog::get_text(dialog, IDC_KEY_TEXT));
}

void update_key_preview(HWND dialog) {
  const std::vector<keys::Modifier> codes = modifier_codes(dialog);
  dialog::set_text(dialog, IDC_KEY_PREVIEW,
                   key_preview_text(codes, dialog::get_text(dialog, IDC_KEY_TEXT)));
}

void key_popup(HWND dialog) {
  RECT button{};
  if (const HWND add = GetDlgItem(dialog, IDC_KEY_ADD)) GetWindowRect(add, &button);
  const auto name = menu::key_picker(dialog, button.left, button.bottom);
  if (!name) return;
  dialog::set_text(dialog, IDC_KEY_TEXT,
                   keys::join_combo_text(dialog::get_text(dialog, IDC_KEY_TEXT), *name));
}

}  // namespace props
