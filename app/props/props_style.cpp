// The style group of the properties dialog: every control writes the edited
// style at once and repaints the preview, so the preview shows what OK
// stores.
#include <string>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "core/options.h"
#include "core/props_rules.h"

namespace props {
namespace {

// An id added here needs a case of its own in show_field as well; without one its list would fall
// to the default there and edit show_bg.
constexpr int SHOW_LISTS[] = {IDC_SHOW_NAME, IDC_SHOW_ICON, IDC_SHOW_BORDER, IDC_SHOW_BG};

// The field a show list edits, of a style or of a read-only one.
template <class Style>
auto& show_field(Style& style, int id) {
  switch (id) {
    case IDC_SHOW_NAME:
      return style.show_name;
    case IDC_SHOW_ICON:
      return style.show_icon;
    case IDC_SHOW_BORDER:
      return style.show_border;
    default:
      return style.show_bg;
  }
}

void repaint_preview(HWND dialog) { dialog::invalidate(dialog, IDC_PREVIEW); }

// Both colours share this path: field is a reference into state.style, so the assignment at the
// end edits the style itself. A cancelled dialog leaves the field as it was, even when it was
// empty.
void choose_color(HWND dialog, PropsState& state, bool background) {
  std::optional<model::Color>& field = background ? state.style.bg : state.style.fg;
  // An empty field means the tile has no colour of its own, so the dialog then opens on the
  // default instead.
  const model::Color start = field.value_or(background ? DEFAULT_TILE_BG : DEFAULT_TILE_FG);
  const auto chosen = dialog::choose_color(dialog, state.custom_colors, start);
  if (!chosen) return;
  field = *chosen;
  dialog::invalidate(dialog, background ? IDC_BG_SWATCH : IDC_FG_SWATCH);
  repaint_preview(dialog);
}

void repaint_outline(HWND dialog, const PropsState& state) {
  repaint_preview(dialog);
  // The choose button works only while the outline list stands at index 2. fill_style_controls
  // makes the same test when the dialog is filled, so the two must change together.
  dialog::enable(dialog, IDC_OUTLINE_CHOOSE, outline_index(state.style.outline) == 2);
  dialog::invalidate(dialog, IDC_OUTLINE_SWATCH);
}

void choose_outline_color(HWND dialog, PropsState& state) {
  // The dialog opens on the colour now in effect, worked out from the tile's own outline and the
  // global one, so it has a start even when the tile sets none.
  const model::Color start =
      effective_outline_color(state.style.outline, state.tile_display.name_outline);
  const auto chosen = dialog::choose_color(dialog, state.custom_colors, start);
  if (!chosen) return;
  state.style.outline = model::OutlineColor{*chosen};
  repaint_preview(dialog);
  dialog::invalidate(dialog, IDC_OUTLINE_SWATCH);
}

void choose_font(HWND dialog, PropsState& state) {
  // The tile's own font replaces only face, bold and italic; anything else in the FontSpec still
  // comes from state.name_font.
  model::FontSpec start = state.name_font;
  if (state.style.font) {
    start.face = state.style.font->face;
    start.bold = state.style.font->bold;
    start.italic = state.style.font->italic;
  }
  const auto chosen = dialog::choose_font(dialog, start, false);
  if (!chosen) return;
  // Only these three values are kept from the answer. The size has its own list, IDC_FONT_SIZE,
  // which writes size_pt.
  state.style.font = model::FaceSpec{chosen->face, chosen->bold, chosen->italic};
  repaint_preview(dialog);
  dialog::set_text(dialog, IDC_FONT_LABEL, font_label(state.style.font));
}

// The result tells the caller whether id was one of the style lists; an unknown id changes nothing
// and repaints nothing.
bool on_selection(HWND dialog, PropsState& state, int id) {
  const int sel = dialog::selection(dialog, id);
  model::TileStyle& style = state.style;
  switch (id) {
    case IDC_FONT_SIZE:
      style.size_pt = font_size_at(sel);
      break;
    case IDC_LINE:
      style.line = line_spacing_at(sel);
      break;
    case IDC_ICON_SIZE:
      style.icon_pct = icon_size_at(sel);
      break;
    case IDC_SHOW_NAME:
    case IDC_SHOW_ICON:
    case IDC_SHOW_BORDER:
    case IDC_SHOW_BG:
      show_field(style, id) = show_at(sel);
      break;
    case IDC_BAND:
      // A combo box with nothing selected reports -1, which as std::size_t would be a huge index;
      // std::max turns it into 0, the first entry.
      style.band = options::style_band_from_index(static_cast<std::size_t>(std::max(sel, 0)));
      break;
    case IDC_OUTLINE_MODE:
      style.outline = outline_at(sel, style.outline, state.tile_display.name_outline);
      repaint_outline(dialog, state);
      // Returns early because repaint_outline has already repainted the preview, along with the
      // swatch and the choose button.
      return true;
    default:
      return false;
  }
  repaint_preview(dialog);
  return true;
}

}  // namespace

// Setting a combo box's selection from code raises no CBN_SELCHANGE, so filling the lists does not
// come back through on_selection as an edit.
void fill_style_controls(HWND dialog, const PropsState& state) {
  const model::TileStyle& style = state.style;
  dialog::fill_combo(dialog, IDC_FONT_SIZE, font_size_entries(), font_size_index(style.size_pt));
  // The position buttons must have consecutive ids in the order of position_index: index 4 checks
  // IDC_POSITION_FIRST + 4, and a click on that button gives 4 back to position_from_index.
  CheckRadioButton(dialog, IDC_POSITION_FIRST, IDC_POSITION_LAST,
                   IDC_POSITION_FIRST + position_index(style.valign, style.halign));
  dialog::fill_combo(dialog, IDC_ICON_SIZE, ICON_SIZE_ENTRIES, icon_size_index(style.icon_pct));
  for (int id : SHOW_LISTS)
    dialog::fill_combo(dialog, id, SHOW_ENTRIES, show_index(show_field(style, id)));
  dialog::fill_combo(dialog, IDC_BAND, BAND_ENTRIES, options::style_band_index(style.band));
  dialog::set_text(dialog, IDC_FONT_LABEL, font_label(style.font));
  dialog::fill_combo(dialog, IDC_LINE, line_spacing_entries(), line_spacing_index(style.line));
  dialog::fill_combo(dialog, IDC_OUTLINE_MODE, OUTLINE_ENTRIES, outline_index(style.outline));
  dialog::enable(dialog, IDC_OUTLINE_CHOOSE, outline_index(style.outline) == 2);
}

// True means the command belonged to the style group and was dealt with; false leaves it to the
// caller.
bool on_style_command(HWND dialog, PropsState& state, int id, int code) {
  if (id >= IDC_POSITION_FIRST && id <= IDC_POSITION_LAST) {
    if (code != BN_CLICKED) return false;
    const auto [valign, halign] = position_from_index(id - IDC_POSITION_FIRST);
    state.style.valign = valign;
    state.style.halign = halign;
    repaint_preview(dialog);
    return true;
  }
  switch (id) {
    case IDC_BG_CHOOSE:
      choose_color(dialog, state, true);
      return true;
    case IDC_FG_CHOOSE:
      choose_color(dialog, state, false);
      return true;
    case IDC_BG_CLEAR:
      // Clearing empties the field instead of storing the default colour, so the tile goes on
      // following the default.
      state.style.bg.reset();
      repaint_preview(dialog);
      dialog::invalidate(dialog, IDC_BG_SWATCH);
      return true;
    case IDC_FG_CLEAR:
      state.style.fg.reset();
      repaint_preview(dialog);
      dialog::invalidate(dialog, IDC_FG_SWATCH);
      return true;
    case IDC_OUTLINE_CHOOSE:
      choose_outline_color(dialog, state);
      return true;
    case IDC_FONT_CHOOSE:
      choose_font(dialog, state);
      return true;
    case IDC_FONT_RESET:
      state.style.font.reset();
      repaint_preview(dialog);
      dialog::set_text(dialog, IDC_FONT_LABEL, font_label(std::nullopt));
      return true;
    default:
      // The code is tested first, so other notices from a list, such as its opening or closing,
      // never reach on_selection and count as not handled.
      return code == CBN_SELCHANGE && on_selection(dialog, state, id);
  }
}

// The swatches hold no colour of their own: each drawing reads the style as it is now, which is
// why an edit only has to invalidate them.
bool draw_style_swatch(const PropsState& state, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_BG_SWATCH:
      dialog::draw_swatch(item, state.style.bg, "既定");
      return true;
    case IDC_FG_SWATCH:
      dialog::draw_swatch(item, state.style.fg, "既定");
      return true;
    case IDC_OUTLINE_SWATCH:
      // The outline swatch goes through outline_swatch_color because its colour depends on the
      // global outline as well as on the tile's.
      dialog::draw_swatch(
          item, outline_swatch_color(state.style.outline, state.tile_display.name_outline), "なし");
      return true;
    default:
      return false;
  }
}

}  // namespace props
