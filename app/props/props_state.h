// The properties dialog's state and the handlers its parts share; only the
// dialog's own files include this.
#pragma once

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>

#include <cstdint>
#include <expected>
#include <optional>

#include "app/props/props.h"
#include "app/render/render.h"
#include "app/win/handle.h"
#include "core/keys.h"
#include "core/model.h"

namespace props {

inline constexpr UINT WM_APP_PROPS_PREVIEW_ICON = WM_APP + 40;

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

  model::Item item;  // the tile as opened; OK writes the fields into it
  std::optional<model::IconRef> icon;
  model::TileStyle style;
  dialog::CustomColors custom_colors{};  // COLORREF while the dialog is open
  std::optional<Factories> factories;
  std::optional<icons::Image> preview_icon;
  std::uint32_t preview_gen = 0;
  bool kind_chosen = false;
  bool fetching = false;
};

// A worker's answer; the dialog uses only the newest one.
struct PreviewIcon {
  std::uint32_t generation = 0;
  std::optional<icons::Image> image;
};

PropsState* state_of(HWND dialog);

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

// The key rows.
void fill_key_rows(HWND dialog, const model::Item& item);
std::expected<keys::KeyCombo, keys::KeyError> read_key_spec(HWND dialog);
void update_key_preview(HWND dialog);
void key_popup(HWND dialog);

}  // namespace props
