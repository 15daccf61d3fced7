#include "core/props_target.h"

#include <algorithm>

#include "core/edit_names.h"
#include "core/props_rules.h"
#include "core/shell.h"
#include "core/text.h"

namespace props {
namespace {

using model::ItemKind;

bool is_path_kind(ItemKind kind) {
  return kind == ItemKind::app || kind == ItemKind::file || kind == ItemKind::folder ||
         kind == ItemKind::url;
}

std::size_t clamped(int selection, std::size_t count) {
  return static_cast<std::size_t>(std::clamp(selection, 0, static_cast<int>(count) - 1));
}

shell::SystemAction action_at(int selection) {
  return static_cast<shell::SystemAction>(clamped(selection, shell::SYSTEM_ACTION_COUNT));
}

shell::SpecialFolder folder_at(int selection) {
  return static_cast<shell::SpecialFolder>(clamped(selection, shell::SPECIAL_FOLDER_COUNT));
}

// A key that names no entry has no name of its own: the tile keeps the one
// it has, else shows the key.
std::string name_of_key(const model::Item& opened, ItemKind kind, const std::string& key) {
  std::string name = edit::default_name(kind, key);
  if (!name.empty()) return name;
  return opened.name.empty() ? key : opened.name;
}

}  // namespace

std::string system_key_at(const model::Item& opened, int selection) {
  if (selection < 0 && opened.kind == ItemKind::system) return opened.target;
  return std::string(shell::system_action_key(action_at(selection)));
}

std::string special_folder_key_at(const model::Item& opened, int selection) {
  if (selection < 0 && opened.kind == ItemKind::special_folder) return opened.target;
  return std::string(shell::special_folder_key(folder_at(selection)));
}

std::string limit_text_field(std::string_view text) {
  return text::take_edit_units(text, TEXT_FIELD_LIMIT);
}

std::string_view stored_target(const model::Item& opened) {
  return is_path_kind(opened.kind) ? std::string_view(opened.target) : std::string_view();
}

bool may_auto_select_kind(const model::Item& opened, bool kind_chosen, std::string_view text) {
  if (kind_chosen || is_fixed_kind(opened.kind)) return false;
  if (!is_path_kind(opened.kind)) return !text.empty();
  return text != opened.target;
}

std::optional<TargetCommit> commit_target(const model::Item& opened, int selection,
                                          bool kind_chosen, std::string_view text) {
  if (is_fixed_kind(opened.kind) || !is_path_kind(kind_at(selection))) return std::nullopt;
  TargetCommit commit{edit::clean_target_text(text), CommitKeep{}};
  const std::string& c = commit.cleaned;
  const edit::TargetClass target_class = edit::classify_target(c);
  if (target_class == edit::TARGET_URL) {
    if (may_auto_select_kind(opened, kind_chosen, c)) commit.action = CommitSelectUrl{};
  } else if (target_class < shell::SPECIAL_FOLDER_COUNT) {
    if (may_auto_select_kind(opened, kind_chosen, c))
      commit.action = CommitSelectFolder{target_class};
  } else if (edit::is_plain_path(c) && c != stored_target(opened)) {
    commit.action = CommitProbe{c};
  }
  return commit;
}

bool ok_needs_probe(const model::Item& opened, int selection, std::string_view cleaned) {
  if (is_fixed_kind(opened.kind)) return false;
  const ItemKind selected = kind_at(selection);
  const bool probed_kind =
      selected == ItemKind::app || selected == ItemKind::file || selected == ItemKind::folder;
  return probed_kind && edit::is_plain_path(cleaned) && cleaned != stored_target(opened);
}

std::optional<std::size_t> kind_after_probe(const model::Item& opened, int selection,
                                            bool kind_chosen, std::string_view cleaned,
                                            Probe answer) {
  const ItemKind selected = kind_at(selection);
  if (is_fixed_kind(opened.kind) || !is_path_kind(selected) ||
      !may_auto_select_kind(opened, kind_chosen, cleaned))
    return std::nullopt;
  const ItemKind found = edit::kind_from_path(cleaned, answer == Probe::folder);
  if (found == selected) return std::nullopt;
  return kind_index(found);
}

std::string suggest_name(ItemKind kind, const Fields& fields) {
  switch (kind) {
    case ItemKind::keys: {
      const auto combo = keys::parse_combo_checked(fields.modifiers, fields.key_text);
      return combo ? keys::combo_text(*combo) : std::string();
    }
    case ItemKind::text:
      return edit::default_name(kind, fields.text);
    // Nothing selected: the tile's own key, which gives no name.
    case ItemKind::system:
      if (fields.function < 0) return {};
      return edit::default_name(kind, shell::system_action_key(action_at(fields.function)));
    case ItemKind::special_folder:
      if (fields.folder < 0) return {};
      return edit::default_name(kind, shell::special_folder_key(folder_at(fields.folder)));
    default:
      return edit::default_name(kind, fields.target);
  }
}

std::expected<model::Item, Refusal> collect_tile(const model::Item& opened, ItemKind kind,
                                                 const Fields& fields,
                                                 const std::optional<model::IconRef>& icon,
                                                 const model::TileStyle& style) {
  model::Item item = model::clone_item(opened);
  std::string default_name;
  switch (kind) {
    case ItemKind::keys: {
      const auto combo = keys::parse_combo_checked(fields.modifiers, fields.key_text);
      if (!combo) return std::unexpected(Refusal{keys::key_error_text(combo.error()), Focus::key_text});
      item.target = keys::combo_text(*combo);
      default_name = item.target;
      break;
    }
    case ItemKind::text: {
      const std::string text = limit_text_field(fields.text);
      if (text::trim(text).empty())
        return std::unexpected(Refusal{"テキストを入力してください", Focus::text});
      item.target = text::crlf_to_lf(text);
      default_name = edit::default_name(kind, item.target);
      item.text_send.enter_at_end = fields.enter_at_end;
      break;
    }
    case ItemKind::system:
      item.target = system_key_at(opened, fields.function);
      default_name = name_of_key(opened, kind, item.target);
      break;
    case ItemKind::special_folder:
      item.target = special_folder_key_at(opened, fields.folder);
      default_name = name_of_key(opened, kind, item.target);
      break;
    default: {
      const std::string_view target = text::trim(fields.target);
      if (target.empty()) return std::unexpected(Refusal{"ファイル名を入力してください", Focus::stay});
      item.target = std::string(target);
      default_name = edit::item_from_path(target, kind == ItemKind::folder).name;
      item.params = fields.params;
      item.dir = std::string(text::trim(fields.dir));
      item.show = static_cast<model::Show>(clamped(fields.show, 3));
      item.folder_view = fields.folder_view == 1 ? model::FolderView::folders_only
                                                 : model::FolderView::files_and_folders;
      item.run_as_admin = kind == ItemKind::app && fields.run_as_admin;
      break;
    }
  }
  std::string name = edit::limit_name_lines(fields.name);
  item.name = name.empty() ? std::move(default_name) : std::move(name);
  item.kind = kind;
  item.tip = fields.tip;
  item.icon = icon;
  item.style = style;
  item.keep_open = fields.keep_open;
  return item;
}

std::string not_found_question(std::string_view cleaned) {
  return std::string(cleaned) + " が見つかりません。\nこのまま登録しますか?";
}

}  // namespace props
