// The properties dialog's state and the handlers its parts share; only the
// dialog's own files include this.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_link.h"
#include "app/props/props.h"
#include "app/render/render.h"
#include "app/win/handle.h"
#include "core/keys.h"
#include "core/model.h"
#include "core/props_target.h"

namespace props {

inline constexpr UINT WM_APP_PROPS_PREVIEW_ICON = WM_APP + 40;
inline constexpr UINT WM_APP_PROPS_ITEM_RESOLVED = WM_APP + 41;
inline constexpr UINT WM_APP_PROPS_PAGE_INFO = WM_APP + 42;
inline constexpr UINT WM_APP_PROPS_ICON_STORED = WM_APP + 43;
inline constexpr UINT WM_APP_PROPS_PATH_PROBED = WM_APP + 44;

// While OK waits for the path probe.
inline constexpr UINT_PTR TIMER_PROPS_OK_WAIT = 1;
inline constexpr UINT PROPS_OK_WAIT_MS = 2000;

// Made at the first paint of the preview and kept while the dialog lives.
struct Factories {
  win::ComPtr<ID2D1Factory> d2d;
  win::ComPtr<IDWriteFactory> dwrite;
};

// Lives from the start of open to its return; only the UI thread touches it.
struct PropsState {
  model::FontSpec name_font;
  render::TileDisplay tile_display;
  model::Background tab_background;
  icons::Picture tab_picture;
  std::uint8_t tile_gap = 6;
  std::vector<iconpick::IconSource> icon_candidates;
  std::filesystem::path files_folder;
  // Made at WM_INITDIALOG, closed at the dialog's end.
  dialog::SharedLink link;

  model::Item item;  // the tile as opened; OK writes the fields into it
  std::optional<model::IconRef> icon;
  model::TileStyle style;
  dialog::CustomColors custom_colors{};  // COLORREF while the dialog is open
  std::optional<Factories> factories;
  std::optional<icons::Image> preview_icon;
  // The name the dialog itself last put into the name field.
  std::string last_auto_name;
  // The last path given to the probe and its answer.
  std::string probe_path;
  Probe probe_result = Probe::missing;
  std::uint32_t preview_gen = 0;
  std::uint32_t resolve_gen = 0;
  std::uint32_t page_gen = 0;
  std::uint32_t icon_gen = 0;
  std::uint32_t probe_gen = 0;
  bool kind_chosen = false;
  bool fetching = false;
  bool ok_pending = false;
  // The icon files the workers' answers brought, whether they counted or
  // not: the dialog made them, and deletes at its end those its tile does
  // not keep.
  std::vector<std::filesystem::path> made_icons;
};

// A worker's answer; the dialog uses only the newest one.
struct PreviewIcon {
  std::uint32_t generation = 0;
  std::optional<icons::Image> image;
};

struct PathProbed {
  std::string path;
  std::uint32_t generation = 0;
  Probe result = Probe::missing;
};
struct ItemResolved {
  std::uint32_t generation = 0;
  model::Item item;
};
struct PageInfoAnswer {
  std::string url;  // as it was sent
  std::uint32_t generation = 0;
  std::optional<std::string> title;
  std::optional<std::string> icon_file;
  bool page_loaded = false;
};
struct IconStored {
  std::optional<model::IconRef> icon;
  std::uint32_t generation = 0;
  bool report_failure = false;
};

// The icon file a worker saved for the answer into the files folder.
std::optional<std::filesystem::path> made_icon(const ItemResolved& answer,
                                               const std::filesystem::path& files_folder);
std::optional<std::filesystem::path> made_icon(const PageInfoAnswer& answer,
                                               const std::filesystem::path& files_folder);
std::optional<std::filesystem::path> made_icon(const IconStored& answer,
                                               const std::filesystem::path& files_folder);
void delete_made_icon(const std::optional<std::filesystem::path>& file);

// Every answer that reaches the dialog, counted or dropped, leaves its icon
// file to the dialog's end.
template <class T>
void note_made_icon(PropsState& state, const T& answer) {
  if (auto file = made_icon(answer, state.files_folder))
    state.made_icons.push_back(std::move(*file));
}

// A worker's answer; when it cannot reach the dialog any more, nothing
// will name the icon file the worker saved for it.
template <class T>
void post_answer(const dialog::SharedLink& link, UINT message, T answer,
                 const std::filesystem::path& files_folder) {
  const auto file = made_icon(answer, files_folder);
  if (!link->post(message, std::move(answer))) delete_made_icon(file);
}

// At the dialog's end: deletes the icon files it made but the one its tile
// keeps after OK, and gives that one.
std::optional<std::filesystem::path> keep_made_icon(const PropsState& state, bool ok);

PropsState* state_of(HWND dialog);

// Every name the dialog writes itself goes through here, so that the
// preview shows it.
void put_name(HWND dialog, std::string_view name);

model::ItemKind effective_kind(HWND dialog, const PropsState& state);
void update_rows(HWND dialog, const PropsState& state);

// The style group.
void fill_style_controls(HWND dialog, const PropsState& state);
// True when the command was one of the style group's.
bool on_style_command(HWND dialog, PropsState& state, int id, int code);
// True when the item was one of the style group's swatches.
bool draw_style_swatch(const PropsState& state, const DRAWITEMSTRUCT& item);

// The preview.
void request_preview_icon(HWND dialog, PropsState& state);
void on_preview_icon(HWND dialog, PropsState& state, LPARAM lparam);
void paint_preview(HWND dialog, PropsState& state, const DRAWITEMSTRUCT& item);
// The icon tile the preview asks the worker for.
model::Item icon_tile(HWND dialog, const PropsState& state);

// The target field, its probe, the automatic name and OK.
Fields read_fields(HWND dialog);
void on_target_commit(HWND dialog, PropsState& state);
void on_path_probed(HWND dialog, PropsState& state, LPARAM lparam);
// What a probe finds at the path: %VAR% expanded as the launcher expands it,
// a bare name looked up on the search path.
Probe probe_path(std::string_view path);
void apply_auto_name(HWND dialog, PropsState& state);
void init_auto_name(HWND dialog, PropsState& state);
void on_ok(HWND dialog, PropsState& state);
void on_ok_timer(HWND dialog, PropsState& state);

// Browsing, shortcuts and the page information.
void browse_target(HWND dialog, PropsState& state);
void browse_dir(HWND dialog);
void on_item_resolved(HWND dialog, PropsState& state, LPARAM lparam);
void fetch_page_info(HWND dialog, PropsState& state);
void shortcut_thread(std::string lnk_path, std::filesystem::path files_folder,
                     dialog::SharedLink link, std::uint32_t generation);
void page_info_thread(std::string url, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation);
void on_page_info(HWND dialog, PropsState& state, LPARAM lparam);
// The open dialog with a filter of display text and pattern pairs, each
// NUL-terminated, and one more NUL; a shortcut is given as the .lnk itself.
std::optional<std::string> open_file(HWND owner, std::wstring_view filter);
std::optional<std::string> pick_folder(HWND owner);

// The icon row.
void icon_menu(HWND dialog, PropsState& state);
void reset_icon(HWND dialog, PropsState& state);
void set_icon(HWND dialog, PropsState& state, model::IconRef icon);
void on_icon_stored(HWND dialog, PropsState& state, LPARAM lparam);
// The workers that make icon files in the files folder: from a picture (an
// .ico copied as it is), and from another tile's icon under its name.
void icon_file_thread(std::string path, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation, bool report);
void tile_icon_thread(model::Item tile, std::filesystem::path files_folder,
                      dialog::SharedLink link, std::uint32_t generation);

// The key rows.
void fill_key_rows(HWND dialog, const model::Item& item);
// The modifiers whose boxes are checked, in code order.
std::vector<keys::Modifier> modifier_codes(HWND dialog);
std::expected<keys::KeyCombo, keys::KeyError> read_key_spec(HWND dialog);
void update_key_preview(HWND dialog);
void key_popup(HWND dialog);

}  // namespace props
