#include "app/window/menus.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "app/launch/launch.h"
#include "app/window/settings_apply.h"
#include "core/backup.h"
#include "core/edit_names.h"
#include "core/iconpick.h"
#include "core/icons.h"

namespace window {
namespace {

constexpr char TILE_GONE[] = "タイルが移動または削除されたため、変更できませんでした。";
constexpr char NO_CELL_FOR_NEW_TILE[] = "空きがないため 1 件を登録できませんでした";
constexpr char NO_CELL_FOR_COPY[] = "空きがないため複製できませんでした";

// The tile a menu was opened on, remembered as it was then. The menu and the
// dialogs after it run modal loops in which posted messages go on (a toggle
// that switches to the front program's tab, dropped files), so a command
// looks the tile up again in its own tab rather than at a cell of whatever
// tab is current by then.
struct TileAnchor {
  std::size_t tab = 0;
  std::size_t index = 0;
  model::Item tile;
};

std::optional<std::size_t> still_there(const WindowState& state, const TileAnchor& anchor) {
  const model::Library& library = state.config.library;
  if (anchor.tab >= library.tabs.size()) return std::nullopt;
  return edit::find_entry(library.tabs[anchor.tab], anchor.index, anchor.tile);
}

void warn(WindowState& state, std::string_view text) { message_box(state, text, MB_ICONWARNING); }

bool tab_exists(const WindowState& state, std::size_t index) {
  return index < state.config.library.tabs.size();
}

// The tab menu's prompts; none when nothing usable was typed.
std::optional<std::string> ask_tab_name(WindowState& state, std::string_view title,
                                        std::string_view initial) {
  if (!state.modals.prompt || !may_open_dialog(state)) return std::nullopt;
  const ModalScope modal(state);
  return state.modals.prompt(state.hwnd, title, "タブ名", initial);
}

void rename_tab(WindowState& state, std::size_t index, const std::string& name) {
  auto answer = ask_tab_name(state, "タブ名の変更", name);
  if (!answer || !tab_exists(state, index)) return;
  state.change_config().library.tabs[index].name = std::move(*answer);
  clear_selection(state);
}

void add_tab(WindowState& state, std::size_t index) {
  auto answer = ask_tab_name(state, "タブの追加", "新しいタブ");
  if (!answer) return;
  edit::insert_tab(state.change_config().library, index + 1, std::move(*answer));
  dragdrop::follow_tabs(state, edit::TabInserted{index + 1});
  pop_tooltip(state);
  clear_selection(state);
}

void delete_tab(WindowState& state, std::size_t index, const std::string& name) {
  const std::size_t tiles = state.config.library.tabs[index].items.size();
  if (tiles > 0 && !ask_yes_no(state, "タブ「" + name + "」とアイテム " + std::to_string(tiles) +
                                          " 件を削除しますか?"))
    return;
  if (!tab_exists(state, index)) return;
  if (edit::delete_tab(state.change_config().library, index)) {
    dragdrop::follow_tabs(state, edit::TabDeleted{index});
    pop_tooltip(state);
    clear_selection(state);
  }
}

void move_tab(WindowState& state, std::size_t from, std::size_t slot) {
  if (!edit::move_tab(state.change_config().library, from, slot)) return;
  dragdrop::follow_tabs(state, edit::TabMoved{from, slot});
  clear_selection(state);
}

void choose_tab_background(WindowState& state, std::size_t index) {
  if (!state.modals.background || !may_open_dialog(state)) return;
  const model::Config& config = state.config;
  const std::optional<model::Background> current = config.library.tabs[index].background;
  const dialog::CustomColors colors = custom_colors_of(config.settings);
  const std::vector<std::string> pictures = backup::pictures_in_use(config);
  background::BackgroundChoice choice;
  {
    const ModalScope modal(state);
    choice = state.modals.background(state.hwnd, current, true, colors, pictures);
  }
  if (std::holds_alternative<background::Cancelled>(choice) || !tab_exists(state, index)) return;
  std::optional<model::Background> chosen;
  if (const auto* set = std::get_if<background::Set>(&choice)) {
    set_custom_colors(state, set->custom_colors);
    chosen = set->background;
  } else {
    set_custom_colors(state, std::get<background::FollowGlobal>(choice).custom_colors);
  }
  state.change_config().library.tabs[index].background = std::move(chosen);
  repaint(state);
  save_config(state);
}

void choose_tab_app(WindowState& state, std::size_t index,
                    const std::optional<std::string>& program) {
  if (!state.modals.choose_app || !may_open_dialog(state)) return;
  std::optional<std::string> chosen;
  {
    const ModalScope modal(state);
    chosen = state.modals.choose_app(state.hwnd, program);
  }
  if (!chosen || !tab_exists(state, index)) return;
  edit::set_tab_app(state.change_config().library, index, std::move(chosen));
  save_config(state);
}

void unassign_tab_app(WindowState& state, std::size_t index) {
  edit::set_tab_app(state.change_config().library, index, std::nullopt);
  save_config(state);
}

void tab_menu(WindowState& state, std::size_t index, POINT at) {
  const model::Library& library = state.config.library;
  const std::size_t count = library.tabs.size();
  const std::string name = library.tabs[index].name;
  const std::optional<std::string> program = library.tabs[index].app;
  menu::TabMenu menu;
  menu.can_ask_name = static_cast<bool>(state.modals.prompt);
  menu.can_remove = count >= 2;
  menu.can_move_left = index > 0;
  menu.can_move_right = index + 1 < count;
  menu.can_choose_background = static_cast<bool>(state.modals.background);
  menu.can_choose_app = static_cast<bool>(state.modals.choose_app);
  menu.program = program;
  const unsigned chosen = popup_menu(state, at, menu::tab_entries(menu));
  // The tabs change only through this window's own commands, none of which
  // can run while the menu is up; a restore could, so the index is checked.
  if (chosen == 0 || !tab_exists(state, index)) return;
  switch (chosen) {
    case menu::tab_cmd::RENAME:
      return rename_tab(state, index, name);
    case menu::tab_cmd::ADD:
      return add_tab(state, index);
    case menu::tab_cmd::REMOVE:
      return delete_tab(state, index, name);
    case menu::tab_cmd::MOVE_LEFT:
      if (index > 0) move_tab(state, index, index - 1);
      return;
    case menu::tab_cmd::MOVE_RIGHT:
      return move_tab(state, index, index + 2);
    case menu::tab_cmd::BACKGROUND:
      return choose_tab_background(state, index);
    case menu::tab_cmd::ASSIGN:
      return choose_tab_app(state, index, program);
    case menu::tab_cmd::UNASSIGN:
      return unassign_tab_app(state, index);
    default:
      return;
  }
}

bool has_parent_folder(model::ItemKind kind) {
  return kind == model::ItemKind::app || kind == model::ItemKind::file ||
         kind == model::ItemKind::folder;
}

void open_parent_folder(WindowState& state, const model::Item& tile) {
  if (!state.pinned) hide(state);
  if (state.launcher) launch::queue_open_location(*state.launcher, tile.target);
}

void duplicate_tile(WindowState& state, const TileAnchor& anchor) {
  const auto index = still_there(state, anchor);
  if (!index) return warn(state, TILE_GONE);
  if (edit::duplicate_entry(state.change_config().library, anchor.tab, *index))
    clear_selection(state);
  else
    warn(state, NO_CELL_FOR_COPY);
}

void delete_tile(WindowState& state, const TileAnchor& anchor) {
  const auto index = still_there(state, anchor);
  if (!index) return warn(state, TILE_GONE);
  if (edit::take_entry(state.change_config().library, anchor.tab, *index)) clear_selection(state);
}

void paste_style_onto(WindowState& state, const TileAnchor& anchor) {
  if (!state.copied_style) return;
  const edit::CellRef ref{anchor.tab, anchor.tile.row, anchor.tile.col};
  if (std::find(state.selection.begin(), state.selection.end(), ref) != state.selection.end())
    return paste_style(state, state.selection);
  const auto index = still_there(state, anchor);
  if (!index) return warn(state, TILE_GONE);
  const model::TileStyle style = *state.copied_style;
  const bool changed =
      edit::set_entry_style(state.change_config().library, anchor.tab, *index, style);
  if (changed) return clear_selection(state);
  state.selection.clear();
  repaint(state);
}

// A tile from the dialog that found no place: nothing names the icon file
// the dialog made for it.
void forget_made_icon(const props::Edited& edited) {
  if (edited.made_icon) DeleteFileW(edited.made_icon->c_str());
}

void edit_tile(WindowState& state, const TileAnchor& anchor) {
  if (!state.modals.props || !may_open_dialog(state)) return;
  const props::PropsContext context = props_context(state, anchor.tile);
  props::PropsResult result;
  {
    const ModalScope modal(state);
    result = state.modals.props(state.hwnd, anchor.tile, context);
  }
  if (!result) return;
  const bool colors_changed = set_custom_colors(state, result->custom_colors);
  const auto index = still_there(state, anchor);
  if (!index) {
    forget_made_icon(*result);
    if (colors_changed) save_config(state);
    return warn(state, TILE_GONE);
  }
  model::Item& tile = state.change_config().library.tabs[anchor.tab].items[*index];
  const std::uint16_t row = tile.row;
  const std::uint16_t col = tile.col;
  tile = std::move(result->item);
  tile.row = row;
  tile.col = col;
  clear_selection(state);
}

void tile_menu(WindowState& state, TileAnchor anchor, POINT at) {
  const model::Library& library = state.config.library;
  const model::Item& tile = anchor.tile;
  menu::TileMenu menu;
  menu.can_open_parent = has_parent_folder(tile.kind);
  menu.can_duplicate =
      edit::next_free_cell(library.tabs[anchor.tab], library.cols, library.rows, tile.row, tile.col)
          .has_value();
  menu.can_paste_style = state.copied_style.has_value();
  if (menu.can_paste_style) menu.paste_count = style_targets(state, tile.row, tile.col).size();
  menu.can_edit = static_cast<bool>(state.modals.props);
  switch (popup_menu(state, at, menu::tile_entries(menu))) {
    case menu::tile_cmd::OPEN:
      return launch_tile(state, model::clone_item(tile));
    case menu::tile_cmd::OPEN_PARENT:
      return open_parent_folder(state, tile);
    case menu::tile_cmd::DUPLICATE_TILE:
      return duplicate_tile(state, anchor);
    case menu::tile_cmd::REMOVE:
      return delete_tile(state, anchor);
    case menu::tile_cmd::COPY_STYLE:
      state.copied_style = tile.style;
      return;
    case menu::tile_cmd::PASTE_STYLE:
      return paste_style_onto(state, anchor);
    case menu::tile_cmd::PROPERTIES:
      return edit_tile(state, anchor);
    default:
      return;
  }
}

// A new tile goes into the tab and cell the menu was opened on, or the next
// free cell after it when that has been taken meanwhile.
void new_tile_menu(WindowState& state, edit::CellTarget target, POINT at) {
  const bool can_create = static_cast<bool>(state.modals.props);
  if (popup_menu(state, at, menu::empty_cell_entries(can_create)) != menu::cell_cmd::CREATE ||
      !can_create || !may_open_dialog(state))
    return;
  const model::Item blank = edit::item_from_path("", false);
  const props::PropsContext context = props_context(state, blank);
  props::PropsResult result;
  {
    const ModalScope modal(state);
    result = state.modals.props(state.hwnd, blank, context);
  }
  if (!result) return;
  // One save for the colours and the tile, so that config.json never holds
  // the one without the other.
  const bool colors_changed = set_custom_colors(state, result->custom_colors);
  std::vector<model::Item> items;
  items.push_back(std::move(result->item));
  if (edit::paste_items(state.change_config().library, target, std::move(items)) == 1)
    return clear_selection(state);
  forget_made_icon(*result);
  if (colors_changed) save_config(state);
  warn(state, NO_CELL_FOR_NEW_TILE);
}

const model::Background& background_under(const WindowState& state) {
  const model::Tab* tab = shown_tab(state);
  if (tab && tab->background) return *tab->background;
  return state.config.settings.background;
}

// The decoded picture as the window's cache holds it, also under the path of
// its copy in the picture folder.
icons::Picture cached_picture(const WindowState& state, const model::Background& background) {
  const auto* image = std::get_if<model::BackgroundImage>(&background);
  if (!image) return nullptr;
  std::string path = image->path;
  if (const auto copy = state.picture_redirects.find(path); copy != state.picture_redirects.end())
    path = copy->second;
  const auto found = state.picture_images.find(path);
  return found == state.picture_images.end() ? nullptr : found->second;
}

std::optional<icons::Image> drawn_icon(const WindowState& state, const model::Item& item) {
  const layout::Layout layout = layout_metrics(state);
  const std::uint32_t size = shown_as_list(state) ? icons::list_icon_size(layout)
                                                  : icons::tile_icon_size(layout, item.style);
  const auto own = state.icon_pixels.images.find(icons::request_key(item, size));
  if (own != state.icon_pixels.images.end() && own->second) return own->second;
  const auto stock =
      state.stock_pixels.find(icons::StockKey{static_cast<std::uint8_t>(item.kind), size});
  if (stock != state.stock_pixels.end()) return stock->second;
  return std::nullopt;
}

}  // namespace

unsigned popup_menu(WindowState& state, POINT at, const std::vector<menu::MenuEntry>& entries) {
  const ModalScope modal(state);
  return state.modals.track_popup(state.hwnd, at.x, at.y, entries);
}

void on_right_button_up(WindowState& state, int x, int y) {
  on_context_menu(state, hit_at(state, x, y), entry_at(state, x, y), cursor_pos());
}

void on_context_menu(WindowState& state, const layout::Hit& hit, std::optional<std::size_t> entry,
                     POINT at) {
  const model::Library& library = state.config.library;
  if (const auto* tab = std::get_if<layout::HitTab>(&hit)) {
    if (tab->index < library.tabs.size()) tab_menu(state, static_cast<std::size_t>(tab->index), at);
    return;
  }
  const auto* cell = std::get_if<layout::HitCell>(&hit);
  if (!cell || library.tabs.empty()) return;
  const std::size_t tab = current_tab(state);
  const std::vector<model::Item>& items = library.tabs[tab].items;
  if (entry && *entry < items.size())
    return tile_menu(state, TileAnchor{tab, *entry, model::clone_item(items[*entry])}, at);
  if (!tile_at(library.tabs[tab], cell->row, cell->col))
    new_tile_menu(state, edit::CellTarget{tab, false, cell->row, cell->col}, at);
}

std::optional<std::size_t> entry_at(const WindowState& state, int x, int y) {
  const model::Tab* tab = shown_tab(state);
  if (!tab) return std::nullopt;
  if (tab->view == model::View::list) {
    const layout::Layout metrics = layout_metrics(state);
    const layout::Hit hit = layout::hit_test(metrics, x, y, state.config.library.tabs.size());
    if (!std::holds_alternative<layout::HitCell>(hit)) return std::nullopt;
    const std::vector<std::size_t> entries = edit::list_entries(*tab);
    const auto line = layout::list_hit_test(metrics, x, y, entries.size());
    if (!line) return std::nullopt;
    return entries[*line];
  }
  const layout::Hit hit = hit_at(state, x, y);
  const auto* cell = std::get_if<layout::HitCell>(&hit);
  return cell ? edit::entry_at_cell(*tab, cell->row, cell->col) : std::nullopt;
}

props::PropsContext props_context(const WindowState& state, const model::Item& item) {
  const model::Settings& settings = state.config.settings;
  props::PropsContext context;
  context.name_font = settings.fonts.name;
  context.icon_candidates = iconpick::icon_sources(state.config.library.tabs);
  context.current_icon = drawn_icon(state, item);
  context.background = background_under(state);
  context.picture = cached_picture(state, context.background);
  context.name_outline = settings.name_outline;
  context.name_line = settings.name_line;
  context.tile_border = settings.tile_border;
  context.hover_border = settings.hover_border;
  context.hover_light = static_cast<float>(settings.hover_light) / 100.0f;
  context.tile_look = settings.tile_look;
  context.border_px = settings.border_px;
  context.hover_border_px = settings.hover_border_px;
  context.tile_gap = settings.tile_gap;
  context.custom_colors = custom_colors_of(settings);
  context.files_folder = state.data_dir / L"files";
  return context;
}

std::vector<edit::CellRef> style_targets(const WindowState& state, std::uint16_t row,
                                         std::uint16_t col) {
  const edit::CellRef ref{current_tab(state), row, col};
  if (std::find(state.selection.begin(), state.selection.end(), ref) != state.selection.end())
    return state.selection;
  return {ref};
}

}  // namespace window
