#include "app/props/props.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/win/util.h"
#include "core/edit_names.h"
#include "core/props_rules.h"
#include "core/shell.h"
#include "core/text.h"

namespace props {
namespace {

using model::ItemKind;

constexpr std::array<std::string_view, 3> SHOW_STATES = {"通常", "最大化", "最小化"};
constexpr std::array<std::string_view, 2> FOLDER_VIEWS = {"ファイルとフォルダ", "フォルダのみ"};

constexpr int PATH_ROWS[] = {IDC_TARGET_LABEL, IDC_TARGET,    IDC_BROWSE, IDC_PARAMS_LABEL,
                             IDC_PARAMS,       IDC_DIR_LABEL, IDC_DIR,    IDC_BROWSE_DIR,
                             IDC_SHOW_LABEL,   IDC_SHOW};
constexpr int FOLDER_VIEW_ROW[] = {IDC_FOLDER_VIEW_LABEL, IDC_FOLDER_VIEW};
constexpr int FUNCTION_ROW[] = {IDC_FUNCTION_LABEL, IDC_FUNCTION};
constexpr int FOLDER_ROW[] = {IDC_FOLDER_LABEL, IDC_FOLDER};
constexpr int KEY_ROWS[] = {IDC_KEY_LABEL,         IDC_KEY_TEXT,    IDC_KEY_ADD,
                            IDC_KEY_PREVIEW_LABEL, IDC_KEY_PREVIEW, IDC_KEY_CTRL,
                            IDC_KEY_ALT,           IDC_KEY_SHIFT,   IDC_KEY_WIN};
constexpr int TEXT_ROWS[] = {IDC_TEXT_LABEL, IDC_TEXT, IDC_ENTER_AT_END};

void show_all(HWND dialog, std::span<const int> ids, bool shown) {
  for (int id : ids) dialog::show(dialog, id, shown);
}

std::vector<std::string_view> function_labels() {
  std::vector<std::string_view> labels;
  for (std::size_t i = 0; i < shell::SYSTEM_ACTION_COUNT; ++i)
    labels.push_back(shell::system_action_display_name(static_cast<shell::SystemAction>(i)));
  return labels;
}

std::vector<std::string_view> folder_labels() {
  std::vector<std::string_view> labels;
  for (std::size_t i = 0; i < shell::SPECIAL_FOLDER_COUNT; ++i)
    labels.push_back(shell::special_folder_display_name(static_cast<shell::SpecialFolder>(i)));
  return labels;
}

void fill_kind_list(HWND dialog, ItemKind kind) {
  if (is_fixed_kind(kind)) {
    const std::string_view label = fixed_kind_label(kind);
    dialog::fill_combo(dialog, IDC_KIND, std::span(&label, 1), 0);
    dialog::enable(dialog, IDC_KIND, false);
    return;
  }
  std::vector<std::string_view> labels;
  for (const KindEntry& entry : KIND_ENTRIES) labels.push_back(entry.label);
  dialog::fill_combo(dialog, IDC_KIND, labels, kind_index(kind).value_or(1));
}

void init_dialog(HWND dialog, PropsState& state) {
  const model::Item& item = state.item;
  const ItemKind kind = item.kind;
  put_name(dialog, text::lf_to_crlf(item.name));
  fill_kind_list(dialog, kind);

  // A key that names no entry selects none, so that OK keeps it until the
  // user picks one.
  const std::uint8_t action =
      kind == ItemKind::system ? shell::system_action_from_key(item.target) : 0;
  dialog::fill_combo(dialog, IDC_FUNCTION, function_labels(), action);
  const std::uint8_t folder =
      kind == ItemKind::special_folder ? shell::special_folder_from_key(item.target) : 0;
  dialog::fill_combo(dialog, IDC_FOLDER, folder_labels(), folder);

  const bool own_target_field = kind != ItemKind::keys && kind != ItemKind::text &&
                                kind != ItemKind::system && kind != ItemKind::special_folder;
  if (own_target_field) dialog::set_text(dialog, IDC_TARGET, item.target);
  fill_key_rows(dialog, item);

  // Set first: the text the tile brings is cut to it.
  SendDlgItemMessageW(dialog, IDC_TEXT, EM_LIMITTEXT, TEXT_FIELD_LIMIT, 0);
  if (kind == ItemKind::text) dialog::set_text(dialog, IDC_TEXT, text::lf_to_crlf(item.target));
  dialog::check(dialog, IDC_ENTER_AT_END, item.text_send.enter_at_end);
  dialog::check(dialog, IDC_RUN_AS_ADMIN, item.run_as_admin);
  dialog::check(dialog, IDC_KEEP_OPEN, item.keep_open);

  dialog::set_text(dialog, IDC_PARAMS, item.params);
  dialog::set_text(dialog, IDC_DIR, item.dir);
  dialog::fill_combo(dialog, IDC_SHOW, SHOW_STATES, static_cast<std::size_t>(item.show));
  dialog::set_text(dialog, IDC_TIP, item.tip);
  dialog::set_text(dialog, IDC_ICON_LABEL, icon_label(state.icon));

  fill_style_controls(dialog, state);
  dialog::fill_combo(dialog, IDC_FOLDER_VIEW, FOLDER_VIEWS,
                     static_cast<std::size_t>(item.folder_view));
  update_rows(dialog, state);
  request_preview_icon(dialog, state);
  init_auto_name(dialog, state);
}

// Workers still running find the link closed; what they posted before is
// freed here, since a destroyed window's queue is dropped unread, and the
// icon files it brings are left to the end of the dialog.
void on_destroy(HWND dialog, PropsState& state) {
  KillTimer(dialog, TIMER_PROPS_OK_WAIT);
  state.link->close();
  const auto note = [&state](const auto& answer) { note_made_icon(state, answer); };
  dialog::drop_pending<PreviewIcon>(dialog, WM_APP_PROPS_PREVIEW_ICON);
  dialog::drop_pending<ItemResolved>(dialog, WM_APP_PROPS_ITEM_RESOLVED, note);
  dialog::drop_pending<PageInfoAnswer>(dialog, WM_APP_PROPS_PAGE_INFO, note);
  dialog::drop_pending<IconStored>(dialog, WM_APP_PROPS_ICON_STORED, note);
  dialog::drop_pending<PathProbed>(dialog, WM_APP_PROPS_PATH_PROBED);
}

// A worker's answer goes to its handler, or is only freed before the
// dialog has its state.
template <class T>
void answer(HWND dialog, PropsState* state, void (*handler)(HWND, PropsState&, LPARAM),
            UINT message, LPARAM lparam) {
  if (state)
    handler(dialog, *state, lparam);
  else
    (void)util::take_boxed<T>(message, lparam);
}

void after_key_change(HWND dialog, PropsState& state) {
  update_key_preview(dialog);
  apply_auto_name(dialog, state);
}

bool on_command(HWND dialog, PropsState& state, int id, int code) {
  switch (id) {
    case IDOK:
      on_ok(dialog, state);
      return true;
    case IDCANCEL:
      dialog::end(dialog, false);
      return true;
    case IDC_NAME:
      if (code != EN_CHANGE) return false;
      dialog::invalidate(dialog, IDC_PREVIEW);
      return true;
    case IDC_KIND:
      if (code != CBN_SELCHANGE) return false;
      state.kind_chosen = true;
      update_rows(dialog, state);
      request_preview_icon(dialog, state);
      apply_auto_name(dialog, state);
      return true;
    case IDC_TARGET:
      if (code == EN_KILLFOCUS) {
        on_target_commit(dialog, state);
        return true;
      }
      if (code != EN_CHANGE) return false;
      apply_auto_name(dialog, state);
      return true;
    case IDC_BROWSE:
      if (effective_kind(dialog, state) == ItemKind::url)
        fetch_page_info(dialog, state);
      else
        browse_target(dialog, state);
      return true;
    case IDC_BROWSE_DIR:
      browse_dir(dialog);
      return true;
    case IDC_ICON_CHANGE:
      icon_menu(dialog, state);
      return true;
    case IDC_ICON_RESET:
      reset_icon(dialog, state);
      return true;
    case IDC_KEY_TEXT:
      if (code != EN_CHANGE) return false;
      after_key_change(dialog, state);
      return true;
    case IDC_KEY_ADD:
      key_popup(dialog);
      return true;
    case IDC_KEY_CTRL:
    case IDC_KEY_ALT:
    case IDC_KEY_SHIFT:
    case IDC_KEY_WIN:
      if (code != BN_CLICKED) return false;
      after_key_change(dialog, state);
      dialog::focus(dialog, IDC_KEY_TEXT);
      return true;
    case IDC_TEXT:
      if (code != EN_CHANGE) return false;
      apply_auto_name(dialog, state);
      return true;
    case IDC_FUNCTION:
    case IDC_FOLDER:
      if (code != CBN_SELCHANGE) return false;
      apply_auto_name(dialog, state);
      request_preview_icon(dialog, state);
      return true;
    default:
      return on_style_command(dialog, state, id, code);
  }
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<PropsState*>(lparam);
    if (!state) return TRUE;
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
    state->link = std::make_shared<dialog::Link>(dialog);
    init_dialog(dialog, *state);
    return TRUE;
  }
  PropsState* state = state_of(dialog);
  switch (message) {
    case WM_COMMAND:
      return state && on_command(dialog, *state, LOWORD(wparam), HIWORD(wparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!state || !item) return FALSE;
      if (item->CtlID == IDC_PREVIEW) {
        paint_preview(dialog, *state, *item);
        return TRUE;
      }
      return draw_style_swatch(*state, *item);
    }
    case WM_TIMER:
      if (!state || wparam != TIMER_PROPS_OK_WAIT) return FALSE;
      on_ok_timer(dialog, *state);
      return TRUE;
    case WM_DESTROY:
      if (state) on_destroy(dialog, *state);
      return FALSE;
    case WM_APP_PROPS_PREVIEW_ICON:
      answer<PreviewIcon>(dialog, state, on_preview_icon, message, lparam);
      return TRUE;
    case WM_APP_PROPS_ITEM_RESOLVED:
      answer<ItemResolved>(dialog, state, on_item_resolved, message, lparam);
      return TRUE;
    case WM_APP_PROPS_PAGE_INFO:
      answer<PageInfoAnswer>(dialog, state, on_page_info, message, lparam);
      return TRUE;
    case WM_APP_PROPS_ICON_STORED:
      answer<IconStored>(dialog, state, on_icon_stored, message, lparam);
      return TRUE;
    case WM_APP_PROPS_PATH_PROBED:
      answer<PathProbed>(dialog, state, on_path_probed, message, lparam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

PropsState* state_of(HWND dialog) {
  return reinterpret_cast<PropsState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void put_name(HWND dialog, std::string_view name) {
  dialog::set_text(dialog, IDC_NAME, name);
  // A multi-line edit set by the program raises no EN_CHANGE.
  dialog::invalidate(dialog, IDC_PREVIEW);
}

ItemKind effective_kind(HWND dialog, const PropsState& state) {
  return props::effective_kind(state.item.kind, dialog::selection(dialog, IDC_KIND));
}

void update_rows(HWND dialog, const PropsState& state) {
  const ItemKind kind = effective_kind(dialog, state);
  const Rows rows = rows_for(kind, is_fixed_kind(state.item.kind), state.fetching);
  dialog::enable(dialog, IDC_TARGET, rows.target_enabled);
  dialog::set_text(dialog, IDC_BROWSE, rows.browse_caption);
  dialog::enable(dialog, IDC_BROWSE, rows.browse_enabled);
  dialog::enable(dialog, IDC_FOLDER_VIEW, rows.folder_view_enabled);
  show_all(dialog, PATH_ROWS, rows.path);
  show_all(dialog, FOLDER_VIEW_ROW, rows.folder_view);
  dialog::show(dialog, IDC_RUN_AS_ADMIN, rows.run_as_admin);
  show_all(dialog, FUNCTION_ROW, rows.function);
  show_all(dialog, FOLDER_ROW, rows.special_folder);
  show_all(dialog, KEY_ROWS, rows.keys);
  show_all(dialog, TEXT_ROWS, rows.text);
}

PropsResult open(HWND owner, const model::Item& item, const PropsContext& context) {
  PropsState state;
  state.name_font = context.name_font;
  state.tile_display = render::TileDisplay{
      context.name_outline, context.name_line, context.tile_border, context.hover_border,
      context.hover_light,  context.tile_look, context.border_px,   context.hover_border_px};
  state.tab_background = context.background;
  state.tab_picture = context.picture;
  state.tile_gap = context.tile_gap;
  state.icon_candidates = context.icon_candidates;
  state.files_folder = context.files_folder;
  state.item = model::clone_item(item);
  state.icon = item.icon;
  state.style = item.style;
  state.custom_colors = dialog::swap_rgb16(context.custom_colors);
  state.preview_icon = context.current_icon;
  const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROPS),
                                        owner, dlg_proc, reinterpret_cast<LPARAM>(&state));
  std::optional<std::filesystem::path> made = keep_made_icon(state, ended == IDOK);
  if (ended != IDOK) return std::nullopt;
  return Edited{std::move(state.item), dialog::swap_rgb16(state.custom_colors), std::move(made)};
}

}  // namespace props
