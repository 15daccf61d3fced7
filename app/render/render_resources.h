// What the renderer holds between paints, and the helpers its files share.
// Only the render module and its tests look inside; the main window keeps the
// renderer as an opaque pointer.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "app/render/render.h"
#include "app/render/render_cache.h"

namespace render {

// The names are Japanese first; the locale picks the glyph shapes.
inline constexpr wchar_t TEXT_LOCALE[] = L"ja-jp";

struct FontKey {
  std::uint32_t dpi = 0;
  model::FontSet fonts;
};

struct TextFormats {
  win::ComPtr<IDWriteTextFormat> name;
  win::ComPtr<IDWriteTextFormat> tab;
  win::ComPtr<IDWriteTextFormat> tab_active;
  win::ComPtr<IDWriteTextFormat> title;
  win::ComPtr<IDWriteTextFormat> glyph;
};

// The two calls that make and read the kept frame. A lost device fails
// them as it fails EndDraw; the tests put failing ones in their place.
struct FrameCalls {
  std::function<HRESULT(ID2D1RenderTarget* target, D2D1_SIZE_U pixels,
                        ID2D1BitmapRenderTarget** frame)>
      make_frame;
  std::function<HRESULT(ID2D1BitmapRenderTarget* frame, ID2D1Bitmap** bitmap)> frame_bitmap;
};
FrameCalls direct_frame_calls();

struct Renderer {
  std::optional<FontKey> font_key;  // what `formats` were made for
  TextFormats formats;
  // Device bitmaps live exactly as long as the target they were made with.
  std::unordered_map<icons::IconKey, win::ComPtr<ID2D1Bitmap>, icons::IconKeyHash> icon_bitmaps;
  std::unordered_map<icons::StockKey, win::ComPtr<ID2D1Bitmap>, icons::StockKeyHash> stock_bitmaps;
  std::unordered_map<std::string, win::ComPtr<ID2D1Bitmap>> picture_bitmaps;
  win::ComPtr<ID2D1Factory> d2d_factory;
  win::ComPtr<IDWriteFactory> dwrite_factory;
  HWND hwnd = nullptr;
  // The window's target; `hwnd_target` is the same object seen as the
  // window's, for resizing. A target set from outside (a test drawing into
  // a bitmap) has no window side.
  win::ComPtr<ID2D1RenderTarget> target;
  win::ComPtr<ID2D1HwndRenderTarget> hwnd_target;
  // The window as last painted, made with the target and of the window's
  // size, and what each of its parts shows. A paint redraws in it only the
  // parts that would show something else and then puts all of it on the
  // target, so hovering one tile does not draw the other seventy-nine.
  win::ComPtr<ID2D1BitmapRenderTarget> frame;
  FrameShown shown;
  std::size_t frame_tab = 0;  // the tab the frame shows
  // The frames of the other tabs shown lately, the latest first.
  std::vector<KeptFrame> kept_frames;
  NameCache names;
  std::uint64_t paints = 0;  // counts every paint, for the names' last use
  // How many cells a paint draws together at most, step by step: with a
  // time budget as many as the time left holds at the pace so far. The tests
  // draw them one by one to compare.
  std::size_t cells_together = 32;
  FrameCalls frame_calls = direct_frame_calls();
};

// The frame of the window's size for the tab, made with the target: the
// tab's kept frame, or else a copy of the frame shown so far, which shares
// the chrome and perhaps some cells; `whole` when it is new and so holds
// nothing yet. Frames share the target's resources, so the device bitmaps
// outlive a frame of another size.
struct FrameTarget {
  ID2D1BitmapRenderTarget* target = nullptr;
  bool whole = false;
};
std::expected<FrameTarget, HRESULT> ensure_frame(Renderer& renderer, ID2D1RenderTarget* target,
                                                 layout::Size size, std::size_t tab);

// The kept frame the tab's page is drawn ahead into: its own, or a copy of
// the frame shown, made new or in the place of the kept frame of a tab not
// `wanted` once the frames are at their limit. None while no frame of the
// window's size is shown, for the tab shown, and when there is no room.
std::expected<KeptFrame*, HRESULT> ahead_frame(Renderer& renderer, ID2D1RenderTarget* target,
                                               layout::Size size, std::size_t tab,
                                               std::span<const std::size_t> wanted);

// Puts the frame on the window's target, pixel for pixel.
HRESULT present_frame(Renderer& renderer, ID2D1RenderTarget* target);

// A format of the face at px pixels, in the names' locale; E_POINTER when the
// call claims success without a format.
HRESULT make_format(IDWriteFactory* dwrite, const std::string& face, bool bold, bool italic,
                    float px, win::ComPtr<IDWriteTextFormat>& format);

// The formats for the layout's DPI and the window fonts, rebuilt only when
// either changed; on failure the old ones stay.
HRESULT ensure_formats(Renderer& renderer, const layout::Layout& layout,
                       const model::FontSet& fonts);

// --- Tile names ---------------------------------------------------------------

// The name of the tile as drawn in its cell; none when it shows no name.
std::optional<NameKey> name_key(const model::Item& item, const model::FontSpec& name_font,
                                const TileDisplay& display, const layout::Layout& layout,
                                std::uint16_t row, std::uint16_t col);
// A name laid out, its outline layers not drawn yet.
std::expected<NameLayers, HRESULT> lay_out_name_layers(IDWriteFactory* dwrite, const NameKey& key);
// The layers drawn into bitmaps: all but the last, the fill's, which is drawn
// straight onto the target the name is composed on.
inline std::size_t outline_layers(const NamePlan& plan) {
  return plan.layers == 0 ? 0 : plan.layers - 1;
}
// The colour and options a layer of the name is drawn with.
NameLayerLook name_layer_look(const NameKey& key, const NamePlan& plan, std::size_t layer);
// Draws an outline layer of the name on a target between BeginDraw and
// EndDraw, the layer's top-left pixel at `at`: its text, cut at the layer's
// bounds, onto pixels that are transparent.
HRESULT draw_name_layer(ID2D1RenderTarget* target, const NameLayers& name, const NameKey& key,
                        std::size_t layer, layout::Point at);
// Ends the drawing of the sheets that names were drawn on. On failure the
// sheets drawn on go with their names, and the error is given.
HRESULT finish_names(Renderer& renderer);
// The name's outline drawn into new layers, made with `maker` so that they
// can be composed on it and on whatever shares its resources.
std::expected<NameLayers, HRESULT> draw_name_layers(ID2D1RenderTarget* maker,
                                                    IDWriteFactory* dwrite, const NameKey& key);
// The renderer's layers of the name, drawn when it has none on sheets of
// the window's size (canvas); marked as used by the paint now running.
std::expected<const NameLayers*, HRESULT> kept_name(Renderer& renderer, ID2D1RenderTarget* maker,
                                                    const NameKey& key, layout::Size canvas);
// Drops the names composed longest ago while all of them pass the budget;
// what the last paint composed stays.
void trim_names(Renderer& renderer);

// One cell as draw_tile takes it.
struct TileArgs {
  ID2D1RenderTarget* target;
  const TileDisplay& display;
  const layout::Layout& layout;
  std::uint16_t row;
  std::uint16_t col;
  const model::Item* item;
  ID2D1Bitmap* icon;
  std::int32_t icon_size;
  TileDrawState state;
  model::Color marked_color;
  bool picture_drawn;
};
// The tile's name ready to compose: null when the tile shows none, the error
// when its layers could not be made (the tile then stops before its name).
using NameResult = std::expected<const NameLayers*, HRESULT>;
HRESULT draw_tile_from(const TileArgs& args, const NameResult& name);

// The tile in three steps, for drawing many tiles step by step: under its
// name (background, highlight, icon, band; it stops at the name's error), the
// outline copies of the name, and over them the fill and the frame. `cut` is
// where the tile may draw.
HRESULT draw_tile_under_name(const TileArgs& args, const NameResult& name);
HRESULT draw_tile_over_name(const TileArgs& args, const NameResult& name, const layout::Rect& cut);

// One outline copy of a name as composed: the pixels of the target it
// covers, from its bitmap moved by `shift`.
struct OutlineCopy {
  ID2D1Bitmap* bitmap = nullptr;
  layout::Rect target;
  layout::Point shift;
};
// The copy at `index` in the name's plan within `cut`; none for the fill or
// where nothing of the copy falls in `cut`.
std::optional<OutlineCopy> outline_copy(const NameLayers& name, std::size_t index,
                                        const layout::Rect& cut);
// Composes copies that lie apart from each other: those from one bitmap
// moved alike in one call.
HRESULT compose_copies(ID2D1RenderTarget* target, std::span<const OutlineCopy> copies);

// Pops the clip on every way out, so that a failure inside cannot leave the
// frame unbalanced.
class AxisClip {
 public:
  AxisClip(ID2D1RenderTarget* target, const D2D1_RECT_F& rect) : target_(target) {
    target_->PushAxisAlignedClip(&rect, D2D1_ANTIALIAS_MODE_ALIASED);
  }
  AxisClip(const AxisClip&) = delete;
  AxisClip& operator=(const AxisClip&) = delete;
  ~AxisClip() { target_->PopAxisAlignedClip(); }

 private:
  ID2D1RenderTarget* target_;
};

// What a frame's EndDraw result means: a lost device drops the target and its
// bitmaps and counts as success.
HRESULT end_frame(Renderer& renderer, HRESULT end_draw);
// A frame that could not be made or read: the target goes with its bitmaps,
// so that the next paint makes them anew; a lost device counts as success.
HRESULT frame_failed(Renderer& renderer, HRESULT error);

}  // namespace render
