// The icon row of the properties dialog: an icon taken from a file's icons,
// made from a picture, or taken from another tile, and the way back to the
// automatic icon. Icons the program has to make are saved into the data
// folder's files folder by workers; only the newest choice counts.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/dialogs/iconpick.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/render/ico_make.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "app/window/menu.h"
#include "core/iconpick.h"
#include "core/picture_files.h"
#include "core/props_rules.h"

namespace props {
namespace {

using model::ItemKind;

// Command ids of the icon menu. A result that is none of them falls to the default case of
// icon_menu and changes nothing.
enum : unsigned { FROM_FILE = 1, FROM_TILE = 2, FROM_PICTURE = 3 };

// The variable stays unexpanded here; from_file expands a separate copy of the path for its copy
// test.
constexpr char SYSTEM_ICONS[] = "%SystemRoot%\\System32\\shell32.dll";
// Counted in UTF-16 units, with the closing NUL included.
constexpr std::size_t ICON_PATH_UNITS = 1024;

// Missing bytes and a failed save both give nullopt, so the workers have one failure to pass on. A
// saved icon is named by its full path with index 0.
std::optional<model::IconRef> save_icon(const std::filesystem::path& files_folder,
                                        std::string_view name,
                                        const std::optional<icons::IcoFile>& bytes) {
  if (!bytes) return std::nullopt;
  const auto saved = util::save_icon_file(files_folder, win::to_utf16(name), *bytes);
  if (!saved) return std::nullopt;
  return model::IconRef{win::to_utf8(saved->wstring()), 0};
}

// Where the chooser opens: at the icon already chosen, else at the target of an app, file or
// folder tile, else at the system's icons. The target comes from the field, so an edit not yet
// confirmed counts, while the kind is the one in state.item.
model::IconRef pick_start(HWND dialog, const PropsState& state) {
  if (state.icon) return *state.icon;
  const ItemKind kind = state.item.kind;
  if (kind == ItemKind::app || kind == ItemKind::file || kind == ItemKind::folder)
    return model::IconRef{dialog::get_text(dialog, IDC_TARGET), 0};
  return model::IconRef{SYSTEM_ICONS, 0};
}

void from_file(HWND dialog, PropsState& state) {
  const model::IconRef start = pick_start(dialog, state);
  std::vector<wchar_t> buffer(ICON_PATH_UNITS, L'\0');
  const std::wstring wide = win::to_utf16(start.file);
  // At most 1023 units are copied, so the last element stays zero and ends the string. A path of
  // 1500 units would be cut to its first 1023.
  std::copy_n(wide.begin(), std::min(wide.size(), ICON_PATH_UNITS - 1), buffer.begin());
  int index = start.index;
  // 0 is a cancel and -1 a chooser that could not be shown.
  if (PickIconDlg(dialog, buffer.data(), static_cast<UINT>(buffer.size()), &index) <= 0) return;
  // PickIconDlg writes its choice into the same buffer; the view ends at the first NUL.
  const std::string path = win::to_utf8(std::wstring_view(buffer.data()));
  // The choice shows at once. If a copy is made, on_icon_stored puts the copy's path in its place
  // later.
  set_icon(dialog, state, model::IconRef{path, index});
  // An .ico elsewhere is used where it lies until its copy is made.
  ++state.icon_gen;
  // The tile keeps the path as the chooser gave it, and only the worker gets the expanded one. The
  // worker is started with report false: when the copy fails, the tile goes on using the original
  // file and no message appears.
  const std::string expanded = util::expand_env(path);
  if (iconpick::needs_copy(expanded, win::to_utf8(state.files_folder.wstring())))
    util::start_detached(icon_file_thread, expanded, state.files_folder, state.link,
                         state.icon_gen, false);
}

// Nothing changes in the dialog until the worker answers, since a picture is no icon yet. A
// failure is reported here, because the user would otherwise see no effect of the choice.
void from_picture(HWND dialog, PropsState& state) {
  const std::wstring filter = win::to_utf16(pictures::open_dialog_filter());
  const auto path = open_file(dialog, filter);
  if (!path) return;
  // Raised only after a file was picked, so a cancelled dialog does not discard the answer of a
  // worker still running.
  ++state.icon_gen;
  util::start_detached(icon_file_thread, *path, state.files_folder, state.link, state.icon_gen,
                       true);
}

void from_tile(HWND dialog, PropsState& state) {
  const auto chosen = iconpick::open(dialog, state.icon_candidates);
  if (!chosen || *chosen >= state.icon_candidates.size()) return;
  const iconpick::IconSource& source = state.icon_candidates[*chosen];
  // Raised for both branches. The file branch starts no worker, but an older worker's answer could
  // otherwise still replace the icon chosen here.
  ++state.icon_gen;
  if (const auto* file = std::get_if<iconpick::FileLocation>(&source.location)) {
    set_icon(dialog, state, model::IconRef{file->file, file->index});
    return;
  }
  // The worker gets its own copy of the tile, as it may outlive the dialog and its candidate list.
  util::start_detached(tile_icon_thread, model::clone_item(source.tile), state.files_folder,
                       state.link, state.icon_gen);
}

}  // namespace

// A picture made into an icon, or an .ico copied in as it is.
void icon_file_thread(std::string path, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation, bool report) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Built from UTF-16, because on Windows a path made from a narrow string is read in the ANSI
  // code page and not as UTF-8.
  const std::filesystem::path file(win::to_utf16(path));
  std::optional<model::IconRef> icon =
      save_icon(files_folder, iconpick::icon_name_from_path(path),
                icons::picture_file_ico(file, pictures::MAX_FILE_BYTES));
  // Posted even when no icon was made, so that on_icon_stored can tell the user if report is set.
  post_answer(link, WM_APP_PROPS_ICON_STORED, IconStored{std::move(icon), generation, report},
              files_folder);
}

// Another tile's icon as the shell draws it, saved under that tile's name.
void tile_icon_thread(model::Item tile, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The tile's name is free text, so it is sanitised before it becomes a file name.
  std::optional<model::IconRef> icon =
      save_icon(files_folder, iconpick::sanitize_icon_name(tile.name), icons::item_icon_ico(tile));
  post_answer(link, WM_APP_PROPS_ICON_STORED, IconStored{std::move(icon), generation, false},
              files_folder);
}

void icon_menu(HWND dialog, PropsState& state) {
  RECT button{};
  // GetWindowRect gives screen coordinates, and the menu opens at the button's lower left corner.
  // Without the button the rectangle stays zero.
  if (const HWND change = GetDlgItem(dialog, IDC_ICON_CHANGE)) GetWindowRect(change, &button);
  const menu::MenuEntry entries[] = {
      {"ファイルから選ぶ...", FROM_FILE, true},
      {"画像から選ぶ...", FROM_PICTURE, true},
      {"ほかのタイルのアイコンから選ぶ...", FROM_TILE, !state.icon_candidates.empty()},
  };
  switch (menu::track_popup(dialog, button.left, button.bottom, entries)) {
    case FROM_FILE:
      return from_file(dialog, state);
    case FROM_PICTURE:
      return from_picture(dialog, state);
    case FROM_TILE:
      return from_tile(dialog, state);
    default:
      return;
  }
}

void reset_icon(HWND dialog, PropsState& state) {
  // A worker still busy with an earlier choice would otherwise bring its icon back after the
  // reset.
  ++state.icon_gen;
  state.icon.reset();
  dialog::set_text(dialog, IDC_ICON_LABEL, icon_label(state.icon));
  request_preview_icon(dialog, state);
}

// Leaves icon_gen alone: from_file and from_tile raise it themselves, and on_icon_stored calls
// this with an answer that is already the newest. The icon is stored before the preview is
// requested, because icon_tile reads it from the state.
void set_icon(HWND dialog, PropsState& state, model::IconRef icon) {
  state.icon = std::move(icon);
  dialog::set_text(dialog, IDC_ICON_LABEL, icon_label(state.icon));
  request_preview_icon(dialog, state);
}

void on_icon_stored(HWND dialog, PropsState& state, LPARAM lparam) {
  const auto answer = util::take_boxed<IconStored>(WM_APP_PROPS_ICON_STORED, lparam);
  if (!answer) return;
  note_made_icon(state, *answer);
  // If a picture was chosen as generation 4 and another tile's icon then as 5, the answer carrying
  // 4 ends here, even when it arrives last.
  if (answer->generation != state.icon_gen) return;
  // A failed answer leaves the current icon untouched, with or without a message.
  if (answer->icon)
    set_icon(dialog, state, std::move(*answer->icon));
  else if (answer->report_failure)
    util::message_box(dialog, "この画像はアイコンにできませんでした。", MB_ICONWARNING);
}

}  // namespace props
