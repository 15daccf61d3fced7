// The preview of the properties dialog: the tile as the launcher window would
// paint it now, by the window's own tile painter, on the tab's background.
// Its icon comes from a worker, so that shell icons never block the dialog.
#include <algorithm>
#include <variant>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/render/icons.h"
#include "app/win/util.h"
#include "core/edit_names.h"
#include "core/layout.h"
#include "core/props_rules.h"
#include "core/shell.h"
#include "core/text.h"

namespace props {
namespace {

using model::ItemKind;

// Asked for once per change at this size and scaled at each paint.
constexpr std::uint32_t PREVIEW_ICON_PX = 128;
// Under a tab without a background of its own colour.
constexpr model::Color PLAIN_GREY = 0x8E8E8E;
// The cell size stays fixed; paint_preview fits the tile to the control through the dpi instead.
constexpr std::uint16_t PREVIEW_CELL_DIP = 64;

// Runs on a worker and works only on its own copies and the shared link, never on the dialog's
// state or controls, so the dialog may close meanwhile. COM is initialised first because the
// shell's icon calls need it.
void preview_icon_thread(dialog::SharedLink link, std::uint32_t generation, model::Item tile) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<icons::Image> image = icons::item_icon(tile, PREVIEW_ICON_PX);
  // The stock icon of the tile's kind stands in when the tile's own cannot be had. If that fails
  // too, an empty image is posted and the preview shows no icon.
  if (!image) image = icons::stock_icon(static_cast<std::uint8_t>(tile.kind), PREVIEW_ICON_PX);
  // Posted directly and not through post_answer, since this answer has no icon file to delete.
  link->post(WM_APP_PROPS_PREVIEW_ICON, PreviewIcon{generation, std::move(image)});
}

// Both factories are made in a local and moved into the state together. A failure of either leaves
// the state empty, so the next paint tries again.
bool ensure_factories(PropsState& state) {
  if (state.factories) return true;
  Factories made;
  if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, made.d2d.GetAddressOf())))
    return false;
  if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(made.dwrite.GetAddressOf()))))
    return false;
  state.factories = std::move(made);
  return true;
}

// A brush that cannot be made leaves the rectangle as it was; painting goes on.
void fill_solid(ID2D1RenderTarget* target, const D2D1_RECT_F& rect, model::Color color) {
  win::ComPtr<ID2D1SolidColorBrush> brush;
  if (SUCCEEDED(target->CreateSolidColorBrush(render::color_f(color), &brush)))
    target->FillRectangle(rect, brush.Get());
}

void draw_background(ID2D1RenderTarget* target, const PropsState& state, const layout::Rect& cell) {
  const D2D1_RECT_F rect = render::rect_f(cell);
  // A plain colour fills the cell and is done; only the other backgrounds go on to the grey and
  // the picture.
  if (const auto* color = std::get_if<model::BackgroundColor>(&state.tab_background))
    return fill_solid(target, rect, color->color);
  // Painted before the picture, so that it shows through a translucent one and remains when no
  // picture is loaded or its bitmap fails.
  fill_solid(target, rect, PLAIN_GREY);
  const auto* image = std::get_if<model::BackgroundImage>(&state.tab_background);
  if (!image || !state.tab_picture) return;
  // A Direct2D bitmap belongs to the render target that made it. The target is new at each paint,
  // so the bitmap is too.
  const win::ComPtr<ID2D1Bitmap> bitmap = render::bitmap_from_image(target, *state.tab_picture);
  if (!bitmap) return;
  // Whatever the picture's fit, the preview covers the cell with it.
  const FloatRect covered = cover_rect(FloatRect{rect.left, rect.top, rect.right, rect.bottom},
                                       state.tab_picture->width, state.tab_picture->height);
  // The covering rectangle can reach past the cell: to cover a 100 by 100 cell, a 200 by 100
  // picture keeps its width of 200. The clip cuts off what lies outside, and must be popped before
  // EndDraw.
  target->PushAxisAlignedClip(rect, D2D1_ANTIALIAS_MODE_ALIASED);
  // The opacity is a percentage capped at 100: 40 draws at 0.4, and 150 draws at 1.0.
  target->DrawBitmap(bitmap.Get(),
                     D2D1::RectF(covered.left, covered.top, covered.right, covered.bottom),
                     static_cast<float>(std::min<int>(image->opacity, 100)) / 100.0f,
                     D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  target->PopAxisAlignedClip();
}

}  // namespace

// Builds a tile from what the controls show now and leaves state.item untouched, so nothing is
// committed before OK. What target means depends on the kind, so each kind reads its own control.
model::Item icon_tile(HWND dialog, const PropsState& state) {
  const ItemKind kind = effective_kind(dialog, state);
  model::Item tile = model::clone_item(state.item);
  tile.kind = kind;
  tile.icon = state.icon;
  switch (kind) {
    case ItemKind::keys:
      // Only the key text is taken, without the modifiers from the check boxes.
      tile.target = dialog::get_text(dialog, IDC_KEY_TEXT);
      break;
    case ItemKind::text:
      // The target of a text tile is its text and not a path, so it is kept from the icon lookup.
      tile.target.clear();
      break;
    case ItemKind::system:
      tile.target = system_key_at(state.item, dialog::selection(dialog, IDC_FUNCTION));
      break;
    case ItemKind::special_folder:
      tile.target = special_folder_key_at(state.item, dialog::selection(dialog, IDC_FOLDER));
      break;
    default:
      tile.target = std::string(text::trim(dialog::get_text(dialog, IDC_TARGET)));
      break;
  }
  return tile;
}

void request_preview_icon(HWND dialog, PropsState& state) {
  // The controls are read here on the UI thread; the worker gets only the finished tile.
  model::Item tile = icon_tile(dialog, state);
  // From here on, answers to earlier requests are stale. If three changes raise the counter from 6
  // to 9, only the answer carrying 9 is shown.
  ++state.preview_gen;
  // Without a worker the preview keeps the icon it has.
  util::start_detached(preview_icon_thread, state.link, state.preview_gen, std::move(tile));
}

void on_preview_icon(HWND dialog, PropsState& state, LPARAM lparam) {
  const auto answer = util::take_boxed<PreviewIcon>(WM_APP_PROPS_PREVIEW_ICON, lparam);
  if (!answer || answer->generation != state.preview_gen) return;
  // An empty image is taken over too, so the icon of an earlier target does not linger.
  state.preview_icon = std::move(answer->image);
  dialog::invalidate(dialog, IDC_PREVIEW);
}

void paint_preview(HWND dialog, PropsState& state, const DRAWITEMSTRUCT& item) {
  const RECT& area = item.rcItem;
  const std::int32_t w = area.right - area.left;
  const std::int32_t h = area.bottom - area.top;
  // The preview uses the largest square that fits the control; a control 120 wide and 80 high
  // gives 80.
  const std::int32_t s = std::min(w, h);
  // An area without width or height has nothing to paint, and it must not reach preview_dpi as a
  // size of zero or less.
  if (s < 1 || !ensure_factories(state)) return;

  // At 96 dpi one Direct2D unit is one pixel, so the pixel values of the layout can be used
  // unscaled. The display's scale enters only through the metrics.
  const D2D1_RENDER_TARGET_PROPERTIES properties = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
  win::ComPtr<ID2D1DCRenderTarget> target;
  if (FAILED(state.factories->d2d->CreateDCRenderTarget(&properties, &target))) return;
  // After BindDC the target's origin is the top left corner of the area, so the drawing below
  // counts from zero and not from rcItem.
  if (FAILED(target->BindDC(item.hDC, &area))) return;

  const std::uint32_t dpi = preview_dpi(s);
  // A grid of one column and one row, with the window's own tile gap, so the tile keeps its usual
  // proportions.
  const layout::Layout metrics =
      layout::with_spacing(layout::base_layout(PREVIEW_CELL_DIP, 1, 1, dpi), state.tile_gap, 0);
  const layout::Rect cell = layout::cell_rect(metrics, 0, 0);

  // Painted from a copy with the name from the field and the style from the state, so unsaved
  // edits show while the item stays as opened.
  model::Item tile = model::clone_item(state.item);
  tile.name = edit::limit_name_lines(dialog::get_text(dialog, IDC_NAME));
  tile.style = state.style;

  target->BeginDraw();
  // Direct2D expects channels from 0 to 1, hence the division by 255. The dialog's face colour
  // makes the strips beside the square blend in.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  target->Clear(D2D1::ColorF(GetRValue(face) / 255.0f, GetGValue(face) / 255.0f,
                             GetBValue(face) / 255.0f, 1.0f));
  // Moves the cell's corner to the corner of the centred square. With w 120, h 80, s 80 and
  // cell.left 6, x shifts by 20 - 6 = 14, so the cell starts at 20.
  target->SetTransform(D2D1::Matrix3x2F::Translation(static_cast<float>((w - s) / 2 - cell.left),
                                                     static_cast<float>((h - s) / 2 - cell.top)));
  draw_background(target.Get(), state, cell);

  win::ComPtr<ID2D1Bitmap> icon;
  // The bitmap is made only when the look shows icons. Otherwise, or before the first answer has
  // come, draw_tile gets a null icon.
  if (state.preview_icon &&
      model::effective_look(tile.style, state.tile_display.tile_look).show_icon)
    icon = render::bitmap_from_image(target.Get(), *state.preview_icon);
  // Capped while still unsigned, so that the cast cannot turn a huge size negative.
  const auto icon_size = static_cast<std::int32_t>(
      std::min<std::uint32_t>(icons::tile_icon_size(metrics, tile.style), INT32_MAX));
  (void)render::draw_tile(target.Get(), state.factories->dwrite.Get(), state.name_font,
                          state.tile_display, metrics, 0, 0, &tile, icon.Get(), icon_size,
                          render::TileDrawState::normal, 0, false);
  (void)target->EndDraw();
}

}  // namespace props
