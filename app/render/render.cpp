// The renderer's resources: factories, the window's target, the chrome's text
// formats, the device bitmaps of icons, and the fill and text helpers.
#include "app/render/render.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "app/render/render_resources.h"
#include "app/win/text.h"

namespace render {
namespace {

// Spelled out: some headers define the code without its HRESULT type.
constexpr HRESULT RECREATE_TARGET = static_cast<HRESULT>(0x8899000CL);
constexpr char GLYPH_FACE[] = "Meiryo";
constexpr D2D1_DRAW_TEXT_OPTIONS TEXT_OPTIONS = static_cast<D2D1_DRAW_TEXT_OPTIONS>(
    D2D1_DRAW_TEXT_OPTIONS_CLIP | D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT);

// Gives null when the brush cannot be made; the callers here then skip their drawing instead of
// reporting an error.
win::ComPtr<ID2D1SolidColorBrush> solid(ID2D1RenderTarget* target, model::Color color) {
  win::ComPtr<ID2D1SolidColorBrush> brush;
  const D2D1_COLOR_F c = color_f(color);
  if (FAILED(target->CreateSolidColorBrush(&c, nullptr, &brush))) return nullptr;
  return brush;
}

void fill(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color) {
  const auto brush = solid(target, color);
  if (!brush) return;
  const D2D1_RECT_F r = rect_f(rect);
  target->FillRectangle(&r, brush.Get());
}

// Direct2D sizes are unsigned, so a zero or negative side is raised to 1 before the cast: {0, -5}
// gives 1 x 1 and not a width or height of billions.
D2D1_SIZE_U pixel_size(layout::Size size) {
  return {static_cast<UINT32>(std::max(1, size.width)),
          static_cast<UINT32>(std::max(1, size.height))};
}

// The four window fonts are equal when size, weight, slant and face bytes
// are; FontSpec compares exactly those.
bool formats_fit(const Renderer& renderer, std::uint32_t dpi, const model::FontSet& fonts) {
  // The key holds the fonts as they were asked for, not the ones drawn_fonts made of them, so the
  // comparison must be given the caller's set. No key yet means the formats were not made.
  return renderer.font_key && renderer.font_key->dpi == dpi && renderer.font_key->fonts == fonts;
}

std::expected<win::ComPtr<IDWriteTextFormat>, HRESULT> title_format(IDWriteFactory* dwrite,
                                                                    const model::FontSpec& font,
                                                                    std::uint32_t dpi) {
  auto format = text_format(dwrite, font, dpi, false);
  if (!format) return format;
  win::ComPtr<IDWriteInlineObject> ellipsis;
  HRESULT hr = dwrite->CreateEllipsisTrimmingSign(format->Get(), &ellipsis);
  if (FAILED(hr)) return std::unexpected(hr);
  // Together with the no-wrap setting from text_format, this cuts a title that is too long between
  // two characters and ends it with the ellipsis sign.
  const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
  hr = (*format)->SetTrimming(&trimming, ellipsis.Get());
  if (FAILED(hr)) return std::unexpected(hr);
  return format;
}

// Entries go, the tables stay: they are filled again at the next paint.
void drop_device_bitmaps(Renderer& renderer) {
  // These bitmaps were created by the window's target and cannot be drawn on another one, so they
  // have to go whenever that target goes.
  renderer.icon_bitmaps.clear();
  renderer.stock_bitmaps.clear();
  renderer.picture_bitmaps.clear();
}

// Every pixel of the window is drawn opaque. A premultiplied frame (the
// default) would have Direct2D draw all its text in greyscale instead of
// ClearType.
HRESULT make_opaque_frame(ID2D1RenderTarget* target, D2D1_SIZE_U pixels,
                          ID2D1BitmapRenderTarget** frame) {
  const D2D1_PIXEL_FORMAT format{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
  return target->CreateCompatibleRenderTarget(nullptr, &pixels, &format,
                                              D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, frame);
}

// The bitmap is a view of the frame's own surface, not a copy: what is drawn on the frame later
// shows in it, and copying into it changes the frame.
HRESULT read_frame(ID2D1BitmapRenderTarget* frame, ID2D1Bitmap** bitmap) {
  return frame->GetBitmap(bitmap);
}

bool of_size(ID2D1BitmapRenderTarget* frame, D2D1_SIZE_U pixels) {
  const D2D1_SIZE_U now = frame->GetPixelSize();
  return now.width == pixels.width && now.height == pixels.height;
}

// Four bytes for a pixel, in the format make_opaque_frame asks for: a 1920 x 1080 frame counts as
// 8,294,400 bytes. Starting from size_t keeps the product from being worked out in 32 bits.
std::size_t frame_bytes(ID2D1BitmapRenderTarget* frame) {
  const D2D1_SIZE_U size = frame->GetPixelSize();
  return std::size_t{size.width} * size.height * 4;
}

// The frame_tab field keeps its old value here; it means something only while a frame is set, and
// ensure_frame writes it with each frame it puts in place.
void drop_frames(Renderer& renderer) {
  renderer.frame.Reset();
  renderer.shown = {};
  renderer.kept_frames.clear();
}

// Goes through the renderer's call table. A call that reports success but leaves no frame is
// turned into E_POINTER, so after a success the callers may use the frame without a null check.
HRESULT make_frame(Renderer& renderer, ID2D1RenderTarget* target, D2D1_SIZE_U pixels,
                   win::ComPtr<ID2D1BitmapRenderTarget>& frame) {
  const HRESULT hr = renderer.frame_calls.make_frame(target, pixels, &frame);
  return SUCCEEDED(hr) && !frame ? E_POINTER : hr;
}

// Pixel for pixel, without blending.
HRESULT copy_frame(Renderer& renderer, ID2D1BitmapRenderTarget* from,
                   ID2D1BitmapRenderTarget* to) {
  // Both frames must have the same pixel size. ensure_frame and ahead_frame see to that by
  // removing frames of other sizes before they come here.
  win::ComPtr<ID2D1Bitmap> source;
  win::ComPtr<ID2D1Bitmap> copy;
  HRESULT hr = renderer.frame_calls.frame_bitmap(from, &source);
  if (SUCCEEDED(hr)) hr = renderer.frame_calls.frame_bitmap(to, &copy);
  if (SUCCEEDED(hr) && (!source || !copy)) hr = E_POINTER;
  // No target point and no source rectangle means the whole bitmap, placed at the top left corner.
  if (SUCCEEDED(hr)) hr = copy->CopyFromBitmap(nullptr, source.Get(), nullptr);
  return hr;
}

// The frame shown so far joins the kept ones as the latest; the oldest go
// while there are too many or they take too much.
void keep_shown_frame(Renderer& renderer) {
  // A frame must be shown when this is called, since its size is read below. Afterwards
  // renderer.frame is null and the caller has to put another in its place. The insertion also
  // moves the kept entries, so iterators and pointers to them are no longer valid.
  auto& kept = renderer.kept_frames;
  kept.insert(kept.begin(),
              KeptFrame{std::move(renderer.frame), std::move(renderer.shown), renderer.frame_tab});
  // Moving from the record leaves its content unspecified, so it is set to a known empty state.
  renderer.shown = {};
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // The sum runs from the latest to the oldest. The first frame that breaks either limit goes
    // with all older ones: if the third takes the sum over the byte limit, resize(2) keeps the
    // first two. A frame that is over the limit by itself is not kept at all.
    bytes += frame_bytes(kept[i].frame.Get());
    if (i >= MAX_KEPT_FRAMES || bytes > MAX_KEPT_FRAME_BYTES) {
      kept.resize(i);
      break;
    }
  }
}

}  // namespace

// The table that goes straight to Direct2D. make_frame, copy_frame and present_frame reach frames
// through this table, so another pair of functions can take its place.
FrameCalls direct_frame_calls() { return {make_opaque_frame, read_frame}; }

// The deletion needs the full definition of Renderer, which this file has.
void RendererDeleter::operator()(Renderer* renderer) const { delete renderer; }

// Makes the two factories but no target; that waits for the first ensure_target. On any failure
// the owning pointer releases what was made so far.
std::expected<RendererPtr, HRESULT> create(HWND main_window) {
  RendererPtr renderer(new Renderer);
  renderer->hwnd = main_window;
  // A single-threaded factory does no locking: it and everything made from it must not be used by
  // two threads at once.
  HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(renderer->d2d_factory.GetAddressOf()));
  if (FAILED(hr)) return std::unexpected(hr);
  if (!renderer->d2d_factory) return std::unexpected(E_POINTER);
  hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                           reinterpret_cast<IUnknown**>(renderer->dwrite_factory.GetAddressOf()));
  if (FAILED(hr)) return std::unexpected(hr);
  if (!renderer->dwrite_factory) return std::unexpected(E_POINTER);
  return renderer;
}

// Without a target there is nothing to do, as ensure_target takes the window's size when it makes
// one. Frames of the old size are left alone here and go in the next ensure_frame or ahead_frame.
// When resizing fails the target is dropped, so that the next ensure_target starts anew.
void resize(Renderer& renderer, UINT width, UINT height) {
  if (!renderer.hwnd_target) return;
  const D2D1_SIZE_U size{std::max(1u, width), std::max(1u, height)};
  if (FAILED(renderer.hwnd_target->Resize(&size))) discard_target(renderer);
}

std::expected<ID2D1RenderTarget*, HRESULT> ensure_target(Renderer& renderer,
                                                         const layout::Layout& layout) {
  // A target that exists is given back whatever the layout says; following the window's size is
  // the work of resize.
  if (renderer.target) return renderer.target.Get();
  // At 96 DPI one Direct2D unit is one pixel, so layout rectangles, which are in pixels, can be
  // passed on unscaled. Scaling for the monitor is done in the layout and in the font sizes.
  const D2D1_RENDER_TARGET_PROPERTIES props{D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                            {DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN},
                                            96.0f,
                                            96.0f,
                                            D2D1_RENDER_TARGET_USAGE_NONE,
                                            D2D1_FEATURE_LEVEL_DEFAULT};
  // A window kept inside its work area is smaller than its layout; a target
  // larger than the window would be shown squeezed into it.
  RECT client{};
  GetClientRect(renderer.hwnd, &client);
  const layout::Size size =
      layout::size_within(layout::window_size(layout),
                          layout::Rect{client.left, client.top, client.right, client.bottom});
  const D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd_props{renderer.hwnd, pixel_size(size),
                                                      D2D1_PRESENT_OPTIONS_NONE};
  win::ComPtr<ID2D1HwndRenderTarget> target;
  const HRESULT hr = renderer.d2d_factory->CreateHwndRenderTarget(&props, &hwnd_props, &target);
  if (FAILED(hr)) return std::unexpected(hr);
  if (!target) return std::unexpected(E_POINTER);
  // Two references to one object: the typed one is needed for Resize, the general one for drawing.
  // They are set and released together.
  renderer.hwnd_target = target;
  renderer.target = target;
  return renderer.target.Get();
}

// Everything made from the target goes along with it: icon bitmaps, frames and the name sheets.
// Factories and text formats do not depend on the device and stay. Pointers got from
// ensure_target, ensure_frame, ahead_frame or kept_name are invalid after this call.
void discard_target(Renderer& renderer) {
  drop_device_bitmaps(renderer);
  drop_frames(renderer);
  renderer.names = {};
  renderer.hwnd_target.Reset();
  renderer.target.Reset();
}

// Makes the frame of the given tab the shown one. The flag given back is true only for a frame
// just made, which holds nothing yet; otherwise renderer.shown tells what the frame already holds,
// so the caller can draw just the differences.
std::expected<FrameTarget, HRESULT> ensure_frame(Renderer& renderer, ID2D1RenderTarget* target,
                                                 layout::Size size, std::size_t tab) {
  const D2D1_SIZE_U pixels = pixel_size(size);
  // Frames of another window size hold nothing that could be shown again.
  std::erase_if(renderer.kept_frames,
                [&](const KeptFrame& kept) { return !of_size(kept.frame.Get(), pixels); });
  if (renderer.frame && !of_size(renderer.frame.Get(), pixels)) drop_frames(renderer);
  if (renderer.frame && renderer.frame_tab == tab) return FrameTarget{renderer.frame.Get(), false};
  if (!renderer.frame) {
    win::ComPtr<ID2D1BitmapRenderTarget> frame;
    if (const HRESULT hr = make_frame(renderer, target, pixels, frame); FAILED(hr))
      return std::unexpected(hr);
    renderer.frame = frame;
    renderer.shown = {};
    renderer.frame_tab = tab;
    return FrameTarget{renderer.frame.Get(), true};
  }
  const auto kept = std::find_if(renderer.kept_frames.begin(), renderer.kept_frames.end(),
                                 [&](const KeptFrame& k) { return k.tab == tab; });
  if (kept != renderer.kept_frames.end()) {
    // The frame is taken out of the list before keep_shown_frame runs, because the insertion there
    // would invalidate the iterator and the limits might drop this very frame. With tab 1 shown
    // and 2, 3 kept, going to 3 leaves 2, then 1, 2 kept, and 3 shown.
    KeptFrame back = std::move(*kept);
    renderer.kept_frames.erase(kept);
    keep_shown_frame(renderer);
    renderer.frame = std::move(back.frame);
    renderer.shown = std::move(back.shown);
    renderer.frame_tab = tab;
    return FrameTarget{renderer.frame.Get(), false};
  }
  // A tab not kept starts from the frame shown so far: the chrome and any
  // cell alike in both need not be drawn again.
  win::ComPtr<ID2D1BitmapRenderTarget> copy;
  if (renderer.kept_frames.size() >= MAX_KEPT_FRAMES) {
    // With the list full, the oldest frame would be dropped anyway, so its bitmap is used again
    // instead of making a new one. It has the right size, and copy_frame overwrites all of it.
    copy = std::move(renderer.kept_frames.back().frame);
    renderer.kept_frames.pop_back();
  } else if (const HRESULT hr = make_frame(renderer, target, pixels, copy); FAILED(hr)) {
    return std::unexpected(hr);
  }
  // The copy must be made before keep_shown_frame, which moves renderer.frame away. If it fails,
  // the shown frame and its tab are unchanged.
  if (const HRESULT hr = copy_frame(renderer, renderer.frame.Get(), copy.Get()); FAILED(hr))
    return std::unexpected(hr);
  // A copy, not a move: the old frame goes into the list with its own record, and the new one
  // holds the same pixels for now.
  FrameShown shown = renderer.shown;
  keep_shown_frame(renderer);
  renderer.frame = std::move(copy);
  renderer.shown = std::move(shown);
  renderer.frame_tab = tab;
  return FrameTarget{renderer.frame.Get(), false};
}

std::size_t frames_kept(layout::Size window) {
  // Sides are raised to 1, so the division below cannot be by zero. The result can be 0, when a
  // single frame of this size is larger than the byte limit; ahead_frame then makes no new frame.
  const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(std::max(1, window.width)) *
                            static_cast<std::size_t>(std::max(1, window.height));
  return std::min(MAX_KEPT_FRAMES, MAX_KEPT_FRAME_BYTES / bytes);
}

// Gives a kept frame in which a tab that is not shown can be drawn in advance, or null when there
// is nothing to do or no room. The pointer leads into kept_frames and is valid only until that
// list changes.
std::expected<KeptFrame*, HRESULT> ahead_frame(Renderer& renderer, ID2D1RenderTarget* target,
                                               layout::Size size, std::size_t tab,
                                               std::span<const std::size_t> wanted) {
  const D2D1_SIZE_U pixels = pixel_size(size);
  auto& kept = renderer.kept_frames;
  std::erase_if(kept, [&](const KeptFrame& k) { return !of_size(k.frame.Get(), pixels); });
  // A new frame starts as a copy of the shown one, so without a shown frame of this size there is
  // nothing to start from. The shown tab itself needs no second frame.
  if (!renderer.frame || !of_size(renderer.frame.Get(), pixels) || renderer.frame_tab == tab)
    return nullptr;
  const auto own =
      std::find_if(kept.begin(), kept.end(), [&](const KeptFrame& k) { return k.tab == tab; });
  if (own != kept.end()) return &*own;
  win::ComPtr<ID2D1BitmapRenderTarget> copy;
  if (kept.size() < frames_kept(size)) {
    if (const HRESULT hr = make_frame(renderer, target, pixels, copy); FAILED(hr))
      return std::unexpected(hr);
  } else {
    // The oldest frame of a tab not wanted makes room; frames of wanted tabs
    // never go for one another, so drawing ahead comes to an end.
    const auto spare = std::find_if(kept.rbegin(), kept.rend(), [&](const KeptFrame& k) {
      return std::find(wanted.begin(), wanted.end(), k.tab) == wanted.end();
    });
    if (spare == kept.rend()) return nullptr;
    copy = std::move(spare->frame);
    // A reverse iterator's base lies one past its element, so the next one's base is the element
    // itself: with three frames and the spare at index 2, spare.base() is the end and
    // std::next(spare).base() is index 2.
    kept.erase(std::next(spare).base());
  }
  // If this fails after a spare was taken, that frame is lost, but the list and the shown frame
  // stay consistent.
  if (const HRESULT hr = copy_frame(renderer, renderer.frame.Get(), copy.Get()); FAILED(hr))
    return std::unexpected(hr);
  // Put at the end, the place of the oldest, so frames drawn ahead are dropped before those of
  // tabs that were really shown. The record still describes the shown tab's content, because that
  // is what the copied pixels are.
  kept.push_back(KeptFrame{std::move(copy), renderer.shown, tab});
  return &kept.back();
}

namespace {

using NameEntry = decltype(NameCache::names)::iterator;

bool overlaps(const layout::Rect& a, const layout::Rect& b) {
  return !layout::is_empty(layout::intersection(a, b));
}

// Where the region of the frame lies in a band of the sheet.
layout::Rect on_sheet(const NameSheet& sheet, const layout::Rect& region, std::int32_t band) {
  // With an origin of (0, 0) and a band height of 600, a region whose top is 20 lies at 620 in
  // band 1 and at 1220 in band 2, with left and right unchanged. An origin of (-10, 5) shifts a
  // region starting there to the band's corner.
  const std::int32_t down = band * sheet.band_height - sheet.origin.y;
  return {region.left - sheet.origin.x, region.top + down, region.right - sheet.origin.x,
          region.bottom + down};
}

bool fits(const NameSheet& sheet, const layout::Rect& place) {
  return place.left >= 0 && place.top >= 0 && place.right <= sheet.size.width &&
         place.bottom <= sheet.size.height;
}

// The sheet drawn on from here on: begun when it was not, and made
// transparent where names that went lay.
void open(NameSheet& sheet) {
  // The drawing stays open over several names and is ended by finish_names, which spares a
  // BeginDraw and EndDraw for each layer.
  if (!sheet.drawing) {
    sheet.target->BeginDraw();
    sheet.drawing = true;
  }
  for (const layout::Rect& r : sheet.stale) {
    // The clip limits Clear to the one rectangle; without it the layers of all other names on the
    // sheet would be wiped too.
    const AxisClip clip(sheet.target.Get(), rect_f(r));
    sheet.target->Clear(D2D1_COLOR_F{0, 0, 0, 0});
  }
  sheet.stale.clear();
}

// The name goes; where its layers lay on sheets is cleared before those are
// drawn on again.
void forget_name(NameCache& cache, NameEntry entry) {
  for (NameSheet& sheet : cache.sheets) {
    if (!entry->second.on_sheet(sheet.id)) continue;
    // Places refer to a name by the address of its key in the map, so they must be removed before
    // the entry is erased below. The rectangle is only noted as stale, since the sheet may not be
    // open for drawing now.
    std::erase_if(sheet.places, [&](const SheetPlace& place) {
      if (place.name != &entry->first) return false;
      sheet.stale.push_back(place.rect);
      return true;
    });
  }
  cache.bytes -= entry->second.bytes;
  cache.names.erase(entry);
}

void drop_sheet(NameCache& cache, std::uint64_t id) {
  for (auto it = cache.names.begin(); it != cache.names.end();) {
    // Taken before forget_name, which may erase the entry the loop stands on.
    const auto next = std::next(it);
    // All names with a layer on the sheet must go whole, as they would otherwise refer to a sheet
    // that is no longer there. Their layers on other sheets become stale places there.
    if (it->second.on_sheet(id)) forget_name(cache, it);
    it = next;
  }
  std::erase_if(cache.sheets, [&](const NameSheet& sheet) {
    if (sheet.id != id) return false;
    cache.bytes -= sheet.bytes();
    return true;
  });
}

// A new sheet of bands as large as the window, or, for a region beyond its
// top or left, of the region's size; as many bands as SHEET_PIXELS hold, and
// as the largest bitmap the target makes.
std::expected<NameSheet*, HRESULT> new_sheet(NameCache& cache, ID2D1RenderTarget* maker,
                                             const layout::Rect& region, layout::Size canvas) {
  NameSheet sheet;
  // For a region {-10, 5, 90, 45} the origin becomes (-10, 5) and the band 100 x 40, exactly the
  // region. Clearing the canvas size keeps the maximum below from making the band larger.
  if (region.left < 0 || region.top < 0) {
    sheet.origin = {region.left, region.top};
    canvas = {};
  }
  const layout::Size band{std::max(canvas.width, region.right - sheet.origin.x),
                          std::max(canvas.height, region.bottom - sheet.origin.y)};
  const auto tallest = static_cast<std::int32_t>(
      std::min<UINT32>(maker->GetMaximumBitmapSize(), std::numeric_limits<std::int32_t>::max()));
  const std::size_t band_pixels = static_cast<std::size_t>(band.width) * band.height;
  // At least one band is made, even when it alone has more pixels than SHEET_PIXELS. The upper
  // bound keeps the sheet within the largest bitmap: with a limit of 16384 and bands 1000 high,
  // there are at most 16.
  sheet.bands = static_cast<std::int32_t>(std::clamp<std::size_t>(
      NameSheet::SHEET_PIXELS / std::max<std::size_t>(1, band_pixels), 1,
      static_cast<std::size_t>(std::max(1, tallest / std::max(1, band.height)))));
  sheet.band_height = band.height;
  sheet.size = {band.width, band.height * sheet.bands};
  const D2D1_SIZE_U pixels{static_cast<UINT32>(sheet.size.width),
                           static_cast<UINT32>(sheet.size.height)};
  const D2D1_PIXEL_FORMAT format{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  HRESULT hr = maker->CreateCompatibleRenderTarget(
      nullptr, &pixels, &format, D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, &sheet.target);
  if (SUCCEEDED(hr) && !sheet.target) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = sheet.target->GetBitmap(&sheet.bitmap);
  if (SUCCEEDED(hr) && !sheet.bitmap) hr = E_POINTER;
  if (FAILED(hr)) return std::unexpected(hr);
  // The sheet gets its id and is counted in the budget only after everything that can fail has
  // succeeded, so a failure leaves the cache as it was.
  sheet.id = cache.next_sheet++;
  cache.bytes += sheet.bytes();
  // The sheet is handed over open and fully transparent, so spot_for need not call open for it.
  sheet.target->BeginDraw();
  sheet.target->Clear(D2D1_COLOR_F{0, 0, 0, 0});
  sheet.drawing = true;
  cache.sheets.push_back(std::move(sheet));
  return &cache.sheets.back();
}

// A null sheet means that no place was found. The pointer leads into the cache's list of sheets
// and must not be held while sheets are added or dropped.
struct SheetSpot {
  NameSheet* sheet = nullptr;
  layout::Rect place;  // on the sheet
};

// A band of a sheet whose place for the region holds no layer, or, when
// `taking`, holds only layers of names this paint has not composed: then the
// sheet composed from longest ago.
SheetSpot spot_free_at(NameCache& cache, const layout::Rect& region, bool taking,
                       std::uint64_t paint) {
  SheetSpot best;
  // From the newest sheet to the oldest; when not taking, the first free band found is used.
  for (auto it = cache.sheets.rbegin(); it != cache.sheets.rend(); ++it) {
    for (std::int32_t band = 0; band < it->bands; ++band) {
      const layout::Rect place = on_sheet(*it, region, band);
      if (!fits(*it, place)) continue;
      const bool free = std::all_of(it->places.begin(), it->places.end(), [&](const SheetPlace& p) {
        if (!overlaps(p.rect, place)) return true;
        // Names already composed by the running paint have used equal to paint, and their layers
        // may still be needed for the frame, so their places are not given up. The lookup relies
        // on forget_name removing a name's places along with the name.
        return taking && cache.names.at(*p.name).used < paint;
      });
      if (!free) continue;
      if (!taking) return {&*it, place};
      // In paint 9, of two sheets last used in 7 and 4, the second is chosen. With equal values
      // the first one found stays.
      if (!best.sheet || it->used < best.sheet->used) best = {&*it, place};
    }
  }
  return best;
}

// A place on a sheet for a layer over the region, the sheet open for
// drawing: a free one, else one on a new sheet while the budget allows, else
// one holding only names not composed by this paint, which go.
std::expected<SheetSpot, HRESULT> spot_for(Renderer& renderer, ID2D1RenderTarget* maker,
                                           const layout::Rect& region, layout::Size canvas) {
  NameCache& cache = renderer.names;
  SheetSpot spot = spot_free_at(cache, region, false, renderer.paints);
  // An estimate of what one more sheet would take, at four bytes for a pixel; a canvas larger than
  // SHEET_PIXELS counts with its own size, because a sheet has at least one band.
  const std::size_t new_bytes =
      std::size_t{4} * std::max(NameSheet::SHEET_PIXELS, static_cast<std::size_t>(canvas.width) *
                                                             static_cast<std::size_t>(canvas.height));
  if (!spot.sheet && cache.bytes + new_bytes > NameCache::BUDGET_BYTES) {
    spot = spot_free_at(cache, region, true, renderer.paints);
    if (spot.sheet) {
      std::vector<SheetPlace>& places = spot.sheet->places;
      for (auto it = places.begin(); it != places.end();) {
        if (!overlaps(it->rect, spot.place)) {
          ++it;
          continue;
        }
        // Looked up again by key because forget_name needs the map entry. It also notes the place
        // as stale, and open, further down, clears it before the new layer is drawn there.
        forget_name(cache, cache.names.find(*it->name));
        it = places.begin();  // forgetting a name erases its places
      }
    }
  }
  // Also reached when the budget is spent but no place could be given up; the cache then grows
  // beyond the budget until trim_names can bring it down.
  if (!spot.sheet) {
    const auto made = new_sheet(cache, maker, region, canvas);
    if (!made) return std::unexpected(made.error());
    return SheetSpot{*made, on_sheet(**made, region, 0)};
  }
  open(*spot.sheet);
  return spot;
}

// Each outline layer drawn on a sheet where its first copy lies on the
// frame, moved down by whole bands.
HRESULT place_layers(Renderer& renderer, ID2D1RenderTarget* maker, NameEntry entry,
                     layout::Size canvas) {
  NameLayers& name = entry->second;
  const NamePlan& plan = name.plan;
  // At least 1 x 1, so that an empty plan still gives a region with an area.
  const layout::Size size{std::max(1, plan.size.width), std::max(1, plan.size.height)};
  for (std::size_t layer = 0; layer < outline_layers(plan); ++layer) {
    // A plan must have at least one copy for every outline layer, since the result is used without
    // a check. The layer is drawn at the first copy's position.
    const auto first = std::find_if(plan.copies.begin(), plan.copies.begin() + plan.count,
                                    [&](const NamePlan::Copy& c) { return c.layer == layer; });
    const layout::Rect region{first->at.x, first->at.y, first->at.x + size.width,
                              first->at.y + size.height};
    const auto spot = spot_for(renderer, maker, region, canvas);
    if (!spot) return spot.error();
    NameSheet& on = *spot->sheet;
    const layout::Point at{spot->place.left, spot->place.top};
    if (const HRESULT hr = draw_name_layer(on.target.Get(), name, entry->first, layer, at);
        FAILED(hr))
      return hr;
    // The name holds a reference to the sheet's bitmap and the point where its layer starts, so
    // composing needs no search for the sheet; the id is kept for finding the name when the sheet
    // goes.
    name.layers[layer] = on.bitmap;
    name.in_bitmap[layer] = at;
    name.sheets[layer] = on.id;
    // The key's address stays the same as long as the entry is in the map. Recording the place
    // right after drawing also keeps the name's next layer from being put over this one.
    on.places.push_back({spot->place, &entry->first});
  }
  return S_OK;
}

}  // namespace

// Gives the layers of a name, making them at first use. Sheets may be left open for drawing, so
// finish_names has to run before the layers are used from their bitmaps. The pointer is valid
// until the name is forgotten.
std::expected<const NameLayers*, HRESULT> kept_name(Renderer& renderer, ID2D1RenderTarget* maker,
                                                    const NameKey& key, layout::Size canvas) {
  NameCache& cache = renderer.names;
  auto found = cache.names.find(key);
  if (found == cache.names.end()) {
    auto laid = lay_out_name_layers(renderer.dwrite_factory.Get(), key);
    if (!laid) return std::unexpected(laid.error());
    // Stamped before place_layers: spot_for may give up names of earlier paints, and without the
    // stamp this name could lose its first layer while its second looks for a place.
    laid->used = renderer.paints;
    // Counted before the layers are placed, so that forget_name subtracts the same amount when
    // placing fails.
    cache.bytes += laid->bytes;
    found = cache.names.emplace(key, std::move(*laid)).first;
    // A name without an outline is all fill and needs no sheet.
    if (const HRESULT hr = place_layers(renderer, maker, found, canvas); FAILED(hr)) {
      forget_name(cache, found);
      return std::unexpected(hr);
    }
  }
  found->second.used = renderer.paints;
  // A sheet is as recent as the latest name composed from it; this keeps spot_for and trim_names
  // from taking a sheet that is still in use.
  for (NameSheet& sheet : cache.sheets)
    if (found->second.on_sheet(sheet.id)) sheet.used = renderer.paints;
  return &found->second;
}

// Ends the drawing on all open sheets, even after one has failed, and gives the first error.
// Direct2D reports failed drawing only at EndDraw, so a sheet that fails here may lack some of its
// layers and goes with all its names.
HRESULT finish_names(Renderer& renderer) {
  NameCache& cache = renderer.names;
  HRESULT first_error = S_OK;
  std::vector<std::uint64_t> failed;
  for (NameSheet& sheet : cache.sheets) {
    if (!sheet.drawing) continue;
    sheet.drawing = false;
    const HRESULT hr = sheet.target->EndDraw(nullptr, nullptr);
    if (FAILED(hr)) {
      failed.push_back(sheet.id);
      if (SUCCEEDED(first_error)) first_error = hr;
    }
  }
  // Done after the loop, since drop_sheet erases from the list the loop walks over.
  for (const std::uint64_t id : failed) drop_sheet(cache, id);
  return first_error;
}

// Removes what was used longest ago, but nothing used by the running paint, so the cache can still
// be over the budget afterwards.
void trim_names(Renderer& renderer) {
  NameCache& cache = renderer.names;
  if (cache.bytes <= NameCache::BUDGET_BYTES) return;
  // A sheet goes with all its names; a name without a sheet goes alone.
  // Erasing names leaves the iterators to the others valid.
  struct Older {
    std::uint64_t used = 0;
    std::uint64_t sheet = 0;  // 0: the name alone
    decltype(cache.names)::iterator name;
  };
  std::vector<Older> older;
  for (const NameSheet& sheet : cache.sheets)
    if (sheet.used < renderer.paints) older.push_back({sheet.used, sheet.id, cache.names.end()});
  for (auto it = cache.names.begin(); it != cache.names.end(); ++it)
    if (!it->second.on_any_sheet() && it->second.used < renderer.paints)
      older.push_back({it->second.used, 0, it});
  // At equal age a lone name, with sheet 0, goes before a sheet. Dropping a sheet erases only
  // names that lie on it, so the stored iterators to lone names stay valid.
  std::sort(older.begin(), older.end(), [](const Older& a, const Older& b) {
    return a.used != b.used ? a.used < b.used : a.sheet < b.sheet;
  });
  // Down to three quarters, so that the next names do not trim again at once.
  for (const Older& o : older) {
    // With a budget of 100, trimming would start above 100 and stop at 75 or below.
    if (cache.bytes <= NameCache::BUDGET_BYTES / 4 * 3) break;
    if (o.sheet != 0) {
      drop_sheet(cache, o.sheet);
    } else {
      // A lone name has no places on any sheet, so the search through the sheets in forget_name is
      // not needed.
      cache.bytes -= o.name->second.bytes;
      cache.names.erase(o.name);
    }
  }
}

// Copies the finished frame to the window. A frame must be set and its own drawing ended before.
HRESULT present_frame(Renderer& renderer, ID2D1RenderTarget* target) {
  win::ComPtr<ID2D1Bitmap> bitmap;
  if (const HRESULT hr = renderer.frame_calls.frame_bitmap(renderer.frame.Get(), &bitmap);
      FAILED(hr))
    return frame_failed(renderer, hr);
  if (!bitmap) return frame_failed(renderer, E_POINTER);
  const D2D1_SIZE_U size = bitmap->GetPixelSize();
  const D2D1_RECT_F all{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
  target->BeginDraw();
  // Source and destination are the same rectangle, so each pixel goes over unchanged; nearest
  // neighbour rules out any smoothing.
  target->DrawBitmap(bitmap.Get(), &all, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                     &all);
  return end_frame(renderer, target->EndDraw(nullptr, nullptr));
}

// For errors outside the window's EndDraw: the target goes whatever the error. A lost device is
// not passed on as an error, because the next ensure_target can make a new target. S_OK therefore
// does not mean that the frame was shown.
HRESULT frame_failed(Renderer& renderer, HRESULT error) {
  discard_target(renderer);
  return error == RECREATE_TARGET ? S_OK : error;
}

// Unlike frame_failed, this keeps the target for errors other than a lost device and leaves them
// to the caller.
HRESULT end_frame(Renderer& renderer, HRESULT end_draw) {
  if (end_draw == RECREATE_TARGET) {
    discard_target(renderer);
    return S_OK;
  }
  return end_draw;
}

HRESULT make_format(IDWriteFactory* dwrite, const std::string& face, bool bold, bool italic,
                    float px, win::ComPtr<IDWriteTextFormat>& format) {
  const std::wstring wide = win::to_utf16(face);
  const HRESULT hr = dwrite->CreateTextFormat(
      wide.c_str(), nullptr, bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
      italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, px,
      TEXT_LOCALE, &format);
  return SUCCEEDED(hr) && !format ? E_POINTER : hr;
}

std::expected<win::ComPtr<IDWriteTextFormat>, HRESULT> text_format(IDWriteFactory* dwrite,
                                                                   const model::FontSpec& font,
                                                                   std::uint32_t dpi,
                                                                   bool centred) {
  win::ComPtr<IDWriteTextFormat> format;
  // Points to pixels: 9 pt gives 96 * 9 / 72 = 12 at 96 DPI and 18 at 144 DPI. The target's fixed
  // 96 DPI adds no scaling of its own.
  HRESULT hr = make_format(dwrite, font.face, font.bold, font.italic,
                           static_cast<float>(dpi) * font.size_pt / 72.0f, format);
  if (FAILED(hr)) return std::unexpected(hr);
  hr = format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  // Paragraph alignment is the vertical one: the text is centred in the height of its box,
  // whatever the centred argument says about the horizontal.
  if (SUCCEEDED(hr)) hr = format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
  if (SUCCEEDED(hr))
    hr = format->SetTextAlignment(centred ? DWRITE_TEXT_ALIGNMENT_CENTER
                                          : DWRITE_TEXT_ALIGNMENT_LEADING);
  if (FAILED(hr)) return std::unexpected(hr);
  return format;
}

// All five formats are made before any is stored, so a failure leaves the old formats and their
// key together, and the next call tries again.
HRESULT ensure_formats(Renderer& renderer, const layout::Layout& layout,
                       const model::FontSet& fonts) {
  const std::uint32_t dpi = layout.dpi;
  if (formats_fit(renderer, dpi, fonts)) return S_OK;
  IDWriteFactory* dwrite = renderer.dwrite_factory.Get();
  const model::FontSet drawn = drawn_fonts(fonts);
  auto title = title_format(dwrite, drawn.title, dpi);
  if (!title) return title.error();
  auto name = text_format(dwrite, drawn.name, dpi, false);
  if (!name) return name.error();
  auto tab = text_format(dwrite, drawn.tab, dpi, true);
  if (!tab) return tab.error();
  auto tab_active = text_format(dwrite, drawn.tab_active, dpi, true);
  if (!tab_active) return tab_active.error();
  // Sized so that the pin glyph is 0.6 of the button, whatever the DPI.
  const float glyph_pt =
      static_cast<float>(layout.button) * 0.6f * 72.0f / static_cast<float>(std::max(1u, dpi));
  // A button of 40 pixels at 96 DPI gives 40 * 0.6 * 72 / 96 = 18 pt, which text_format turns back
  // into 24 pixels.
  auto glyph = text_format(dwrite, model::FontSpec{GLYPH_FACE, glyph_pt, false, false}, dpi, true);
  if (!glyph) return glyph.error();
  // Filled by position, so the order here must follow the order of the members.
  renderer.formats = {std::move(*name), std::move(*tab), std::move(*tab_active), std::move(*title),
                      std::move(*glyph)};
  renderer.font_key = FontKey{dpi, fonts};
  return S_OK;
}

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; higher bits are ignored. 0xFF8000
// gives 1.0, about 0.502 and 0.
D2D1_COLOR_F color_f(model::Color color, float alpha) {
  return {static_cast<float>((color >> 16) & 0xFF) / 255.0f,
          static_cast<float>((color >> 8) & 0xFF) / 255.0f,
          static_cast<float>(color & 0xFF) / 255.0f, alpha};
}

D2D1_RECT_F rect_f(const layout::Rect& rect) { return rect_f(to_rect_f(rect)); }

D2D1_RECT_F rect_f(const RectF& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

win::ComPtr<ID2D1LinearGradientBrush> gradient_brush(ID2D1RenderTarget* target, D2D1_POINT_2F start,
                                                     D2D1_POINT_2F end,
                                                     std::span<const GradientStop> stops) {
  // Room for three stops; further ones are left out.
  std::array<D2D1_GRADIENT_STOP, 3> d2d_stops{};
  const std::size_t count = std::min(stops.size(), d2d_stops.size());
  for (std::size_t i = 0; i < count; ++i)
    d2d_stops[i] = {stops[i].position, color_f(stops[i].color)};
  win::ComPtr<ID2D1GradientStopCollection> collection;
  if (FAILED(target->CreateGradientStopCollection(d2d_stops.data(), static_cast<UINT32>(count),
                                                  D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP,
                                                  &collection)))
    return nullptr;
  const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line{start, end};
  win::ComPtr<ID2D1LinearGradientBrush> brush;
  if (FAILED(target->CreateLinearGradientBrush(&line, nullptr, collection.Get(), &brush)))
    return nullptr;
  return brush;
}

void fill_rect_rgb(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color) {
  fill(target, rect, color);
}

void fill_int_rect(ID2D1RenderTarget* target, const layout::Rect& rect, model::Color color) {
  fill(target, rect, color);
}

void draw_text(ID2D1RenderTarget* target, std::string_view text, IDWriteTextFormat* format,
               const layout::Rect& rect, model::Color color) {
  const auto brush = solid(target, color);
  if (!brush || !format) return;
  const std::wstring wide = win::to_utf16(laid_out_part(text));
  const D2D1_RECT_F r = rect_f(rect);
  // The clip option alone is not honoured everywhere (Wine draws past the
  // box); the explicit clip keeps the text inside on every Direct2D.
  const AxisClip clip(target, r);
  target->DrawText(wide.data(), static_cast<UINT32>(wide.size()), format, &r, brush.Get(),
                   TEXT_OPTIONS, DWRITE_MEASURING_MODE_NATURAL);
}

void draw_text_shadowed(ID2D1RenderTarget* target, IDWriteFactory* dwrite, std::string_view text,
                        IDWriteTextFormat* format, const layout::Rect& rect, model::Color color,
                        model::Color shadow) {
  if (!format) return;
  const std::wstring wide = win::to_utf16(laid_out_part(text));
  // The subtraction is done in 64 bits, so that extreme coordinates cannot overflow.
  const float width = static_cast<float>(std::int64_t{rect.right} - rect.left);
  const float height = static_cast<float>(std::int64_t{rect.bottom} - rect.top);
  win::ComPtr<IDWriteTextLayout> text_layout;
  if (FAILED(dwrite->CreateTextLayout(wide.data(), static_cast<UINT32>(wide.size()), format, width,
                                      height, &text_layout)))
    return;
  DWRITE_TEXT_METRICS metrics{};
  // Centred text wider than its box would stick out on both sides and lose its beginning to the
  // clip. Aligned to the leading edge it loses only its end. If the metrics cannot be read, the
  // format's alignment stays.
  if (SUCCEEDED(text_layout->GetMetrics(&metrics)) &&
      metrics.widthIncludingTrailingWhitespace > width)
    text_layout->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
  const auto shadow_brush = solid(target, shadow);
  const auto text_brush = solid(target, color);
  const auto left = static_cast<float>(rect.left);
  const auto top = static_cast<float>(rect.top);
  // Each pass is clipped to its own layout box, as the clip option asks.
  if (shadow_brush) {
    // The shadow is the same layout one pixel to the right and down, drawn first so that the text
    // lies over it. Its clip moves along, or the last column and row of the shadow would be cut
    // off.
    const AxisClip clip(target, {left + 1, top + 1, left + 1 + width, top + 1 + height});
    target->DrawTextLayout({left + 1, top + 1}, text_layout.Get(), shadow_brush.Get(),
                           TEXT_OPTIONS);
  }
  if (text_brush) {
    const AxisClip clip(target, {left, top, left + width, top + height});
    target->DrawTextLayout({left, top}, text_layout.Get(), text_brush.Get(), TEXT_OPTIONS);
  }
}

win::ComPtr<ID2D1Bitmap> bitmap_from_image(ID2D1RenderTarget* target, const icons::Image& image) {
  const auto bytes = icons::image_bytes(image.width, image.height);
  // CreateBitmap reads height rows of width * 4 bytes without knowing the buffer's length, so a
  // buffer that is too short must be turned away here: 32 x 32 pixels need 4096 bytes.
  if (!bytes || image.pixels.size() < *bytes) return nullptr;
  const D2D1_BITMAP_PROPERTIES props{
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96.0f, 96.0f};
  win::ComPtr<ID2D1Bitmap> bitmap;
  if (FAILED(target->CreateBitmap({image.width, image.height}, image.pixels.data(), image.width * 4,
                                  &props, &bitmap)))
    return nullptr;
  return bitmap;
}

win::ComPtr<ID2D1Bitmap> icon_bitmap(Renderer& renderer, ID2D1RenderTarget* target,
                                     const icons::IconPixelCache& icon_pixels,
                                     const icons::StockPixelCache& stock_pixels, icons::IconKey key,
                                     std::uint8_t kind) {
  // Tried in order: the bitmap already made for this target, the loaded pixels, the stock icon.
  // The result is null when none can be had.
  if (const auto made = renderer.icon_bitmaps.find(key); made != renderer.icon_bitmaps.end())
    return made->second;
  if (const auto pixels = icon_pixels.images.find(key);
      pixels != icon_pixels.images.end() && pixels->second) {
    if (auto bitmap = bitmap_from_image(target, *pixels->second)) {
      // The key is moved only on this path, which returns at once; the stock lookup below still
      // needs its size when no bitmap could be made.
      renderer.icon_bitmaps.emplace(std::move(key), bitmap);
      return bitmap;
    }
  }
  // Still loading, not to be had, or not drawable: the kind's stock icon.
  const icons::StockKey stock{kind, key.size};
  if (const auto made = renderer.stock_bitmaps.find(stock); made != renderer.stock_bitmaps.end())
    return made->second;
  const auto pixels = stock_pixels.find(stock);
  if (pixels == stock_pixels.end() || !pixels->second) return nullptr;
  auto bitmap = bitmap_from_image(target, *pixels->second);
  // Stored under the stock key and not under the icon's, so that the real icon is found by a later
  // call once its pixels are loaded. A failure is not stored, and the next call tries again.
  if (bitmap) renderer.stock_bitmaps.emplace(stock, bitmap);
  return bitmap;
}

}  // namespace render
