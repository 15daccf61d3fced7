// What every dialog does with its controls: drop-down lists, the colour and
// font choosers, colour swatches, and getting, setting, enabling, focusing
// and repainting a control by its id. None of it reports a failure: a
// control that is not there makes an operation do nothing (or give the
// empty text).
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/dialogs/custom_colors.h"
#include "core/model.h"

namespace dialog {

// 0xRRGGBB to a COLORREF and back: bytes 0 and 2 change places, byte 3 is
// cleared.
constexpr std::uint32_t swap_rgb(std::uint32_t c) {
  return (c & 0xFF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}
CustomColors swap_rgb16(const CustomColors& colors);

// Fills the list and selects the entry; an index past the end selects none.
void fill_combo(HWND dialog, int id, std::span<const std::string> texts, std::size_t selected);
void fill_combo(HWND dialog, int id, std::span<const std::string_view> texts, std::size_t selected);
// CB_GETCURSEL: -1 when nothing is selected.
int selection(HWND dialog, int id);
void select(HWND dialog, int id, std::size_t index);

// The colour chooser, opened at the colour. `custom` is a COLORREF table and
// takes the chooser's custom colours back even when it is cancelled.
std::optional<model::Color> choose_color(HWND owner, CustomColors& custom, model::Color initial);
// The font chooser; without size it hides the sizes and keeps the size given.
std::optional<model::FontSpec> choose_font(HWND owner, const model::FontSpec& font, bool with_size);
// The font the chooser starts at, for a screen of that many pixels per inch,
// its size kept within the chooser's sizes; a face longer than the record
// holds is cut, its last unit kept zero.
LOGFONTW font_request(const model::FontSpec& font, int pixels_per_inch);
// What the chooser's answer means: the size in tenths of a point is taken
// only with size, else the size given is kept; semi-bold counts as bold.
model::FontSpec font_answer(const LOGFONTW& chosen, int point_tenths, bool with_size,
                            float size_given);

// The reply to WM_DRAWITEM of an owner-drawn static: the colour, or without
// one the text on the dialog face, in a black frame.
void draw_swatch(const DRAWITEMSTRUCT& item, std::optional<model::Color> color,
                 std::string_view text);

void end(HWND dialog, bool ok);
void focus(HWND dialog, int id);
void enable(HWND dialog, int id, bool enabled);
void show(HWND dialog, int id, bool shown);
void invalidate(HWND dialog, int id);
std::string get_text(HWND dialog, int id);
// An edit gets no more of the text than its limit lets the user type.
void set_text(HWND dialog, int id, std::string_view text);
bool checked(HWND dialog, int id);
void check(HWND dialog, int id, bool on);

// The state a dialog was opened with (the lParam of WM_INITDIALOG), kept in
// GWLP_USERDATA until WM_NCDESTROY; null before and after.
template <class State>
State* state_of(HWND dialog, UINT message, LPARAM lparam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  return state;
}

// Runs one of the program's dialog templates modally over the owner with the
// state; the code it ended with.
template <class State>
INT_PTR run_modal(HWND owner, int template_id, DLGPROC procedure, State& state) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), owner,
                         procedure, reinterpret_cast<LPARAM>(&state));
}

}  // namespace dialog
