// The renderer drawing into a WIC bitmap instead of the window, and the
// pixels read back at the places where the user would look: the chrome of
// both themes, tiles in every state, icons and their stand-ins, names, bands
// and outlines, page backgrounds, the list view, and a lost device.
#include "app/render/render.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/render/render_resources.h"
#include "app/win/text.h"
#include "core/edit.h"
#include "core/layout.h"
#include "core/render_geometry.h"

namespace {

using layout::Rect;
using model::Color;

// The page colour the tests expect where no background is set, and also while a chosen picture has
// not arrived yet. Colours here are 0xRRGGBB with red in the high byte, as the RED, GREEN and BLUE
// constants further down show.
constexpr Color GREY_PAGE = 0x8E8E8E;
// Direct2D's own result for a device that is gone and a target that has to be made again. The
// tests hand it to end_frame and to the replaced frame calls, to get the lost-device path without
// losing a real device.
constexpr HRESULT RECREATE_TARGET = static_cast<HRESULT>(0x8899000CL);

// --- Pixels --------------------------------------------------------------------

Color channel_mix(Color below, Color above, float alpha) {
  // Each of the three 8-bit channels is mixed on its own, from below at alpha 0 to above at alpha
  // 1. The tests use it to work out expected colours: black under 20 % white gives 51 in each
  // channel, so 0x333333.
  Color out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float b = static_cast<float>((below >> shift) & 0xFF);
    const float a = static_cast<float>((above >> shift) & 0xFF);
    // The cast cuts the fraction off, so adding 0.5 first rounds to the nearest value. With alpha
    // between 0 and 1 the result stays within 0 to 255; outside that range a channel would spill
    // into its neighbour's bits.
    out |= static_cast<Color>(b + (a - b) * alpha + 0.5f) << shift;
  }
  return out;
}

// The distance is the largest difference of the three channels, not their sum, so one tolerance
// means the same for grey and for strong colours. 0x102030 against 0x122530 differs by 2, 5 and 0
// and gives 5. Bits above the low 24 are not looked at.
int channel_distance(Color x, Color y) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((x >> shift) & 0xFF) -
                                     static_cast<int>((y >> shift) & 0xFF)));
  return worst;
}

// Leading zeros are not written, so pure blue reads 0xFF in a message. SetUp also prints a failed
// HRESULT with it.
std::string hex(Color c) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << c;
  return out.str();
}

// Returning an AssertionResult instead of a bool puts both colours in the failure message. The
// default tolerance of 3 leaves room for rounding when colours are mixed or pictures scaled; flat
// edges that are drawn in one colour are checked with 0.
testing::AssertionResult looks_like(Color actual, Color expected, int tolerance = 3) {
  if (channel_distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << hex(actual) << " is not " << hex(expected);
}

// What a paint left in the bitmap: 0xAARRGGBB, premultiplied (opaque where
// the window was drawn).
struct Pixels {
  int width = 0;
  int height = 0;
  // Rows lie one after the other without padding, width values to a row. read() removes the
  // bitmap's own stride, so y * width + x finds a pixel.
  std::vector<std::uint32_t> argb;

  // A coordinate outside the bitmap reads as 0, which is transparent black, so a scan over a
  // rectangle that hangs over the edge never leaves the vector. It also means that such a point
  // compares equal to black.
  std::uint32_t raw(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return argb[static_cast<std::size_t>(y) * width + x];
  }
  // The alpha byte is dropped without dividing by it. As the stored values are premultiplied, the
  // result is the true colour where the pixel is opaque; tests that ask whether anything was drawn
  // at all use alpha() instead.
  Color at(int x, int y) const { return raw(x, y) & 0xFFFFFF; }
  std::uint8_t alpha(int x, int y) const { return static_cast<std::uint8_t>(raw(x, y) >> 24); }
  // The rectangle is half-open like the layout's: right and bottom are not visited, and an empty
  // or inverted rectangle counts 0.
  int count(const Rect& r, const std::function<bool(Color)>& pick) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += pick(at(x, y)) ? 1 : 0;
    return n;
  }
};

// Ink of a text colour: pixels near it, antialiased edges left out.
std::function<bool(Color)> ink_of(Color text, int tolerance = 40) {
  // The colour and tolerance are captured by value, so the returned function may be kept after
  // this call ends. A small tolerance such as 24 picks the solid middle of strokes; the blended
  // pixels at their edges mostly fall outside it.
  return [=](Color c) { return channel_distance(c, text) <= tolerance; };
}

// CoUninitialize has to be paired with each successful CoInitializeEx, and S_FALSE, which says the
// thread was initialised already, counts as success. So the destructor asks for the remembered
// result. Copying is off because a copy would undo the same initialisation twice.
class ComApartment {
 public:
  ComApartment() { ok_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }

 private:
  bool ok_ = false;
};

// A premultiplied image of one colour.
icons::Image solid_image(std::uint32_t width, std::uint32_t height, Color color) {
  icons::Image image{{}, width, height};
  image.pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // The bytes go in as blue, green, red, alpha, which is how the pixels of the WIC bitmap and of
    // the render target are laid out as well. With alpha 255 a premultiplied pixel is the plain
    // colour, so nothing needs multiplying here.
    image.pixels.push_back(static_cast<std::uint8_t>(color));
    image.pixels.push_back(static_cast<std::uint8_t>(color >> 8));
    image.pixels.push_back(static_cast<std::uint8_t>(color >> 16));
    image.pixels.push_back(255);
  }
  return image;
}

// Vertical stripes, each `stripe` pixels wide, in the given colours.
icons::Image striped_image(std::uint32_t stripe, std::uint32_t height,
                           const std::vector<Color>& colors) {
  // The width follows from the list of colours: four colours in stripes of 4 pixels make an image
  // 16 pixels wide. With no colours it is 0 and no pixel is written.
  const auto width = static_cast<std::uint32_t>(stripe * colors.size());
  icons::Image image{{}, width, height};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Integer division picks the stripe: with stripes of 4, the columns 4 to 7 give index 1, the
      // second colour. As width is stripe times the number of colours, the index stays inside the
      // vector.
      const Color c = colors[x / stripe];
      image.pixels.insert(image.pixels.end(),
                          {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c >> 16), 255});
    }
  }
  return image;
}

// The name is empty unless a test gives one, so that the middle of the tile can be probed without
// meeting text. The target carries the cell, as in tile0_1.exe, so two tiles of a scene do not
// point to the same program.
model::Item tile_at(std::uint16_t row, std::uint16_t col, std::string name = {}) {
  model::Item item;
  item.row = row;
  item.col = col;
  item.name = std::move(name);
  item.kind = model::ItemKind::app;
  item.target = "C:\\Apps\\tile" + std::to_string(row) + "_" + std::to_string(col) + ".exe";
  return item;
}

// The window's state as the main window would hand it over, with the
// settings' first-run defaults.
struct Scene {
  model::Settings settings;
  // There is one tab from the start, because the constructor and add() use tabs[0] without looking
  // whether it exists.
  std::vector<model::Tab> tabs = std::vector<model::Tab>(1);
  icons::IconPixelCache icon_pixels;
  icons::StockPixelCache stock_pixels;
  std::uint16_t cols = 4;
  std::uint16_t rows = 3;
  std::uint32_t dpi = 96;

  // The layout is built anew on each call and nothing is kept, so a change to the settings, the
  // grid or the DPI takes effect with the next input(). A PaintInput taken before the change keeps
  // its old layout.
  layout::Layout layout() const { return layout::build(settings, cols, rows, dpi); }

  // The result points at this scene's tabs and pixel caches instead of holding copies. The scene
  // must therefore outlive it and stay where it is, while a later change to an item or an icon is
  // seen by the next paint with the same input. The layout, the background and the list order are
  // copies taken now.
  render::PaintInput input() const {
    render::PaintInput in;
    const model::Settings& s = settings;
    in.tile_display = render::tile_display(s);
    in.layout = layout();
    in.palette = render::palette_for(s.theme);
    in.tabs = &tabs;
    in.top_text = "Vorlapan";
    in.icon_pixels = &icon_pixels;
    in.stock_pixels = &stock_pixels;
    in.fonts = s.fonts;
    // The first tab's own background wins over the one in the settings, which also serves when
    // there is no tab. Tests that show another tab take tab_input(), which puts that tab's values
    // in place of these.
    in.background = tabs.empty() || !tabs[0].background ? s.background : *tabs[0].background;
    in.list_icon_px = icons::list_icon_size(in.layout);
    if (!tabs.empty()) {
      for (const layout::Cell& cell : edit::occupied_cells(tabs[0])) in.list_order.push_back(cell);
      in.list_view = tabs[0].view == model::View::list;
    }
    return in;
  }

  // The tiles of a test stay where they are, so a test may hold on to them.
  Scene() { tabs[0].items.reserve(MAX_TILES); }
  // The returned reference stays valid through later calls because the constructor reserved room
  // for MAX_TILES items, so the vector does not move while it stays below that. A copy of a vector
  // need not carry the reserve along, so references should not be relied on while adding to a
  // copied scene.
  model::Item& add(model::Item item) {
    EXPECT_LT(tabs[0].items.size(), MAX_TILES);
    return tabs[0].items.emplace_back(std::move(item));
  }
  static constexpr std::size_t MAX_TILES = 128;
};

// --- The fixture -------------------------------------------------------------

class Render : public testing::Test {
 protected:
  // The apartment has been entered by now, as com_ is a member and members are made before SetUp
  // runs; without it, creating the WIC factory would fail. An ASSERT that fails here makes the
  // framework skip the test's body.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(&wic_))));
    // Created without a window, the renderer is given its target by new_canvas() instead of making
    // one for a window. The tests that need a real window target make their own renderer further
    // down.
    auto renderer = render::create(nullptr);
    ASSERT_TRUE(renderer) << hex(static_cast<Color>(renderer.error()));
    renderer_ = std::move(*renderer);
  }

  // This runs even when SetUp failed, so the bitmap may not exist. What is saved is the canvas
  // painted last: in a test with many cases that can be a later case than the one that failed.
  void TearDown() override {
    if (HasFailure() && bitmap_) save_artifact();
  }

  render::Renderer& renderer() { return *renderer_; }

  // From now on no text format is made of RefusingFactory::REFUSED_FACE.
  void refuse_a_face();

  // A new bitmap of the window's size takes the place of the window's
  // target, as a new window target would: the old device bitmaps go.
  void new_canvas(const layout::Layout& layout) { new_canvas(layout::window_size(layout)); }
  void new_canvas(layout::Size size) { new_canvas(*renderer_, bitmap_, size); }
  // The ASSERTs end this helper and not the test that called it. The overload with a renderer and
  // a bitmap of its own lets a test draw a second picture beside the fixture's, to compare the
  // two.
  void new_canvas(render::Renderer& renderer, win::ComPtr<IWICBitmap>& bitmap, layout::Size size) {
    // The old target goes first, and with it the bitmaps made for it: Direct2D resources belong to
    // the target that made them and cannot be drawn on another one.
    render::discard_target(renderer);
    bitmap.Reset();
    // A bitmap needs at least one pixel each way, so an empty layout still gets a canvas of 1 by
    // 1.
    ASSERT_TRUE(SUCCEEDED(wic_->CreateBitmap(std::max(1, size.width), std::max(1, size.height),
                                             GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand,
                                             &bitmap)));
    // At 96 DPI one Direct2D unit is one pixel. The layout has already scaled its rectangles for
    // the scene's DPI, so a target with another DPI would scale them a second time and the probes
    // would miss. The pixel format matches the one the bitmap was made with.
    const D2D1_RENDER_TARGET_PROPERTIES props{
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
        96.0f,
        96.0f,
        D2D1_RENDER_TARGET_USAGE_NONE,
        D2D1_FEATURE_LEVEL_DEFAULT};
    win::ComPtr<ID2D1RenderTarget> target;
    ASSERT_TRUE(SUCCEEDED(
        renderer.d2d_factory->CreateWicBitmapRenderTarget(bitmap.Get(), &props, &target)));
    renderer.target = target;
  }

  // Paints on the current canvas (a new one when the size changed) and
  // reads it back.
  Pixels paint(const render::PaintInput& in, HRESULT expected = S_OK,
               const std::vector<Rect>& changed = {}) {
    const layout::Size size = layout::window_size(in.layout);
    // As long as the target and the window size stay, successive paints share one canvas and
    // whatever the renderer keeps, which the tests on caching depend on. A test that calls
    // new_canvas() itself with another size has to set canvas_size_ too, or this line would
    // replace its canvas.
    if (!renderer_->target || size != canvas_size_) {
      new_canvas(in.layout);
      canvas_size_ = size;
    }
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. The bitmap
    // is read back after an unexpected result as well. An empty list of changed rectangles asks
    // for a whole paint.
    EXPECT_EQ(render::paint(*renderer_, in, changed), expected);
    return read();
  }

  Pixels read() const { return read(bitmap_.Get()); }
  // Static and with the bitmap as a parameter, so that a test can also read the bitmap of a second
  // renderer.
  static Pixels read(IWICBitmap* bitmap) {
    Pixels out;
    UINT w = 0, h = 0;
    bitmap->GetSize(&w, &h);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.argb.resize(std::size_t{w} * h);
    const WICRect all{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    win::ComPtr<IWICBitmapLock> lock;
    // When the lock fails the result keeps the right size with every pixel 0, so the checks that
    // follow fail on colours instead of reading beyond the vector.
    if (FAILED(bitmap->Lock(&all, WICBitmapLockRead, &lock))) return out;
    UINT stride = 0, bytes = 0;
    BYTE* data = nullptr;
    lock->GetStride(&stride);
    lock->GetDataPointer(&bytes, &data);
    // Rows are copied one at a time because the bitmap's stride may be longer than width times 4
    // bytes; one copy of the whole block would then shift each row further. The data pointer is
    // good only while the lock is held, which is until this function returns.
    for (UINT y = 0; y < h; ++y)
      std::memcpy(&out.argb[std::size_t{y} * w], data + std::size_t{y} * stride, w * 4);
    return out;
  }

  // A step that fails here simply ends the saving: the test has failed already, and the picture is
  // an aid for whoever looks into it. The file is named after the test, so the next failing run
  // writes over it.
  void save_artifact() const {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::wstring path =
        win::to_utf16(std::string(VORLAPAN_TEST_ARTIFACTS) + "/render-" + name + ".png");
    // The result is not looked at, since the folder usually exists already. If it could not be
    // made, opening the stream below fails and nothing is saved.
    CreateDirectoryW(win::to_utf16(VORLAPAN_TEST_ARTIFACTS).c_str(), nullptr);
    win::ComPtr<IWICStream> stream;
    win::ComPtr<IWICBitmapEncoder> encoder;
    win::ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(wic_->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(wic_->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)))
      return;
    // The order matters to WIC: the pixels go into the frame, then the frame is committed, then
    // the encoder. Without both commits the PNG would not be complete.
    frame->WriteSource(bitmap_.Get(), nullptr);
    frame->Commit();
    encoder->Commit();
  }

  // This must stay the first member. Members are destroyed in reverse order, so the COM pointers
  // below are released while the apartment is still open; the other way round they would be
  // released after CoUninitialize.
  ComApartment com_;
  win::ComPtr<IWICImagingFactory> wic_;
  render::RendererPtr renderer_;
  win::ComPtr<IWICBitmap> bitmap_;
  layout::Size canvas_size_;
};

// DirectWrite's factory, except that it makes no format of one face: every
// size a file can hold is drawn, so only a failing system call still fails.
class RefusingFactory : public IDWriteFactory {
 public:
  // A name the tests write into a font setting. The refusal depends on this text alone, so the
  // outcome is the same on each machine, whichever fonts are installed there.
  static constexpr wchar_t REFUSED_FACE[] = L"(refused)";
  explicit RefusingFactory(win::ComPtr<IDWriteFactory> real) : real_(std::move(real)) {}
  virtual ~RefusingFactory() = default;

  // Later interfaces such as IDWriteFactory1 are refused although the real factory may have them.
  // Handing them through would give the caller the real object, whose CreateTextFormat makes a
  // format of any face.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IDWriteFactory)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDWriteFactory*>(this);
    // The pointer handed out is a reference of its own, which the caller releases.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied before the object may delete itself, because references_ is gone after
    // that. The counter is a plain integer, so references must not be taken or released on two
    // threads at once.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE CreateTextFormat(const WCHAR* face, IDWriteFontCollection* collection,
                                             DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                                             DWRITE_FONT_STRETCH stretch, FLOAT size,
                                             const WCHAR* locale,
                                             IDWriteTextFormat** format) override {
    // The view compares the characters and not the pointers, with case mattering. The failure
    // comes back before the real factory is asked, and format is left untouched.
    if (std::wstring_view(face) == REFUSED_FACE) return E_INVALIDARG;
    return real_->CreateTextFormat(face, collection, weight, style, stretch, size, locale, format);
  }

  // Everything else as the real factory does it.
  HRESULT STDMETHODCALLTYPE GetSystemFontCollection(IDWriteFontCollection** c, BOOL u) override {
    return real_->GetSystemFontCollection(c, u);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomFontCollection(IDWriteFontCollectionLoader* l,
                                                       const void* k, UINT32 n,
                                                       IDWriteFontCollection** c) override {
    return real_->CreateCustomFontCollection(l, k, n, c);
  }
  HRESULT STDMETHODCALLTYPE RegisterFontCollectionLoader(IDWriteFontCollectionLoader* l) override {
    return real_->RegisterFontCollectionLoader(l);
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* l) override {
    return real_->UnregisterFontCollectionLoader(l);
  }
  HRESULT STDMETHODCALLTYPE CreateFontFileReference(const WCHAR* p, const FILETIME* t,
                                                    IDWriteFontFile** f) override {
    return real_->CreateFontFileReference(p, t, f);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomFontFileReference(const void* k, UINT32 n,
                                                          IDWriteFontFileLoader* l,
                                                          IDWriteFontFile** f) override {
    return real_->CreateCustomFontFileReference(k, n, l, f);
  }
  HRESULT STDMETHODCALLTYPE CreateFontFace(DWRITE_FONT_FACE_TYPE t, UINT32 n,
                                           IDWriteFontFile* const* f, UINT32 i,
                                           DWRITE_FONT_SIMULATIONS s,
                                           IDWriteFontFace** out) override {
    return real_->CreateFontFace(t, n, f, i, s, out);
  }
  HRESULT STDMETHODCALLTYPE CreateRenderingParams(IDWriteRenderingParams** p) override {
    return real_->CreateRenderingParams(p);
  }
  HRESULT STDMETHODCALLTYPE CreateMonitorRenderingParams(HMONITOR m,
                                                         IDWriteRenderingParams** p) override {
    return real_->CreateMonitorRenderingParams(m, p);
  }
  HRESULT STDMETHODCALLTYPE CreateCustomRenderingParams(FLOAT g, FLOAT e, FLOAT c,
                                                        DWRITE_PIXEL_GEOMETRY pg,
                                                        DWRITE_RENDERING_MODE m,
                                                        IDWriteRenderingParams** p) override {
    return real_->CreateCustomRenderingParams(g, e, c, pg, m, p);
  }
  HRESULT STDMETHODCALLTYPE RegisterFontFileLoader(IDWriteFontFileLoader* l) override {
    return real_->RegisterFontFileLoader(l);
  }
  HRESULT STDMETHODCALLTYPE UnregisterFontFileLoader(IDWriteFontFileLoader* l) override {
    return real_->UnregisterFontFileLoader(l);
  }
  HRESULT STDMETHODCALLTYPE CreateTypography(IDWriteTypography** t) override {
    return real_->CreateTypography(t);
  }
  HRESULT STDMETHODCALLTYPE GetGdiInterop(IDWriteGdiInterop** g) override {
    return real_->GetGdiInterop(g);
  }
  HRESULT STDMETHODCALLTYPE CreateTextLayout(const WCHAR* t, UINT32 n, IDWriteTextFormat* f,
                                             FLOAT w, FLOAT h, IDWriteTextLayout** l) override {
    return real_->CreateTextLayout(t, n, f, w, h, l);
  }
  HRESULT STDMETHODCALLTYPE CreateGdiCompatibleTextLayout(const WCHAR* t, UINT32 n,
                                                          IDWriteTextFormat* f, FLOAT w, FLOAT h,
                                                          FLOAT d, const DWRITE_MATRIX* m, BOOL g,
                                                          IDWriteTextLayout** l) override {
    return real_->CreateGdiCompatibleTextLayout(t, n, f, w, h, d, m, g, l);
  }
  HRESULT STDMETHODCALLTYPE CreateEllipsisTrimmingSign(IDWriteTextFormat* f,
                                                       IDWriteInlineObject** s) override {
    return real_->CreateEllipsisTrimmingSign(f, s);
  }
  HRESULT STDMETHODCALLTYPE CreateTextAnalyzer(IDWriteTextAnalyzer** a) override {
    return real_->CreateTextAnalyzer(a);
  }
  HRESULT STDMETHODCALLTYPE CreateNumberSubstitution(DWRITE_NUMBER_SUBSTITUTION_METHOD m,
                                                     const WCHAR* l, BOOL o,
                                                     IDWriteNumberSubstitution** s) override {
    return real_->CreateNumberSubstitution(m, l, o, s);
  }
  HRESULT STDMETHODCALLTYPE CreateGlyphRunAnalysis(const DWRITE_GLYPH_RUN* r, FLOAT d,
                                                   const DWRITE_MATRIX* t, DWRITE_RENDERING_MODE m,
                                                   DWRITE_MEASURING_MODE mm, FLOAT x, FLOAT y,
                                                   IDWriteGlyphRunAnalysis** a) override {
    return real_->CreateGlyphRunAnalysis(r, d, t, m, mm, x, y, a);
  }

 private:
  win::ComPtr<IDWriteFactory> real_;
  // The count starts at 1 for whoever calls new, so the first owner has to take the object over
  // without another AddRef.
  ULONG references_ = 1;
};

// Attach takes over the reference that new already counted; plain assignment would add a second
// one and the object would never go. The real factory stays alive inside the new one. Formats made
// earlier are not affected, so a refusal shows only when a format is made after this.
void Render::refuse_a_face() {
  win::ComPtr<IDWriteFactory> refusing;
  refusing.Attach(new RefusingFactory(renderer_->dwrite_factory));
  renderer_->dwrite_factory = refusing;
}

// --- The window chrome ---------------------------------------------------------

using Gradient = std::vector<render::GradientStop>;

// The colour of a vertical gradient over r at the centre of pixel row y.
Color vertical_at(const Gradient& stops, const Rect& r, int y) {
  // A gradient's colour is taken at the centre of a pixel, hence the half. In a rectangle 20 rows
  // high the first row lies at 0.025 and the last at 0.975, so neither shows the pure end colour.
  const float t = (static_cast<float>(y - r.top) + 0.5f) / static_cast<float>(r.bottom - r.top);
  // The search starts at the second stop so that there is always one before it; it needs at least
  // two stops at rising positions. With stops at 0, 0.5 and 1, a position of 0.7 ends at the third
  // stop.
  std::size_t i = 1;
  while (i + 1 < stops.size() && stops[i].position < t) ++i;
  const render::GradientStop& a = stops[i - 1];
  const render::GradientStop& b = stops[i];
  // The position is turned into a share of the segment between the two stops. For 0.7 between 0.5
  // and 1 that is 0.2 / 0.5, so 0.4 of the way from a to b. Two stops at the same position would
  // divide by zero.
  const float f = std::clamp((t - a.position) / (b.position - a.position), 0.0f, 1.0f);
  return channel_mix(a.color, b.color, f);
}

struct ThemeCase {
  model::Theme theme;
  std::uint32_t dpi;
  bool pinned;
};
// Four cases stand for the eight combinations: each theme comes at both scales and with the pin
// both ways, and each scale comes with the pin both ways.
constexpr ThemeCase THEMES[] = {
    {model::Theme::light, 96, false},
    {model::Theme::night, 96, true},
    {model::Theme::light, 144, true},
    {model::Theme::night, 144, false},
};

const char* theme_name(model::Theme theme) {
  return theme == model::Theme::night ? "night" : "light";
}

TEST_F(Render, FrameTabsAndPinButtonInTheThemesColours) {
  for (const ThemeCase& c : THEMES) {
    SCOPED_TRACE(std::string(theme_name(c.theme)) + " at " + std::to_string(c.dpi));
    Scene scene;
    scene.settings.theme = c.theme;
    scene.dpi = c.dpi;
    scene.tabs.resize(3);
    render::PaintInput in = scene.input();
    // The title would lie across the middle of the top bar, where the gradient is probed below, so
    // it is left out. The tabs have no names for the same reason.
    in.top_text.clear();
    in.current_tab = 0;
    // With the first tab current, the second plain and the third hovered, one paint shows the
    // three looks a tab can have.
    in.hovered_tab = 2;
    in.pinned = c.pinned;
    const Pixels px = paint(in);
    const render::Palette& p = in.palette;
    const layout::Layout& l = in.layout;
    const layout::Size size = layout::window_size(l);

    EXPECT_TRUE(looks_like(px.at(0, 0), p.edge_dark, 0));
    EXPECT_TRUE(looks_like(px.at(size.width - 1, size.height - 1), p.edge_dark, 0));
    // The frame's gradient runs from frame_top to frame_bottom down the top bar.
    const Gradient frame{{0, p.frame_top}, {1, p.frame_bottom}};
    const Rect top_bar{0, 0, size.width, l.topbar};
    // The first and last rows of the bar are left out, as the window's own edge line runs there.
    for (const int y : {1, l.topbar / 2, l.topbar - 2})
      EXPECT_TRUE(looks_like(px.at(size.width / 2, y), vertical_at(frame, top_bar, y), 4)) << y;

    // The body lies sunken: dark above and left, light below and right.
    const Rect body = layout::body_rect(l);
    const int mid_y = (body.top + body.bottom) / 2;
    const int mid_x = (body.left + body.right) / 2;
    // Right and bottom are the first pixels outside a rectangle. So the sunken edge lies at left -
    // 1 and top - 1 on one side and at right and bottom themselves on the other, all just outside
    // the body.
    EXPECT_TRUE(looks_like(px.at(body.left - 1, mid_y), p.edge_dark, 0));
    EXPECT_TRUE(looks_like(px.at(mid_x, body.top - 1), p.edge_dark, 0));
    EXPECT_TRUE(looks_like(px.at(body.right, mid_y), p.edge_light, 0));
    EXPECT_TRUE(looks_like(px.at(mid_x, body.bottom), p.edge_light, 0));

    // Listed by tab number, to match the state set above: current, plain, hovered. The hovered
    // look has three stops, with its middle colour at half height.
    const std::vector<Gradient> looks = {
        {{0, p.current_top}, {1, p.current_bottom}},
        {{0, p.tab_top}, {1, p.tab_bottom}},
        {{0, p.accent}, {0.5f, p.accent_mid}, {1, p.accent}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("tab " + std::to_string(i));
      const Rect r = layout::tab_rect(l, i, 3);
      const int x = r.left + 4;
      // The rows stay one pixel away from the top and bottom of the tab, and x four pixels from
      // its left, because the raised edges are drawn on the outermost pixels.
      for (const int y : {r.top + 1, (r.top + r.bottom) / 2, r.bottom - 2})
        EXPECT_TRUE(looks_like(px.at(x, y), vertical_at(looks[i], r, y), 4)) << "y " << y;
      // Raised: light top and left, dark bottom and right.
      EXPECT_TRUE(looks_like(px.at(x, r.top), p.edge_light, 0));
      EXPECT_TRUE(looks_like(px.at(r.left, (r.top + r.bottom) / 2), p.edge_light, 0));
      EXPECT_TRUE(looks_like(px.at(x, r.bottom - 1), p.edge_dark, 0));
      EXPECT_TRUE(looks_like(px.at(r.right - 1, (r.top + r.bottom) / 2), p.edge_dark, 0));
    }

    const Rect button = layout::button_rect(l);
    // Two pixels in from the corner is past the button's edge and still away from the glyph in its
    // middle, so the plain face is read.
    EXPECT_TRUE(looks_like(px.at(button.left + 2, button.top + 2),
                           c.pinned ? render::PIN_FACE_PINNED : render::PIN_FACE, 2));
    const Rect page = layout::grid_area_rect(l);
    EXPECT_TRUE(looks_like(px.at(page.left + 2, page.top + 2), GREY_PAGE, 1));
  }
}

// The current look takes precedence over the hovered one. The pixels are compared raw and exactly,
// alpha included, and the first one that differs ends the test.
TEST_F(Render, HoveringTheCurrentTabChangesNothing) {
  Scene scene;
  scene.tabs.resize(2);
  render::PaintInput in = scene.input();
  in.current_tab = 1;
  const Pixels plain = paint(in);
  in.hovered_tab = 1;
  const Pixels hovered = paint(in);
  const Rect r = layout::tab_rect(in.layout, 1, 2);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ASSERT_EQ(plain.raw(x, y), hovered.raw(x, y));
}

// Texts in each theme's colours, Japanese included.
TEST_F(Render, TitleAndTabNamesInTheirColours) {
  for (const ThemeCase& c : THEMES) {
    SCOPED_TRACE(std::string(theme_name(c.theme)) + " at " + std::to_string(c.dpi));
    Scene scene;
    scene.settings.theme = c.theme;
    scene.dpi = c.dpi;
    scene.tabs.resize(4);
    scene.tabs[0].name = "日本語のタブ";
    scene.tabs[1].name = "アプリ";
    scene.tabs[2].name = "ホバー";
    render::PaintInput in = scene.input();
    in.top_text = "Vorlapan 設定";
    in.current_tab = 0;
    in.hovered_tab = 2;
    const Pixels px = paint(in);
    const render::Palette& p = in.palette;
    const layout::Layout& l = in.layout;
    // The area the title may use: from the frame's border to one border width before the pin
    // button. The ellipsis test below takes the same right end.
    const Rect title{l.border, 0, layout::button_rect(l).left - l.border, l.topbar};
    // More than 20 pixels within 24 of the text colour means that real strokes were drawn. No
    // exact count is asked for, because glyph shapes depend on the fonts installed.
    EXPECT_GT(px.count(title, ink_of(p.title_text, 24)), 20);
    EXPECT_GT(px.count(layout::tab_rect(l, 0, 4), ink_of(p.current_text, 24)), 20);
    EXPECT_GT(px.count(layout::tab_rect(l, 1, 4), ink_of(p.tab_text, 24)), 20);
    EXPECT_GT(px.count(layout::tab_rect(l, 2, 4), ink_of(p.accent_text, 24)), 20);
    // The unnamed tab has nothing in a text colour.
    const Rect unnamed = layout::tab_rect(l, 3, 4);
    // Two pixels are left out on each side, so that the raised edges, whose colours may come near
    // that of the text, are not counted as ink.
    EXPECT_EQ(px.count({unnamed.left + 2, unnamed.top + 2, unnamed.right - 2, unnamed.bottom - 2},
                       ink_of(p.tab_text, 24)),
              0);
  }
}

// The tallest unbroken column of ink in the rectangle: the stroke of an I
// against the dots of an ellipsis or an underscore.
int tallest_ink(const Pixels& px, const Rect& r, Color text) {
  // An antialiased stroke seldom reaches the full text colour, so the tolerance is wider here than
  // where pixels are only counted.
  const auto ink = ink_of(text, 60);
  int tallest = 0;
  for (int x = r.left; x < r.right; ++x) {
    int run = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      // A pixel that is not ink starts the count again, so separate marks above one another do not
      // add up: dots of 2 pixels with a gap between them give 2, while a stroke of 9 gives 9.
      run = ink(px.at(x, y)) ? run + 1 : 0;
      tallest = std::max(tallest, run);
    }
  }
  return tallest;
}

TEST_F(Render, TitleTooWideEndsInAnEllipsis) {
  Scene scene;
  render::PaintInput in = scene.input();
  in.top_text = std::string(200, 'I');
  const Pixels px = paint(in);
  const layout::Layout& l = in.layout;
  const int right = layout::button_rect(l).left - l.border;
  const Color text = in.palette.title_text;
  // Strokes of the I's at the start, only the dots at the end.
  EXPECT_GE(tallest_ink(px, {l.border, 0, l.border + 30, l.topbar}, text), 6);
  EXPECT_LE(tallest_ink(px, {right - 12, 0, right, l.topbar}, text), 3);
}

TEST_F(Render, TabNameTooWideStartsAtTheTabsLeftEdge) {
  Scene scene;
  // Night: the tab text stands out from the frame beside the last tab.
  scene.settings.theme = model::Theme::night;
  scene.tabs.resize(3);
  // An I and then only underscores, which have no tall strokes.
  scene.tabs[2].name = "I" + std::string(80, '_');
  render::PaintInput in = scene.input();
  const Pixels px = paint(in);
  const Rect r = layout::tab_rect(in.layout, 2, 3);
  const Color text = in.palette.tab_text;
  EXPECT_GE(tallest_ink(px, {r.left + 1, r.top + 1, r.left + 6, r.bottom - 1}, text), 6);
  // Clipped at the right edge: nothing on the frame beside it.
  EXPECT_EQ(px.count({r.right, r.top, r.right + 6, r.bottom}, ink_of(text, 40)), 0);
}

TEST_F(Render, TabInsertMarkerAndTabDropFrame) {
  Scene scene;
  scene.tabs.resize(3);
  render::PaintInput in = scene.input();
  const layout::Layout& l = in.layout;
  const Rect first = layout::tab_rect(l, 0, 3);
  const Rect last = layout::tab_rect(l, 2, 3);
  const int mid_y = (first.top + first.bottom) / 2;
  const Color accent = in.palette.accent;
  // Each pair is a slot and the middle of its bar. Between tabs the bar is centred on the border;
  // at both ends it is moved inwards by 3 pixels, half its width, so that it stays whole. Slot 7
  // lies beyond the three tabs and is drawn like slot 3, after the last one.
  const std::pair<std::size_t, int> cases[] = {{0, first.left + 3},
                                               {1, layout::tab_left_x(l, 1, 3)},
                                               {3, last.right - 3},
                                               {7, last.right - 3}};
  for (const auto& [slot, x] : cases) {  // x: the middle of the bar
    SCOPED_TRACE("slot " + std::to_string(slot));
    in.tab_insert = slot;
    const Pixels px = paint(in);
    // The bar is 6 pixels wide, from x - 3 to x + 2, so both outer pixels must have the accent
    // colour; two pixels further on must not.
    EXPECT_TRUE(looks_like(px.at(x - 3, mid_y), accent, 0));
    EXPECT_TRUE(looks_like(px.at(x + 2, mid_y), accent, 0));
    EXPECT_FALSE(looks_like(px.at(x + 4, mid_y), accent, 20));
  }
  // The marker is cleared first, as its bar has the same accent colour as the frame looked for
  // next and could be taken for it.
  in.tab_insert.reset();
  in.drop_target = {render::DropTarget::Kind::tab, 0, 0, 1};
  const Pixels px = paint(in);
  const Rect r = layout::tab_rect(l, 1, 3);
  EXPECT_TRUE(looks_like(px.at(r.left + 1, mid_y), accent, 0));
  EXPECT_TRUE(looks_like(px.at(r.right - 2, mid_y), accent, 0));
  EXPECT_TRUE(looks_like(px.at((r.left + r.right) / 2, r.top + 1), accent, 0));
  EXPECT_FALSE(looks_like(px.at(r.left + 4, mid_y), accent, 20));
}

// --- Tiles ---------------------------------------------------------------------

constexpr Color TILE_BG = 0x3060C0;
// The border colours are far from each other, from the tile's background and from the grey page,
// so a probe can tell which frame was drawn even with the wide tolerance of 40 used for a colour
// that must be absent.
constexpr Color TILE_BORDER = 0x00FF00;
constexpr Color HOVER_BORDER = 0xFF00FF;

Scene tile_scene(std::uint32_t dpi) {
  Scene scene;
  scene.dpi = dpi;
  scene.settings.tile_border = TILE_BORDER;
  scene.settings.hover_border = HOVER_BORDER;
  return scene;
}

// The cell's middle row, where neither corner nor name reaches.
struct CellProbe {
  Rect tile;
  int mid_y;
  layout::Point middle;
};
CellProbe probe(const layout::Layout& l, std::uint16_t row, std::uint16_t col) {
  // Integer halves are good enough: the probes need a point well inside the tile and a row that
  // crosses its straight sides, not the exact centre.
  const Rect t = layout::tile_rect(l, row, col);
  return {t, (t.top + t.bottom) / 2, {(t.left + t.right) / 2, (t.top + t.bottom) / 2}};
}

TEST_F(Render, TilesInEveryStateAtBothScales) {
  for (const std::uint32_t dpi : {96u, 144u}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    Scene scene = tile_scene(dpi);
    // Hands back the stored item so that a line below can still change its style. That works
    // because the scene's items do not move while tiles are added.
    auto coloured = [&](std::uint16_t row, std::uint16_t col) -> model::Item& {
      model::Item& item = scene.add(tile_at(row, col));
      item.style.bg = TILE_BG;
      return item;
    };
    coloured(0, 0);                            // normal
    coloured(0, 1);                            // hot
    coloured(0, 2);                            // selected
    coloured(0, 3);                            // selected and the drop cell
    coloured(1, 0);                            // selected and hot
    coloured(2, 0).style.show_border = false;  // normal without a frame
    coloured(2, 1).style.show_border = false;  // selected: framed all the same
    coloured(2, 2).style.show_bg = false;      // the page shows through
    scene.add(tile_at(2, 3));                  // the default background
    // One paint holds all these cells, so a state that leaked into a neighbouring cell would show
    // up as well. The selection names an empty cell on purpose; the case for (1, 2) below expects
    // it to stay black and without a frame.
    render::PaintInput in = scene.input();
    in.hot_cell = layout::Cell{0, 1};
    in.selected = {{0, 2}, {0, 3}, {1, 0}, {2, 1}, {1, 2}};  // (1, 2) is empty: not marked
    in.drop_target = {render::DropTarget::Kind::cell, 0, 3, 0};
    const Pixels px = paint(in);
    const layout::Layout& l = in.layout;
    const Color drop = in.palette.drop_cell;
    // A hovered tile is its background with 20 % white over it: 0x3060C0 becomes 0x5980CD, as 48,
    // 96 and 192 move a fifth of the way to 255.
    const Color hot_bg = channel_mix(TILE_BG, 0xFFFFFF, 0.2f);
    const Color hot_empty = channel_mix(0x000000, 0xFFFFFF, 0.2f);
    struct Case {
      std::uint16_t row, col;
      Color inside;
      std::optional<Color> frame;  // none: no frame
    };
    // The table also fixes which state wins. The drop frame covers the selection's at (0, 3), the
    // selection's covers the hover frame at (1, 0), and at (2, 1) a selected tile has its frame
    // although its style turns borders off.
    const Case cases[] = {
        {0, 0, TILE_BG, TILE_BORDER},
        {0, 1, hot_bg, HOVER_BORDER},
        {0, 2, TILE_BG, render::SELECTION_FRAME},
        {0, 3, TILE_BG, drop},
        {1, 0, TILE_BG, render::SELECTION_FRAME},
        {1, 2, 0x000000, std::nullopt},  // empty cells are black
        {1, 3, 0x000000, std::nullopt},
        {2, 0, TILE_BG, std::nullopt},
        {2, 1, TILE_BG, render::SELECTION_FRAME},
        {2, 2, GREY_PAGE, TILE_BORDER},
        {2, 3, 0x1E1E1E, TILE_BORDER},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE("cell " + std::to_string(c.row) + "," + std::to_string(c.col));
      const CellProbe cell = probe(l, c.row, c.col);
      EXPECT_TRUE(looks_like(px.at(cell.middle.x, cell.middle.y), c.inside));
      // The frame's stroke lies on the tile's outermost pixels.
      if (c.frame) {
        EXPECT_TRUE(looks_like(px.at(cell.tile.left, cell.mid_y), *c.frame, 2));
        EXPECT_TRUE(looks_like(px.at(cell.tile.right - 1, cell.mid_y), *c.frame, 2));
        EXPECT_TRUE(looks_like(px.at(cell.middle.x, cell.tile.bottom - 1), *c.frame, 2));
      } else {
        // Where no frame is expected, each of the four colours is ruled out, so that a frame of
        // the wrong state does not pass for none.
        for (const Color frame : {TILE_BORDER, HOVER_BORDER, render::SELECTION_FRAME, drop})
          EXPECT_FALSE(looks_like(px.at(cell.tile.left, cell.mid_y), frame, 40));
      }
      // Rounded corners show the page.
      EXPECT_TRUE(looks_like(px.at(cell.tile.left + 1, cell.tile.top + 1), GREY_PAGE, 4));
    }
    // Hovering and marking an empty cell.
    in.hot_cell = layout::Cell{1, 3};
    // Now the same cell (1, 2) is the drop target, and there the frame does appear although the
    // cell is empty. Its inside stays black, while the hovered empty cell gets both the lighter
    // fill and the hover border.
    in.drop_target = {render::DropTarget::Kind::cell, 1, 2, 0};
    const Pixels again = paint(in);
    const CellProbe hot = probe(l, 1, 3);
    EXPECT_TRUE(looks_like(again.at(hot.middle.x, hot.middle.y), hot_empty));
    EXPECT_TRUE(looks_like(again.at(hot.tile.left, hot.mid_y), HOVER_BORDER, 2));
    const CellProbe marked = probe(l, 1, 2);
    EXPECT_TRUE(looks_like(again.at(marked.middle.x, marked.middle.y), 0x000000));
    EXPECT_TRUE(looks_like(again.at(marked.tile.left, marked.mid_y), drop, 2));
  }
}

TEST_F(Render, FramesAreAsWideAsTheirSettingsAtTheScale) {
  struct Case {
    std::uint32_t dpi;
    std::uint8_t border_px, hover_border_px;
    int normal_px, hot_px;  // pixels of the strokes at the tile's edge
  };
  // Widths are given in DIP and rounded to whole pixels with halves going up. At 144 dpi 1 DIP is
  // 1.5 pixels and becomes 2, 2 DIP become 3, and 3 DIP are 4.5 and become 5; at 96 dpi nothing
  // changes.
  const Case cases[] = {{96, 1, 2, 1, 2}, {96, 3, 1, 3, 1}, {144, 1, 3, 2, 5}, {144, 2, 1, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi) + ", " + std::to_string(c.border_px) + " and " +
                 std::to_string(c.hover_border_px) + " DIP");
    Scene scene = tile_scene(c.dpi);
    scene.settings.border_px = c.border_px;
    scene.settings.hover_border_px = c.hover_border_px;
    scene.add(tile_at(0, 0)).style.bg = TILE_BG;
    scene.add(tile_at(0, 1)).style.bg = TILE_BG;
    scene.add(tile_at(0, 2)).style.bg = TILE_BG;
    render::PaintInput in = scene.input();
    in.hot_cell = layout::Cell{0, 1};
    in.selected = {{0, 2}};
    const Pixels px = paint(in);
    struct Frame {
      std::uint16_t col;
      Color color;
      int width;
    };
    // The selection has no width setting of its own: its frame is expected to be as wide as the
    // hover border.
    const Frame frames[] = {{0, TILE_BORDER, c.normal_px},
                            {1, HOVER_BORDER, c.hot_px},
                            {2, render::SELECTION_FRAME, c.hot_px}};
    for (const Frame& f : frames) {
      const CellProbe cell = probe(in.layout, 0, f.col);
      for (int i = 0; i < f.width; ++i)
        EXPECT_TRUE(looks_like(px.at(cell.tile.left + i, cell.mid_y), f.color, 2)) << f.col;
      // The pixel after the stroke and the one before the tile must both be free of the colour.
      // That pins the width down from both sides and shows that the stroke grows inwards and not
      // out over the gap.
      EXPECT_FALSE(looks_like(px.at(cell.tile.left + f.width, cell.mid_y), f.color, 40)) << f.col;
      EXPECT_FALSE(looks_like(px.at(cell.tile.left - 1, cell.mid_y), f.color, 40)) << f.col;
    }
  }
}

// A tile is drawn in the order background, name, frame. The refused font stops it at the name, so
// the background is left behind without a frame, and the paint still returns S_OK, which paint()
// expects by default.
TEST_F(Render, ATileThatCannotBeDrawnIsLeftAndTheOthersAreDrawn) {
  Scene scene = tile_scene(96);
  model::Item& broken = scene.add(tile_at(0, 0, "name"));
  broken.style.bg = TILE_BG;
  // No text format can be made for it.
  broken.style.font = model::FaceSpec{win::to_utf8(RefusingFactory::REFUSED_FACE), false, false};
  refuse_a_face();
  scene.add(tile_at(0, 1, "name")).style.bg = TILE_BG;
  const render::PaintInput in = scene.input();
  const Pixels px = paint(in);
  const CellProbe failed = probe(in.layout, 0, 0);
  const CellProbe fine = probe(in.layout, 0, 1);
  // Its background is there, its frame is not; the next tile is whole.
  EXPECT_TRUE(looks_like(px.at(failed.middle.x, failed.tile.top + 8), TILE_BG));
  EXPECT_FALSE(looks_like(px.at(failed.tile.left, failed.mid_y), TILE_BORDER, 40));
  EXPECT_TRUE(looks_like(px.at(fine.tile.left, fine.mid_y), TILE_BORDER, 2));
  EXPECT_GT(px.count(fine.tile, ink_of(0xFFFFFF, 24)), 10);
}

// --- Icons ---------------------------------------------------------------------

constexpr Color OWN_ICON = 0xFF00FF;
constexpr Color STOCK_ICON = 0x00C000;
constexpr Color WIDE_ICON = 0xFFFF00;

TEST_F(Render, IconsTheirStandInsAndTheirSizes) {
  for (const std::uint32_t dpi : {96u, 144u}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    Scene scene = tile_scene(dpi);
    const layout::Layout l = scene.layout();
    auto tile = [&](std::uint16_t row, std::uint16_t col) -> model::Item& {
      model::Item& item = scene.add(tile_at(row, col));
      item.style.bg = TILE_BG;
      return item;
    };
    const model::Item& own = tile(0, 0);
    const model::Item& loading = tile(0, 1);
    const model::Item& failed = tile(0, 2);
    // This tile has another kind than the rest, so that it asks for a stock icon which the cache
    // records as one that does not exist.
    model::Item& no_stock = tile(0, 3);
    no_stock.kind = model::ItemKind::keys;
    model::Item& wide = tile(1, 0);
    wide.style.icon_pct = 100;
    model::Item& hidden = tile(1, 1);
    hidden.style.show_icon = false;

    const std::uint32_t s = icons::tile_icon_size(l, {});
    const std::uint32_t whole = icons::tile_icon_size(l, wide.style);
    // The two sizes have to differ, or the check on the whole-tile icon below would prove nothing
    // about the style's percentage.
    ASSERT_LT(s, whole);
    auto own_icon = [&](const model::Item& item, std::uint32_t size, Color color) {
      // An icon is stored under the item and its size together, so a tile finds its picture only
      // if the test works out the same size as the renderer. That is why each size comes from
      // tile_icon_size and not from a number written here.
      scene.icon_pixels.images[icons::request_key(item, size)] = solid_image(size, size, color);
    };
    own_icon(own, s, OWN_ICON);
    own_icon(wide, whole, WIDE_ICON);
    // The hidden tile has its icon ready in the cache, so the only reason left for not drawing it
    // is its style.
    own_icon(hidden, s, OWN_ICON);
    // The cache knows three states: an image, an empty entry for an icon that could not be made,
    // and no entry while it is still loading. The last two both show the stock icon of the item's
    // kind.
    scene.icon_pixels.images[icons::request_key(failed, s)] = std::nullopt;
    const auto app = static_cast<std::uint8_t>(model::ItemKind::app);
    const auto keys = static_cast<std::uint8_t>(model::ItemKind::keys);
    scene.stock_pixels[{app, s}] = solid_image(s, s, STOCK_ICON);
    scene.stock_pixels[{keys, s}] = std::nullopt;

    render::PaintInput in = scene.input();
    const Pixels px = paint(in);
    struct Case {
      const char* what;
      std::uint16_t row, col;
      Color middle;
    };
    const Case cases[] = {
        {"own icon", 0, 0, OWN_ICON},
        {"still loading: the stock icon", 0, 1, STOCK_ICON},
        {"cannot be made: the stock icon", 0, 2, STOCK_ICON},
        {"no stock icon for the kind: none", 0, 3, TILE_BG},
        {"whole tile", 1, 0, WIDE_ICON},
        {"hidden by the style", 1, 1, TILE_BG},
    };
    for (const Case& c : cases) {
      const CellProbe cell = probe(l, c.row, c.col);
      EXPECT_TRUE(looks_like(px.at(cell.middle.x, cell.middle.y), c.middle)) << c.what;
    }
    // A smaller icon is a square of its size centred in the cell.
    const Rect box = layout::centered_box_in_cell(l, 0, 0, static_cast<std::int32_t>(s));
    const int y = (box.top + box.bottom) / 2;
    // The box is probed one or two pixels on each side of its left and right edges. This leaves
    // out the edge pixels themselves, which may be blended when the icon is drawn.
    EXPECT_TRUE(looks_like(px.at(box.left + 1, y), OWN_ICON));
    EXPECT_TRUE(looks_like(px.at(box.right - 2, y), OWN_ICON));
    EXPECT_TRUE(looks_like(px.at(box.left - 2, y), TILE_BG));
    EXPECT_TRUE(looks_like(px.at(box.right + 1, y), TILE_BG));
    // The whole-tile icon reaches the frame and is cut to the rounded corners.
    const CellProbe full = probe(l, 1, 0);
    EXPECT_TRUE(looks_like(px.at(full.tile.left + 3, full.mid_y), WIDE_ICON));
    EXPECT_TRUE(looks_like(px.at(full.tile.left, full.mid_y), TILE_BORDER, 2));
    // Two pixels in from the corner a square icon would show its own colour. The grey page there
    // means that it was cut to the tile's round outline.
    EXPECT_TRUE(looks_like(px.at(full.tile.left + 2, full.tile.top + 2), GREY_PAGE, 4));

    // The loading icon arrives: the next paint shows it.
    own_icon(loading, s, OWN_ICON);
    const Pixels later = paint(in);
    const CellProbe arrived = probe(l, 0, 1);
    EXPECT_TRUE(looks_like(later.at(arrived.middle.x, arrived.middle.y), OWN_ICON));
    // One device bitmap per key and per stock icon, kept between paints.
    EXPECT_EQ(renderer().icon_bitmaps.size(), 3u);
    EXPECT_EQ(renderer().stock_bitmaps.size(), 1u);
  }
}

// --- Names, bands and outlines -------------------------------------------------

constexpr Color NAME_BG = 0x000000;

// Where the ink of a colour lies in a rectangle; empty when there is none.
struct InkBox {
  // The starting values are turned inside out, with left above right, so the first ink pixel
  // replaces all four and a box that met none still reads as empty.
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool empty() const { return left > right; }
};
InkBox ink_box(const Pixels& px, const Rect& r, Color color, int tolerance = 40) {
  InkBox box;
  const auto ink = ink_of(color, tolerance);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (!ink(px.at(x, y))) continue;
      // The added 1 makes right and bottom exclusive like a layout rectangle: a single pixel at x
      // 10 gives left 10 and right 11. So the distances to a content rectangle can be taken by
      // plain subtraction.
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

Rect content_rect(const layout::Layout& l, std::uint16_t row, std::uint16_t col) {
  return layout::tile_content_rect(l, row, col, 1).rect;
}

TEST_F(Render, NamesArePlacedByTheirAlignment) {
  for (const std::uint32_t dpi : {96u, 144u}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    Scene scene = tile_scene(dpi);
    // Without an outline the white ink is the glyphs alone, so the box found is that of the
    // letters.
    scene.settings.name_outline.reset();
    auto named = [&](std::uint16_t col, model::VAlign v, model::HAlign h) {
      model::Item& item = scene.add(tile_at(0, col, "HH"));
      item.style.bg = NAME_BG;
      item.style.valign = v;
      item.style.halign = h;
    };
    named(0, model::VAlign::bottom, model::HAlign::center);
    named(1, model::VAlign::top, model::HAlign::left);
    named(2, model::VAlign::middle, model::HAlign::right);
    const render::PaintInput in = scene.input();
    const Pixels px = paint(in);
    const layout::Layout& l = in.layout;
    // Both allowances grow with the scale and are cut to whole pixels: 5 and 2 at 96 dpi, 7 and 3
    // at 144.
    const int slack = static_cast<int>(dpi) * 5 / 96;    // the line's space around the glyphs
    const int bearing = static_cast<int>(dpi) * 2 / 96;  // a glyph's own side space

    const Rect c0 = content_rect(l, 0, 0);
    const InkBox bottom = ink_box(px, c0, 0xFFFFFF);
    ASSERT_FALSE(bottom.empty());
    EXPECT_LE(c0.bottom - bottom.bottom, slack);
    // Centred means that the free space on the left and on the right is equal; 2 pixels are
    // allowed for rounding and for the letters' uneven side space.
    EXPECT_LE(std::abs((bottom.left - c0.left) - (c0.right - bottom.right)), 2);

    const Rect c1 = content_rect(l, 0, 1);
    const InkBox top_left = ink_box(px, c1, 0xFFFFFF);
    ASSERT_FALSE(top_left.empty());
    EXPECT_LE(top_left.top - c1.top, slack);
    EXPECT_LE(top_left.left - c1.left, bearing);

    const Rect c2 = content_rect(l, 0, 2);
    const InkBox middle_right = ink_box(px, c2, 0xFFFFFF);
    ASSERT_FALSE(middle_right.empty());
    EXPECT_LE(std::abs((middle_right.top - c2.top) - (c2.bottom - middle_right.bottom)), slack);
    EXPECT_LE(c2.right - middle_right.right, bearing);
  }
}

TEST_F(Render, NamesShowAtMostThreeLinesAndStayInsideTheirTile) {
  Scene scene = tile_scene(96);
  scene.settings.name_outline.reset();
  // One word a line: six lines, of which three are shown.
  model::Item& many = scene.add(tile_at(0, 0, "AAAA BBBB CCCC DDDD EEEE FFFF"));
  many.style.bg = NAME_BG;
  many.style.valign = model::VAlign::top;
  // Taller than the tile at 18 pt: starts at the top, cut at the tile's edge.
  model::Item& tall = scene.add(tile_at(1, 1, "AAAA BBBB CCCC"));
  tall.style.bg = NAME_BG;
  // 18 pt are 24 pixels at 96 dpi, so three lines at a spacing of 1.2 need about 86 pixels, which
  // is more than the tile is high.
  tall.style.size_pt = 18;
  const render::PaintInput in = scene.input();
  const Pixels px = paint(in);
  const layout::Layout& l = in.layout;

  const Rect c = content_rect(l, 0, 0);
  const float line = 1.2f * 12;  // the first-run line spacing of a 9 pt name at 96 dpi
  // Three lines of 14.4 pixels end 43.2 below the top, cut to 43, and one more pixel is left as
  // room. Anything white from there to the tile's bottom would belong to a fourth line.
  const int below_three = c.top + static_cast<int>(3 * line) + 1;
  const Rect t = layout::tile_rect(l, 0, 0);
  EXPECT_FALSE(ink_box(px, {c.left, c.top, c.right, below_three}, 0xFFFFFF).empty());
  EXPECT_TRUE(ink_box(px, {t.left, below_three, t.right, t.bottom}, 0xFFFFFF).empty());

  const Rect ct = content_rect(l, 1, 1);
  const Rect tt = layout::tile_rect(l, 1, 1);
  // The ink is looked for in the cell's rectangle, and the two last checks then hold it to the
  // tile's top and bottom. Searching the tile alone would find nothing outside it by construction.
  const InkBox tall_ink = ink_box(px, layout::cell_rect(l, 1, 1), 0xFFFFFF);
  ASSERT_FALSE(tall_ink.empty());
  EXPECT_LE(tall_ink.top - ct.top, 8);
  EXPECT_LE(tall_ink.bottom, tt.bottom);
  EXPECT_GE(tall_ink.top, tt.top);
}

TEST_F(Render, NameColoursAndOutlinesFromTheStyleOrTheSettings) {
  constexpr Color YELLOW_NAME = 0xFFFF40;
  struct Case {
    const char* what;
    std::optional<Color> global;
    std::optional<model::Outline> own;
    std::optional<Color> fg;
    std::optional<Color> expected;
  };
  // An absent own outline means that the settings decide, whereas OutlineNone is a decision of its
  // own and switches off the settings' outline. An own colour works with or without one in the
  // settings.
  const Case cases[] = {
      {"global black", 0x000000, std::nullopt, std::nullopt, 0x000000},
      {"global none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"own none over global", 0x000000, model::OutlineNone{}, std::nullopt, std::nullopt},
      {"own red over global", 0x000000, model::OutlineColor{0xFF0000}, std::nullopt, 0xFF0000},
      {"own red, no global", std::nullopt, model::OutlineColor{0xFF0000}, std::nullopt, 0xFF0000},
      {"own text colour", std::nullopt, std::nullopt, YELLOW_NAME, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = tile_scene(96);
    scene.settings.name_outline = c.global;
    model::Item& item = scene.add(tile_at(0, 0, "HHHH"));
    item.style.bg = TILE_BG;
    item.style.outline = c.own;
    item.style.fg = c.fg;
    const render::PaintInput in = scene.input();
    const Pixels px = paint(in);
    const Rect tile = layout::tile_rect(in.layout, 0, 0);
    // Three pixels are left out on each side to keep the tile's frame out of the counts.
    const Rect inside{tile.left + 3, tile.top + 3, tile.right - 3, tile.bottom - 3};
    const Color text = c.fg.value_or(0xFFFFFF);
    // Both fills are counted in each case, so the text colour must be there and the other one must
    // not. White and the yellow differ by 191 in blue, far beyond the tolerance of 24.
    for (const Color fill : {Color{0xFFFFFF}, YELLOW_NAME}) {
      const int ink = px.count(inside, ink_of(fill, 24));
      if (fill == text)
        EXPECT_GT(ink, 10) << hex(fill);
      else
        EXPECT_EQ(ink, 0) << hex(fill);
    }
    for (const Color outline : {Color{0x000000}, Color{0xFF0000}}) {
      const int ink = px.count(inside, ink_of(outline, 24));
      // An empty optional equals no colour, so a case that expects no outline takes the branch
      // that asks for zero pixels for black as well as for red.
      if (c.expected == outline)
        EXPECT_GT(ink, 10) << hex(outline);
      else
        EXPECT_EQ(ink, 0) << hex(outline);
    }
  }
}

// A name's fill is its text drawn on the opaque frame itself, after its
// outline copies and cut at the tile, never a transparent layer composed
// there: only so does Windows give it ClearType. The outline copies come
// from layers on the shared sheets; a name without an outline needs none.
TEST_F(Render, ANamesFillIsDrawnOnTheFrameItselfAndOnlyItsOutlineOnASheet) {
  struct Case {
    const char* what;
    std::uint32_t dpi;
    std::optional<Color> outline;
    model::VAlign valign;
  };
  const Case cases[] = {
      {"no outline", 96, std::nullopt, model::VAlign::bottom},
      {"no outline at 144 dpi", 144, std::nullopt, model::VAlign::middle},
      {"black outline", 96, 0x000000, model::VAlign::bottom},
      {"red outline at 144 dpi, at the tile's top", 144, 0xFF0000, model::VAlign::top},
  };
  // A second renderer draws the reference picture, so that the names kept by the fixture's
  // renderer are left alone and can be looked into while comparing.
  const auto made = render::create(nullptr);
  ASSERT_TRUE(made);
  render::Renderer& direct = **made;
  win::ComPtr<IWICBitmap> direct_bitmap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = tile_scene(c.dpi);
    scene.settings.name_outline = c.outline;
    scene.settings.tile_look.show_border = false;  // which is drawn over the name
    // The name mixes letters with descenders and Japanese text and is long enough to wrap, so that
    // clipping and line breaks are part of the comparison.
    model::Item& item = scene.add(tile_at(0, 1, "Hgjy 名前の長いタイルの名前"));
    item.style.bg = TILE_BG;
    item.style.fg = 0xFFD040;
    item.style.valign = c.valign;
    const render::PaintInput in = scene.input();
    const layout::Size window = layout::window_size(in.layout);
    new_canvas(in.layout);  // nothing kept from the case before
    // Kept in step by hand so that paint() draws on this canvas and does not put another in its
    // place.
    canvas_size_ = window;
    const Pixels named = paint(in);

    const render::NameCache& cache = renderer().names;
    ASSERT_EQ(cache.names.size(), 1u);
    const render::NameLayers& name = cache.names.begin()->second;
    ASSERT_NE(name.text.Get(), nullptr);
    // Each outline layer lies on a sheet of bands of the window's size where
    // its first copy lies on the frame, in a band of its own, as the layers
    // of one name overlap. The fill has no layer.
    const std::size_t outline_layers = render::outline_layers(name.plan);
    EXPECT_EQ(name.layers[name.plan.layers - 1].Get(), nullptr);
    ASSERT_EQ(cache.sheets.size(), c.outline ? 1u : 0u);
    std::set<std::int32_t> bands;
    for (std::size_t layer = 0; layer < outline_layers; ++layer) {
      const render::NameSheet& sheet = cache.sheets[0];
      EXPECT_EQ(sheet.size.width, window.width);
      EXPECT_EQ(sheet.band_height, window.height);
      const auto first = std::find_if(name.plan.copies.begin(), name.plan.copies.end(),
                                      [&](const auto& copy) { return copy.layer == layer; });
      EXPECT_EQ(name.in_bitmap[layer].x, first->at.x);
      // A layer keeps its first copy's x, and its y is moved down by a whole number of bands. If
      // that copy lies at y 40 on the frame and the layer at 40 plus two band heights, it is in
      // band 2. The remainder must be 0, or the layer would straddle two bands.
      const std::int32_t down = name.in_bitmap[layer].y - first->at.y;
      EXPECT_EQ(down % sheet.band_height, 0);
      bands.insert(down / sheet.band_height);
    }
    EXPECT_EQ(bands.size(), outline_layers);
    // The cache's running total must equal the names' own bytes plus those of the sheets, since
    // trimming decides by that total.
    std::size_t bytes = name.bytes;
    for (const render::NameSheet& sheet : cache.sheets) bytes += sheet.bytes();
    EXPECT_EQ(cache.bytes, bytes);

    // The same tile without its name, then every copy of the name drawn as
    // text straight onto that frame in the plan's order, cut at the tile.
    const auto key = render::name_key(item, in.fonts.name, in.tile_display, in.layout, 0, 1);
    ASSERT_TRUE(key);
    item.name.clear();
    new_canvas(direct, direct_bitmap, window);
    ASSERT_EQ(render::paint(direct, scene.input()), S_OK);
    ASSERT_NE(direct.frame.Get(), nullptr);
    ID2D1BitmapRenderTarget* frame = direct.frame.Get();
    const Rect tile = layout::tile_rect(in.layout, 0, 1);
    frame->BeginDraw();
    {
      const render::AxisClip clip(frame, render::rect_f(tile));
      for (std::size_t i = 0; i < name.plan.count; ++i) {
        const layout::Point at = name.plan.copies[i].at;
        const std::size_t layer = name.plan.copies[i].layer;
        const render::NameLayerLook look = render::name_layer_look(*key, name.plan, layer);
        win::ComPtr<ID2D1SolidColorBrush> brush;
        ASSERT_TRUE(SUCCEEDED(frame->CreateSolidColorBrush(render::color_f(look.color), &brush)));
        // A copy's place on the frame plus the origin of its layer gives the point where the text
        // starts. The same text layout that the renderer kept is used, so line breaks and glyph
        // positions cannot differ.
        frame->DrawTextLayout({static_cast<float>(at.x) + name.plan.origins[layer].x,
                               static_cast<float>(at.y) + name.plan.origins[layer].y},
                              name.text.Get(), brush.Get(), look.options);
      }
    }
    // The braces above end the clip first: Direct2D reports an error from EndDraw when a clip that
    // was pushed has not been popped.
    ASSERT_EQ(frame->EndDraw(nullptr, nullptr), S_OK);
    // The drawing went to the renderer's off-screen frame; this brings it to the target whose
    // bitmap is read next.
    ASSERT_EQ(render::present_frame(direct, direct.target.Get()), S_OK);
    const Pixels expected = read(direct_bitmap.Get());

    EXPECT_GT(named.count(tile, ink_of(0xFFD040, 8)), 10);
    int apart = 0;
    // No tolerance here. If the fill went through a transparent layer, or the copies were drawn in
    // another order, single edge pixels would differ, and that is enough to fail.
    for (int y = 0; y < window.height; ++y)
      for (int x = 0; x < window.width; ++x) apart += named.raw(x, y) != expected.raw(x, y);
    EXPECT_EQ(apart, 0);
  }
}

// The band follows the same rule as the outline: an absent own band leaves it to the look, and
// BandNone switches the look's band off. White over the black tile gives 0x999999 at 60 % and
// 0x666666 at 40 %.
TEST_F(Render, BandsBehindNamesFromTheStyleOrTheLook) {
  struct Case {
    const char* what;
    std::optional<std::uint8_t> look_band;
    std::optional<model::Band> own;
    std::optional<float> alpha;
  };
  const Case cases[] = {
      {"own 60 %", std::nullopt, model::BandOpacity{60}, 0.6f},
      {"the look's 40 %", 40, std::nullopt, 0.4f},
      {"own none over the look", 40, model::BandNone{}, std::nullopt},
      {"none at all", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const std::uint32_t dpi : {96u, 144u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(dpi));
      Scene scene = tile_scene(dpi);
      scene.settings.name_outline.reset();
      scene.settings.tile_look.text_band = c.look_band;
      model::Item& item = scene.add(tile_at(0, 0, "H"));
      item.style.bg = NAME_BG;
      item.style.band = c.own;
      const render::PaintInput in = scene.input();
      const Pixels px = paint(in);
      const layout::Layout& l = in.layout;
      // One line at the bottom, line × px high, with cell ÷ 64 above it.
      const Rect content = content_rect(l, 0, 0);
      const Rect tile = layout::tile_rect(l, 0, 0);
      const float px_size = 12.0f * static_cast<float>(dpi) / 96.0f;
      // The name's single line ends at the content's bottom. At 96 dpi it is 1.2 times 12, so 14.4
      // pixels high; at 144 dpi it is 21.6. The band begins a little higher, by the cell's size
      // divided by 64.
      const float text_top = static_cast<float>(content.bottom) - 1.2f * px_size;
      const float pad = static_cast<float>(l.cell) / 64.0f;
      const int x = tile.left + 4;  // beside the centred letter
      const Color band = c.alpha ? channel_mix(NAME_BG, 0xFFFFFF, *c.alpha) : NAME_BG;
      // The first probe lies 2 pixels below the top of the line and must be in the band; the
      // second lies 2 pixels above the band's upper edge and must show the tile. That places the
      // edge to within a few pixels without asking for an exact row.
      EXPECT_TRUE(looks_like(px.at(x, static_cast<int>(text_top) + 2), band));
      EXPECT_TRUE(looks_like(px.at(x, static_cast<int>(text_top - pad) - 2), NAME_BG));
    }
  }
}

// --- Page backgrounds ------------------------------------------------------------

constexpr Color RED = 0xFF0000;
constexpr Color GREEN = 0x00FF00;
constexpr Color BLUE = 0x0000FF;
constexpr Color YELLOW = 0xFFFF00;

// Four stripes of 4 × 4 pixels: red, green, blue, yellow.
icons::Picture stripes() {
  // Each call makes a new picture object with equal pixels. A test that wants two inputs to share
  // one picture has to copy the pointer, as CachedScene does.
  return std::make_shared<const icons::Image>(striped_image(4, 4, {RED, GREEN, BLUE, YELLOW}));
}

model::BackgroundImage picture_background(model::Fit fit, std::uint8_t opacity = 100) {
  return {"C:\\Pictures\\stripes.png", fit, opacity};
}

// An empty 3 × 3 page is square (210 × 210 at 96 dpi) and lets the picture
// show through every cell.
Scene page_scene() {
  Scene scene;
  scene.cols = 3;
  scene.rows = 3;
  return scene;
}

TEST_F(Render, PictureBackgroundsByTheirFit) {
  struct Sample {
    float x;  // as a fraction of the page's width, on its first row
    Color color;
  };
  struct Case {
    const char* what;
    model::BackgroundImage background;
    std::vector<Sample> samples;
  };
  // Over the grey page of 142 in each channel, 40 % red gives 187 for red and 85 for the others,
  // so 0xBB5555.
  const Color red_at_40 = channel_mix(GREY_PAGE, RED, 0.4f);
  // For the fill case, the 16 by 4 picture becomes 840 by 210 pixels. The page shows its columns
  // 315 to 525, and green gives way to blue at 420, exactly in the middle; red and yellow are cut
  // off. An opacity of 250 must be drawn as 100.
  const Case cases[] = {
      {"stretch: four stripes across the page",
       picture_background(model::Fit::stretch),
       {{0.125f, RED}, {0.375f, GREEN}, {0.625f, BLUE}, {0.875f, YELLOW}}},
      // Scaled by the height (52.5 ×), centred: the middle stripes cover it.
      {"fill",
       picture_background(model::Fit::fill),
       {{0.1f, GREEN}, {0.3f, GREEN}, {0.7f, BLUE}, {0.9f, BLUE}}},
      {"40 % over the grey page",
       picture_background(model::Fit::stretch, 40),
       {{0.125f, red_at_40}}},
      {"above 100 % counts as 100 %",
       picture_background(model::Fit::stretch, 250),
       {{0.125f, RED}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = page_scene();
    scene.settings.background = c.background;
    render::PaintInput in = scene.input();
    in.picture = stripes();
    const Pixels px = paint(in);
    const Rect page = layout::grid_area_rect(in.layout);
    const int width = page.right - page.left;
    for (const Sample& sample : c.samples) {
      // The samples are fractions of the page's width and lie inside the stripes, away from their
      // borders, where scaling may blend two colours.
      const int x = page.left + static_cast<int>(sample.x * static_cast<float>(width));
      EXPECT_TRUE(looks_like(px.at(x, page.top + 2), sample.color)) << "x " << x;
    }
  }
}

TEST_F(Render, TiledPictureRepeatsFromThePagesCorner) {
  Scene scene = page_scene();
  scene.settings.background = picture_background(model::Fit::tile);
  render::PaintInput in = scene.input();
  in.picture = stripes();
  const Pixels px = paint(in);
  const Rect page = layout::grid_area_rect(in.layout);
  const Color order[] = {RED, GREEN, BLUE, YELLOW};
  // The rows include the page's first and last, so the pattern has to start right at the corner
  // and reach the very end.
  for (const int y : {page.top, page.top + 5, page.bottom - 1}) {
    for (int x = page.left; x < page.left + 40; x += 2) {
      // The pattern repeats every 16 pixels: 18 pixels from the corner is stripe 4, and 4 modulo 4
      // is red again. The 40 columns looked at cover two and a half repeats, with two samples in
      // each stripe.
      const Color expected = order[((x - page.left) / 4) % 4];
      ASSERT_TRUE(looks_like(px.at(x, y), expected, 1)) << x << "," << y;
    }
  }
}

TEST_F(Render, PageIsGreyOrItsColourUntilThePictureIsThere) {
  struct Case {
    const char* what;
    model::Background background;
    bool with_picture;
    Color page;
    Color empty_cell;
  };
  // The black cells belong to the page without a picture, be it grey or in a colour. They stay
  // black while the picture loads and give way once it is there, so the test looks at a cell as
  // well as at the page's margin.
  const Case cases[] = {
      {"no background", model::BackgroundNone{}, false, GREY_PAGE, 0x000000},
      {"a colour", model::BackgroundColor{0x336699}, false, 0x336699, 0x000000},
      {"a picture still loading", picture_background(model::Fit::stretch), false, GREY_PAGE,
       0x000000},
      // Once it is there, empty cells let it show through.
      {"the picture arrived", picture_background(model::Fit::stretch), true, RED, RED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = page_scene();
    scene.settings.background = c.background;
    render::PaintInput in = scene.input();
    if (c.with_picture) in.picture = stripes();
    const Pixels px = paint(in);
    const Rect page = layout::grid_area_rect(in.layout);
    EXPECT_TRUE(looks_like(px.at(page.left + 2, page.top + 2), c.page));
    const CellProbe cell = probe(in.layout, 0, 0);
    EXPECT_TRUE(looks_like(px.at(cell.middle.x, cell.middle.y), c.empty_cell));
  }
}

TEST_F(Render, ATabsOwnBackgroundAndTilesThatHideTheirs) {
  Scene scene = page_scene();
  scene.settings.background = model::BackgroundColor{0x336699};
  // The settings have a plain colour and the tab a picture. Red in the middle of the tile
  // therefore shows two things: that the tab's background won, and that the tile let it through.
  scene.tabs[0].background = picture_background(model::Fit::stretch);
  model::Item& see_through = scene.add(tile_at(0, 0, ""));
  see_through.style.show_bg = false;
  render::PaintInput in = scene.input();
  in.picture = stripes();
  const Pixels px = paint(in);
  const CellProbe cell = probe(in.layout, 0, 0);
  EXPECT_TRUE(looks_like(px.at(cell.middle.x, cell.middle.y), RED));
  EXPECT_TRUE(looks_like(px.at(cell.tile.left, cell.mid_y), in.tile_display.tile_border, 2));
  // One device bitmap for the picture, made once.
  paint(in);
  // The scene was painted twice on the same canvas, so a second entry would mean that the picture
  // had been made into a bitmap again.
  EXPECT_EQ(renderer().picture_bitmaps.size(), 1u);
}

// --- The list view ---------------------------------------------------------------

TEST_F(Render, ListViewRowsInBothThemes) {
  for (const ThemeCase& c : THEMES) {
    SCOPED_TRACE(std::string(theme_name(c.theme)) + " at " + std::to_string(c.dpi));
    Scene scene;
    scene.settings.theme = c.theme;
    scene.dpi = c.dpi;
    // The list draws no page background.
    scene.settings.background = model::BackgroundColor{0x336699};
    scene.tabs[0].view = model::View::list;
    const model::Item& first = scene.add(tile_at(0, 0, "One"));
    scene.add(tile_at(0, 1, "Two"));
    model::Item& no_tile_icon = scene.add(tile_at(1, 0, "Three"));
    no_tile_icon.style.show_icon = false;  // the list shows it all the same
    scene.add(tile_at(2, 3, "Four\nlines"));
    // This cell lies outside the grid of 3 rows and 4 columns, so the tile view has no place for
    // it; the list goes by the occupied cells and shows it as its fifth row.
    scene.add(tile_at(5, 9, "Outside the grid"));
    // The list uses icons of its own size, so the pixels are stored under that size and not under
    // the tile's.
    const std::uint32_t s = icons::list_icon_size(scene.layout());
    // The cast gives both pointers the same type, which a braced list in a for loop needs; one
    // item is const and the other is not.
    for (const model::Item* item : {&first, static_cast<const model::Item*>(&no_tile_icon)})
      scene.icon_pixels.images[icons::request_key(*item, s)] = solid_image(s, s, OWN_ICON);
    scene.stock_pixels[{static_cast<std::uint8_t>(model::ItemKind::app), s}] =
        solid_image(s, s, STOCK_ICON);

    render::PaintInput in = scene.input();
    in.hot_cell = layout::Cell{0, 1};
    in.selected = {{1, 0}};
    ASSERT_EQ(in.list_order.size(), 5u);
    const Pixels px = paint(in);
    const render::Palette& p = in.palette;
    const layout::Layout& l = in.layout;
    const std::size_t n = in.list_order.size();

    const Rect body = layout::body_rect(l);
    // In the list view the page runs from below the tab strip to the body's bottom, and its
    // gradient is measured over this whole height.
    const Rect page{body.left, l.topbar + l.tabstrip, body.right, body.bottom};
    const Gradient page_stops{{0, p.list_top}, {1, p.list_bottom}};
    // Four pixels below the last entry only the page itself is drawn, so its gradient and its
    // raised edges can be read there without a row in the way.
    const int below = layout::list_entry_rect(l, n - 1, n).bottom + 4;
    EXPECT_TRUE(looks_like(px.at(page.right - 5, below), vertical_at(page_stops, page, below), 4));
    EXPECT_TRUE(looks_like(px.at(page.left, below), p.edge_light, 0));
    EXPECT_TRUE(looks_like(px.at(page.right - 1, below), p.edge_dark, 0));
    EXPECT_TRUE(looks_like(px.at(page.right - 5, page.bottom - 1), p.edge_dark, 0));

    const Gradient accent{{0, p.accent}, {0.5f, p.accent_mid}, {1, p.accent}};
    const Rect hot = layout::list_entry_rect(l, 1, n);
    for (const int y : {hot.top + 1, (hot.top + hot.bottom) / 2, hot.bottom - 2})
      EXPECT_TRUE(looks_like(px.at(hot.right - 5, y), vertical_at(accent, hot, y), 4)) << y;

    // Listed in the order of the rows, which goes by cell: (0, 0), (0, 1), (1, 0), (2, 3), (5, 9).
    // The third tile hides its icon in the tile view and is expected to show it here.
    const Color icons_by_entry[] = {OWN_ICON, STOCK_ICON, OWN_ICON, STOCK_ICON, STOCK_ICON};
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE("entry " + std::to_string(j));
      const Rect icon = layout::list_icon_rect(l, j, n);
      EXPECT_TRUE(looks_like(px.at((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2),
                             icons_by_entry[j]));
      const Rect text = layout::list_text_rect(l, j, n);
      // Entry 1 is the hovered cell (0, 1), so its label takes the colour that goes with the
      // accent background.
      const Color label = j == 1 ? p.accent_text : p.list_text;
      EXPECT_GT(px.count(text, ink_of(label, 24)), 10);
    }
    // The plain rows' labels are not in the hot colour.
    EXPECT_EQ(px.count(layout::list_text_rect(l, 0, n), ink_of(p.accent_text, 24)), 0);

    const Rect selected = layout::list_entry_rect(l, 2, n);
    const int mid = (selected.top + selected.bottom) / 2;
    // The selected row's frame covers the second pixel from each end and is gone at the fifth, so
    // it is a thin line and not a filled row.
    EXPECT_TRUE(looks_like(px.at(selected.left + 1, mid), render::SELECTION_FRAME, 2));
    EXPECT_TRUE(looks_like(px.at(selected.right - 2, mid), render::SELECTION_FRAME, 2));
    EXPECT_FALSE(looks_like(px.at(selected.left + 4, mid), render::SELECTION_FRAME, 40));
  }
}

TEST_F(Render, ListLabelsStayOnOneLineInTheirRectangle) {
  Scene scene;
  scene.tabs[0].view = model::View::list;
  // The line break in the name must not start a second line here. The words after it are long
  // enough to reach the right end, which is how the checks below know that they were put on the
  // same line.
  scene.add(tile_at(0, 0, "First\nsecond line of the name that runs on far past the right end"));
  const render::PaintInput in = scene.input();
  const Pixels px = paint(in);
  const Rect text = layout::list_text_rect(in.layout, 0, 1);
  const Color label = in.palette.list_text;
  const InkBox inside = ink_box(px, text, label, 24);
  ASSERT_FALSE(inside.empty());
  // Both lines' words on the one line, which ends at the text's right edge.
  EXPECT_GE(inside.right, text.right - 3);
  // Ink beside the rectangle would mean that the label is not clipped, ink below it that the name
  // was wrapped.
  EXPECT_TRUE(ink_box(px, {text.right, text.top, text.right + 20, text.bottom}, label, 24).empty());
  EXPECT_TRUE(
      ink_box(px, {text.left, text.bottom, text.right, text.bottom + 24}, label, 24).empty());
}

// --- Resources -------------------------------------------------------------------

// A scene with an icon of its own, a stock icon and a picture, and its paint
// input at two window sizes (four and five columns).
struct CachedScene {
  // The two inputs below point into this member, so an object of this type must stay where it is
  // made: a copy would have inputs that still read the first one's tabs and caches.
  Scene scene = tile_scene(96);
  render::PaintInput narrow;
  render::PaintInput wide;

  CachedScene() {
    const model::Item& own = scene.add(tile_at(0, 0));
    scene.add(tile_at(0, 1));  // still loading: the stock icon
    scene.settings.background = picture_background(model::Fit::stretch);
    // The size is worked out once, for four columns. The tests expect these icons at five columns
    // too, so the tile's icon size must not depend on the number of columns.
    const std::uint32_t s = icons::tile_icon_size(scene.layout(), {});
    scene.icon_pixels.images[icons::request_key(own, s)] = solid_image(s, s, OWN_ICON);
    scene.stock_pixels[{static_cast<std::uint8_t>(model::ItemKind::app), s}] =
        solid_image(s, s, STOCK_ICON);
    narrow = scene.input();
    narrow.picture = stripes();
    scene.cols = 5;
    wide = scene.input();
    // The same picture object is shared on purpose, so that painting the wide input after the
    // narrow one can use the bitmap already made for it.
    wide.picture = narrow.picture;
  }
};

TEST_F(Render, ALostDeviceDropsTheTargetAndItsBitmapsWhichTheNextPaintMakesAgain) {
  const CachedScene scene;
  const render::PaintInput& in = scene.narrow;

  // Used before and after the loss, so that both frames are held to the same pixels and to the
  // same number of bitmaps.
  auto check_frame = [&](const Pixels& px) {
    const layout::Layout& l = in.layout;
    const CellProbe a = probe(l, 0, 0);
    const CellProbe b = probe(l, 0, 1);
    const Rect page = layout::grid_area_rect(l);
    EXPECT_TRUE(looks_like(px.at(a.middle.x, a.middle.y), OWN_ICON));
    EXPECT_TRUE(looks_like(px.at(b.middle.x, b.middle.y), STOCK_ICON));
    EXPECT_TRUE(looks_like(px.at(page.left + 2, page.top + 2), RED));
    EXPECT_EQ(renderer().icon_bitmaps.size(), 1u);
    EXPECT_EQ(renderer().stock_bitmaps.size(), 1u);
    EXPECT_EQ(renderer().picture_bitmaps.size(), 1u);
  };
  check_frame(paint(in));
  // A plain pointer, kept only for comparing. The renderer still holds the format, so no other
  // object can take its address unless the format was dropped.
  IDWriteTextFormat* const title = renderer().formats.title.Get();

  // Any other failure of a frame is reported and changes nothing.
  EXPECT_EQ(render::end_frame(renderer(), E_FAIL), E_FAIL);
  EXPECT_TRUE(renderer().target);
  EXPECT_EQ(renderer().icon_bitmaps.size(), 1u);

  // A lost device is not reported as an error: end_frame answers S_OK and drops what belonged to
  // the device, and the next paint starts from there.
  EXPECT_EQ(render::end_frame(renderer(), RECREATE_TARGET), S_OK);
  EXPECT_FALSE(renderer().target);
  EXPECT_TRUE(renderer().icon_bitmaps.empty());
  EXPECT_TRUE(renderer().stock_bitmaps.empty());
  EXPECT_TRUE(renderer().picture_bitmaps.empty());
  // The formats do not depend on the device.
  EXPECT_EQ(renderer().formats.title.Get(), title);

  // Everything comes back from the window's pixel caches.
  check_frame(paint(in));
  EXPECT_EQ(renderer().formats.title.Get(), title);
}

struct DeviceBitmaps {
  std::vector<ID2D1Bitmap*> made;
  // The bitmaps are collected map by map as plain addresses, so equal lists mean that the very
  // same objects are still held. The maps keep them alive; this list does not.
  explicit DeviceBitmaps(const render::Renderer& r) {
    for (const auto& [key, bitmap] : r.icon_bitmaps) made.push_back(bitmap.Get());
    for (const auto& [key, bitmap] : r.stock_bitmaps) made.push_back(bitmap.Get());
    for (const auto& [key, bitmap] : r.picture_bitmaps) made.push_back(bitmap.Get());
  }
};

// The frame is opaque, so that its text is drawn with ClearType; a frame of
// another size shares the target's device bitmaps, which are not made again.
TEST_F(Render, AFrameOfANewSizeIsOpaqueAndKeepsTheDeviceBitmaps) {
  CachedScene s;
  // The canvas has the wide size from the beginning, so the target stays the same for both paints
  // and only the frame in between has to change its size.
  new_canvas(s.wide.layout);
  ASSERT_EQ(render::paint(renderer(), s.narrow), S_OK);
  const DeviceBitmaps before(renderer());
  ASSERT_EQ(before.made.size(), 3u);
  ID2D1BitmapRenderTarget* const first_frame = renderer().frame.Get();

  ASSERT_EQ(render::paint(renderer(), s.wide), S_OK);
  // A frame has a fixed size, so a new one is needed for the fifth column. What is checked
  // afterwards is that it is ready for text and that nothing else was made again.
  ASSERT_NE(renderer().frame.Get(), first_frame);
  const D2D1_SIZE_U size = renderer().frame->GetPixelSize();
  EXPECT_EQ(size.width, static_cast<UINT32>(layout::window_size(s.wide.layout).width));
  const D2D1_PIXEL_FORMAT format = renderer().frame->GetPixelFormat();
  EXPECT_EQ(format.format, DXGI_FORMAT_B8G8R8A8_UNORM);
  // Without an alpha channel in use, Direct2D treats the frame as opaque, which it needs for
  // ClearType text.
  EXPECT_EQ(format.alphaMode, D2D1_ALPHA_MODE_IGNORE);
  EXPECT_EQ(DeviceBitmaps(renderer()).made, before.made);

  const Pixels px = read();
  const CellProbe a = probe(s.wide.layout, 0, 0);
  const CellProbe b = probe(s.wide.layout, 0, 1);
  EXPECT_TRUE(looks_like(px.at(a.middle.x, a.middle.y), OWN_ICON));
  EXPECT_TRUE(looks_like(px.at(b.middle.x, b.middle.y), STOCK_ICON));
}

// A lost device may first show when the frame is made or read, not only at
// EndDraw: the target and its bitmaps must go then too, or every later paint
// would fail on the dead target.
TEST_F(Render, ALostDeviceWhereTheFrameIsMadeOrReadMakesTheTargetAnew) {
  enum class Call { make_frame, frame_bitmap };
  struct Case {
    const char* what;
    Call failing;
    HRESULT error;
    HRESULT reported;
  };
  // The lost device is reported as S_OK in either place, while running out of memory is passed on.
  // The checks after the paint are the same for all three: target, frame and bitmaps are gone.
  const Case cases[] = {
      {"making the frame: lost device", Call::make_frame, RECREATE_TARGET, S_OK},
      {"making the frame: out of memory", Call::make_frame, E_OUTOFMEMORY, E_OUTOFMEMORY},
      {"reading the frame: lost device", Call::frame_bitmap, RECREATE_TARGET, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CachedScene s;
    new_canvas(s.wide.layout);
    canvas_size_ = layout::window_size(s.wide.layout);
    ASSERT_EQ(render::paint(renderer(), s.narrow), S_OK);

    // From here on the calls fail on the target the device was lost with.
    const win::ComPtr<ID2D1RenderTarget> lost = renderer().target;
    const render::FrameCalls direct = render::direct_frame_calls();
    render::FrameCalls& calls = renderer().frame_calls;
    calls = direct;
    if (c.failing == Call::make_frame)
      calls.make_frame = [&](ID2D1RenderTarget* target, D2D1_SIZE_U pixels,
                             ID2D1BitmapRenderTarget** frame) {
        // The failure is tied to the old target and not to a count of calls, so the calls work
        // again as soon as a new target is there, as they would after a real loss.
        return target == lost.Get() ? c.error : direct.make_frame(target, pixels, frame);
      };
    else
      calls.frame_bitmap = [&](ID2D1BitmapRenderTarget* frame, ID2D1Bitmap** bitmap) {
        // This call is not given the target, so it asks the renderer for its present one.
        return renderer().target.Get() == lost.Get() ? c.error : direct.frame_bitmap(frame, bitmap);
      };

    // The wide input needs a frame of another size than the narrow one left behind, so this paint
    // is sure to reach the call that makes a frame.
    EXPECT_EQ(render::paint(renderer(), s.wide), c.reported);
    EXPECT_FALSE(renderer().target);
    EXPECT_FALSE(renderer().frame);
    EXPECT_TRUE(DeviceBitmaps(renderer()).made.empty());

    // The next paint makes a new target, and every bitmap again from the
    // window's pixel caches.
    const Pixels px = paint(s.wide);
    EXPECT_NE(renderer().target.Get(), lost.Get());
    EXPECT_EQ(DeviceBitmaps(renderer()).made.size(), 3u);
    const CellProbe a = probe(s.wide.layout, 0, 0);
    EXPECT_TRUE(looks_like(px.at(a.middle.x, a.middle.y), OWN_ICON));
    // The replaced calls refer to variables of this loop, which end with the turn; the direct
    // calls must be back before that.
    calls = direct;
  }
}

// Pixels that differ between two paints, inside the rectangles or outside.
struct Differences {
  int inside = 0;
  int outside = 0;
};
Differences differences(const Pixels& x, const Pixels& y, const std::vector<Rect>& rects) {
  Differences d;
  for (int py = 0; py < x.height; ++py) {
    for (int px = 0; px < x.width; ++px) {
      // A difference of 1 in a channel is taken as rounding when colours are blended, but alpha
      // must match exactly. Tests that allow no difference at all use pixels_apart instead.
      if (channel_distance(x.at(px, py), y.at(px, py)) <= 1 && x.alpha(px, py) == y.alpha(px, py))
        continue;
      // A pixel in several rectangles is counted once. With an empty list of rectangles nothing is
      // inside, so each difference counts as outside; one check below uses that to compare whole
      // pictures.
      const bool in = std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
        return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
      });
      ++(in ? d.inside : d.outside);
    }
  }
  return d;
}

// Hovering redraws the cells the focus left and entered and the top bar;
// everything else must stay as the last paint left it, and what is redrawn
// must look as a whole paint would draw it.
TEST_F(Render, ARepaintDrawsOnlyTheChangedAreasAndTheyLookAsInAWholePaint) {
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "list" : "tiles");
    Scene scene = tile_scene(96);
    for (std::uint16_t col = 0; col < 4; ++col)
      scene.add(tile_at(0, col, "メモ " + std::to_string(col)));
    scene.add(tile_at(1, 1, "two\nlines")).style.band = model::BandOpacity{70};
    scene.settings.name_outline = 0x000000;
    scene.settings.background = picture_background(model::Fit::fill);
    if (list) scene.tabs[0].view = model::View::list;
    render::PaintInput before = scene.input();
    before.picture = stripes();
    before.hot_cell = layout::Cell{0, 0};
    const Pixels first = paint(before);

    // Two things change against the first input: the hovered cell and the text in the top bar. The
    // areas tested below are those where the two must show.
    render::PaintInput after = before;
    after.hot_cell = layout::Cell{1, 1};
    after.top_text = "C:\\Apps\\tile1_1.exe";
    const layout::Layout& l = after.layout;
    // Where a cell's tile is drawn: its cell, or its line of the list.
    const auto place = [&](layout::Cell cell) {
      if (!list) return layout::cell_rect(l, cell.row, cell.col);
      const auto& order = after.list_order;
      const auto at =
          static_cast<std::uint64_t>(std::find(order.begin(), order.end(), cell) - order.begin());
      // The list works with the position among the occupied cells, not with the cell. Both cells
      // asked for here are occupied, so the search finds them.
      return layout::list_entry_rect(l, at, order.size());
    };
    const Rect a = place(*before.hot_cell);
    const Rect b = place(*after.hot_cell);
    const Rect bar = layout::frame_rects(l)[0];
    struct Case {
      const char* what;
      std::vector<Rect> changed;
    };
    // Each case names less, exactly or more than what changed. In the first, the tile that lost
    // the hover is not named, so it has to keep its old look. The last reaches far beyond the
    // window and has to be cut to it.
    const Case cases[] = {
        {"the entered tile alone", {b}},
        {"the top bar and both tiles, apart", {bar, a, b}},
        {"their bounds", {{bar.left, bar.top, bar.right, std::max(a.bottom, b.bottom)}}},
        {"reaching past the window", {{b.left, b.top, b.right + 5000, b.bottom + 5000}}},
    };
    new_canvas(l);
    // Drawn on an empty canvas, this is how the second state looks when nothing is taken over from
    // an earlier paint.
    const Pixels whole = paint(after);
    // These two guard the test itself: if hovering or the new text changed no pixels, the
    // comparisons below would hold without anything being redrawn.
    ASSERT_GT(differences(first, whole, {b}).inside, 0);
    ASSERT_GT(differences(first, whole, {bar}).inside, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      new_canvas(l);
      paint(before);
      const Pixels partial = paint(after, S_OK, c.changed);
      // Together the two checks say the whole rule: inside the named rectangles the result is the
      // new state, outside it is still the old one.
      EXPECT_EQ(differences(partial, whole, c.changed).inside, 0);
      EXPECT_EQ(differences(partial, first, c.changed).outside, 0);
    }
    // A new frame holds nothing to keep: all of it is drawn.
    new_canvas(l);
    // A rectangle is named, but the canvas is new and has no earlier picture to keep around it.
    // Keeping to the rectangle would leave the rest undrawn.
    const Pixels fresh = paint(after, S_OK, {b});
    EXPECT_EQ(differences(fresh, whole, {}).outside, 0);
  }
}

// --- Kept frames and names ------------------------------------------------------

// A library of two tabs whose first shows every kind of thing a cell can
// carry: an icon of its own, one still loading, names with an outline, a
// band, a colour of its own, and an empty cell.
Scene kept_scene(model::Theme theme, std::uint32_t dpi, bool picture, bool list) {
  Scene scene = tile_scene(dpi);
  scene.settings.theme = theme;
  scene.settings.name_outline = 0x000000;
  if (picture) scene.settings.background = picture_background(model::Fit::fill);
  scene.tabs.resize(2);
  scene.tabs[0].name = "アプリ";
  scene.tabs[1].name = "二";
  if (list) scene.tabs[0].view = model::View::list;
  scene.add(tile_at(0, 0, "メモ帳"));
  scene.add(tile_at(0, 1, "Program\nnotes"));
  model::Item& styled = scene.add(tile_at(1, 2, "色つき"));
  styled.style.bg = TILE_BG;
  styled.style.band = model::BandOpacity{70};
  styled.style.outline = model::OutlineNone{};  // a name all fill, on no sheet
  scene.add(tile_at(2, 3, "とても長いタイルの名前です"));
  scene.tabs[1].items = {tile_at(0, 0, "other"), tile_at(1, 1, "x")};
  // Pixels are stored for both scales and for both icon sizes, because the sequences below switch
  // the DPI and some scenes use the list. A missing size would be drawn as an icon still loading
  // and hide a difference.
  for (const std::uint32_t at : {96u, 144u}) {
    const layout::Layout l = layout::build(scene.settings, scene.cols, scene.rows, at);
    for (const std::uint32_t side : {icons::tile_icon_size(l, {}), icons::list_icon_size(l)}) {
      scene.stock_pixels[{static_cast<std::uint8_t>(model::ItemKind::app), side}] =
          solid_image(side, side, STOCK_ICON);
      scene.icon_pixels.images[icons::request_key(scene.tabs[0].items[0], side)] =
          solid_image(side, side, OWN_ICON);
    }
  }
  return scene;
}

// The paint input of the scene with one of its tabs shown.
render::PaintInput tab_input(const Scene& scene, std::size_t tab) {
  // Starts from the scene's input, which describes the first tab, and replaces what depends on the
  // tab shown. The input goes on pointing into the scene, so the scene must live as long as it
  // does.
  render::PaintInput in = scene.input();
  const model::Tab& shown = scene.tabs[tab];
  in.current_tab = tab;
  in.background = shown.background ? *shown.background : scene.settings.background;
  in.list_view = shown.view == model::View::list;
  in.list_order = edit::occupied_cells(shown);
  in.picture = stripes();
  return in;
}

// Where the first tab draws the tile of a cell: its cell, or its line.
Rect place_of(const render::PaintInput& in, layout::Cell cell) {
  if (!in.list_view) return layout::cell_rect(in.layout, cell.row, cell.col);
  const auto& order = in.list_order;
  const auto at =
      static_cast<std::uint64_t>(std::find(order.begin(), order.end(), cell) - order.begin());
  // If the cell holds no tile, the search ends at the list's length, and the rectangle asked for
  // is that after the last row. Callers name occupied cells.
  return layout::list_entry_rect(in.layout, at, order.size());
}

// One paint of a sequence, with the scene it reads and the rectangles the
// window would have invalidated (none: all of it), and the tabs of the scene
// whose pages are drawn ahead after it, a cell at a time.
struct Step {
  // The input points into the scene, so the step owns a share of it. Without that, a scene made by
  // edited() would be gone before its step is painted.
  std::shared_ptr<const Scene> scene;
  render::PaintInput in;
  std::vector<Rect> changed;
  std::vector<std::size_t> ahead;
};

Step whole(std::shared_ptr<const Scene> scene, std::size_t tab = 0) {
  // The input is made before the pointer is moved into the step, as scene is empty afterwards.
  // Moving the pointer leaves the scene itself in place, so the input's own pointers stay good.
  render::PaintInput in = tab_input(*scene, tab);
  return {std::move(scene), std::move(in), {}, {}};
}

Step then_ahead(Step step, std::vector<std::size_t> tabs) {
  step.ahead = std::move(tabs);
  return step;
}

template <class Edit>
std::shared_ptr<const Scene> edited(const Scene& scene, Edit edit) {
  // The change is made on a copy, so steps that still use the old scene paint it unchanged. The
  // result is const from then on: a sequence goes from one scene to the next, never by altering
  // one.
  auto copy = std::make_shared<Scene>(scene);
  edit(*copy);
  return copy;
}

Rect tab_strip_of(const layout::Layout& l) {
  // The strip runs over the body's width, from its top to where the grid area starts.
  const Rect body = layout::body_rect(l);
  return {body.left, body.top, body.right, layout::grid_area_rect(l).top};
}

// Every pixel of the window's area that differs between two paints.
int pixels_apart(const Pixels& x, const Pixels& y, layout::Size window) {
  int n = 0;
  for (int py = 0; py < window.height; ++py)
    for (int px = 0; px < window.width; ++px) n += x.raw(px, py) != y.raw(px, py) ? 1 : 0;
  // Compared with no tolerance and with alpha. The window's size is passed in because the canvas
  // may be larger than the window, and what lies beyond it is nobody's picture.
  return n;
}

// The kept frame, the frames of other tabs, the name layers and the device
// bitmaps only spare drawing: after each kind of change, what a paint leaves
// through them is exactly what a renderer that has none of them draws.
TEST_F(Render, APaintFromTheCachesEqualsAPaintWithEveryCacheDropped) {
  struct Base {
    const char* what;
    model::Theme theme;
    std::uint32_t dpi;
    bool picture;
    bool list;
  };
  const Base bases[] = {
      {"light", model::Theme::light, 96, false, false},
      {"night", model::Theme::night, 96, false, false},
      {"picture", model::Theme::light, 96, true, false},
      {"list", model::Theme::night, 96, false, true},
      {"144 dpi", model::Theme::light, 144, true, false},
  };
  using Steps = std::function<std::vector<Step>(std::shared_ptr<const Scene>)>;
  struct Change {
    const char* what;
    Steps steps;
  };
  // Each entry turns the base scene into a sequence of paints. An empty list of changed rectangles
  // is a whole paint; the entries that fill it in name what the window would invalidate, so
  // partial paints through the caches are covered too.
  const Change changes[] = {
      {"one tile edited",
       [](auto base) {
         return std::vector{whole(base), whole(edited(*base, [](Scene& s) {
                                         s.tabs[0].items[2].name = "改名";
                                         s.tabs[0].items[2].style.fg = 0xFFFF00;
                                       }))};
       }},
      {"an icon arrived",
       [](auto base) {
         auto arrived = edited(*base, [](Scene& s) {
           const model::Item& loading = s.tabs[0].items[1];
           const layout::Layout l = s.layout();
           for (const std::uint32_t side : {icons::tile_icon_size(l, {}), icons::list_icon_size(l)})
             s.icon_pixels.images[icons::request_key(loading, side)] =
                 solid_image(side, side, BLUE);
         });
         Step step = whole(arrived);
         // Just the tile whose icon came is named; the rest of the picture has to come from the
         // frame kept from the paint before.
         step.changed = {place_of(step.in, {0, 1})};
         return std::vector{whole(base), step};
       }},
      {"hover",
       [](auto base) {
         Step enter = whole(base);
         enter.in.hot_cell = layout::Cell{1, 2};
         enter.in.top_text = "C:\\Apps\\tile1_2.exe";
         const Rect bar = layout::frame_rects(enter.in.layout)[0];
         enter.changed = {bar, place_of(enter.in, {1, 2})};
         Step move = whole(base);
         move.in.hot_cell = layout::Cell{0, 0};
         // The cell that was left, the one entered and the top bar are all named. Leaving out the
         // first would keep its hover look on the screen.
         move.changed = {bar, place_of(move.in, {1, 2}), place_of(move.in, {0, 0})};
         return std::vector{whole(base), enter, move};
       }},
      {"to a tab never shown and back",
       [](auto base) { return std::vector{whole(base), whole(base, 1), whole(base)}; }},
      {"a tab header hovered, then another, then none",
       [](auto base) {
         std::vector steps{whole(base), whole(base), whole(base), whole(base)};
         const Rect strip = tab_strip_of(steps[0].in.layout);
         steps[1].in.hovered_tab = 1;
         steps[2].in.hovered_tab = 0;  // the current tab's own header
         // The first paint stays whole; the later ones redraw the strip alone. The third hovers
         // the current tab and the last none, so the hovered look of the second tab has to be
         // taken back.
         for (std::size_t i = 1; i < steps.size(); ++i) steps[i].changed = {strip};
         return steps;
       }},
      {"a tile moved while another tab showed",
       [](auto base) {
         // The tile goes from (0, 0) to (2, 0) while the second tab is in front, so the page kept
         // for the first tab is out of date when it is shown again.
         return std::vector{whole(base), whole(base, 1), whole(edited(*base, [](Scene& s) {
                                                           s.tabs[0].items[0].row = 2;
                                                           s.tabs[0].items[0].col = 0;
                                                         }))};
       }},
      {"theme",
       [](auto base) {
         auto other = edited(*base, [](Scene& s) {
           s.settings.theme =
               s.settings.theme == model::Theme::light ? model::Theme::night : model::Theme::light;
         });
         // Going back to the first state asks whether something kept from it is used rightly, or
         // whether something of the other theme is left in its place.
         return std::vector{whole(base), whole(other), whole(base)};
       }},
      {"DPI",
       [](auto base) {
         auto other = edited(*base, [](Scene& s) { s.dpi = s.dpi == 96 ? 144 : 96; });
         return std::vector{whole(base), whole(other), whole(base)};
       }},
      {"to a tab drawn ahead and back",
       [](auto base) {
         return std::vector{then_ahead(whole(base), {1}), whole(base, 1), whole(base)};
       }},
      {"to the first tab drawn ahead from the second",
       [](auto base) {
         return std::vector{then_ahead(whole(base, 1), {0}), whole(base)};
       }},
      {"a tile edited on a tab drawn ahead",
       [](auto base) {
         // The first tab's paint prepares the second tab's page, and then one of that page's tiles
         // changes. Showing the prepared page as it is would bring the old name back.
         return std::vector{then_ahead(whole(base), {1}),
                            whole(edited(*base,
                                         [](Scene& s) {
                                           s.tabs[1].items[1].name = "改名";
                                           s.tabs[1].items[1].style.fg = 0xFFFF00;
                                         }),
                                  1)};
       }},
      {"the theme changed after a tab was drawn ahead",
       [](auto base) {
         auto other = edited(*base, [](Scene& s) {
           s.settings.theme =
               s.settings.theme == model::Theme::light ? model::Theme::night : model::Theme::light;
         });
         return std::vector{then_ahead(whole(base), {1}), whole(other, 1)};
       }},
      {"the DPI changed after a tab was drawn ahead",
       [](auto base) {
         auto other = edited(*base, [](Scene& s) { s.dpi = s.dpi == 96 ? 144 : 96; });
         return std::vector{then_ahead(whole(base), {1}), whole(other, 1)};
       }},
  };
  auto made = render::create(nullptr);
  ASSERT_TRUE(made);
  render::Renderer& fresh_renderer = **made;
  win::ComPtr<IWICBitmap> fresh_bitmap;
  for (const Base& b : bases) {
    const auto base = std::make_shared<const Scene>(kept_scene(b.theme, b.dpi, b.picture, b.list));
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(b.what) + ", " + change.what);
      const std::vector<Step> steps = change.steps(base);
      // One canvas for the whole sequence, as the window keeps its target
      // when its DPI changes.
      layout::Size canvas;
      for (const Step& step : steps) {
        const layout::Size size = layout::window_size(step.in.layout);
        // The canvas takes the largest width and height of the sequence, so that a change from 96
        // to 144 dpi needs no new target. A new one would drop the caches that are being tested.
        canvas = {std::max(canvas.width, size.width), std::max(canvas.height, size.height)};
      }
      new_canvas(canvas);
      std::optional<Pixels> before;
      bool changed = false;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("paint " + std::to_string(i));
        const Step& step = steps[i];
        // Calls the renderer directly, because the fixture's paint() would put up a new canvas
        // whenever the window's size changes.
        ASSERT_EQ(render::paint(renderer(), step.in, step.changed), S_OK);
        const Pixels cached = read();
        // The target goes, and with it every frame, name and device bitmap.
        fresh_renderer.font_key.reset();
        new_canvas(fresh_renderer, fresh_bitmap, canvas);
        ASSERT_EQ(render::paint(fresh_renderer, step.in), S_OK);
        const Pixels fresh = read(fresh_bitmap.Get());
        const layout::Size window = layout::window_size(step.in.layout);
        EXPECT_EQ(pixels_apart(cached, fresh, window), 0);
        // Compares the reference pictures of one step and the next. If none of them differed, the
        // sequence would not put any cache to the test, which the check after the loop reports.
        if (before) changed = changed || pixels_apart(*before, fresh, window) > 0;
        before = fresh;
        for (const std::size_t tab : step.ahead) {
          render::PaintInput in = tab_input(*step.scene, tab);
          // With no time allowed, each call does a small piece of work and answers S_FALSE while
          // there is more, so the work is broken off and taken up again as often as possible.
          in.time_budget = std::chrono::milliseconds(0);
          HRESULT hr = S_FALSE;
          // The limit of 1000 turns keeps a page that never gets finished from hanging the test;
          // the ASSERT then sees S_FALSE and fails.
          for (int turn = 0; turn < 1000 && hr == S_FALSE; ++turn)
            hr = render::paint_ahead(renderer(), in, step.ahead);
          ASSERT_EQ(hr, S_OK) << "tab " << tab;
          EXPECT_TRUE(std::any_of(renderer().kept_frames.begin(), renderer().kept_frames.end(),
                                  [&](const render::KeptFrame& k) { return k.tab == tab; }))
              << "tab " << tab << " is drawn ahead";
        }
        // Drawing ahead works on a kept frame of its own. The bitmap the user would see must be
        // the same as before it, to the last bit.
        EXPECT_TRUE(read().argb == cached.argb) << "drawing ahead leaves the window as it is";
      }
      EXPECT_TRUE(changed) << "the change shows";
    }
  }
}

// Cells are drawn together step by step, the same copy of many names in one
// call: what that leaves is exactly what drawing each cell alone leaves, in
// every state, with bands and outlines, over a picture, at 144 dpi and with
// tiles that touch.
TEST_F(Render, CellsDrawnTogetherLookAsEachDrawnAlone) {
  struct Case {
    const char* what;
    model::Theme theme;
    std::uint32_t dpi;
    bool picture;
    std::uint8_t gap;
  };
  const Case cases[] = {
      {"light", model::Theme::light, 96, false, 6},
      {"night over a picture", model::Theme::night, 96, true, 6},
      {"144 dpi", model::Theme::light, 144, false, 6},
      {"touching tiles at 144 dpi", model::Theme::night, 144, true, 0},
      {"touching tiles", model::Theme::light, 96, false, 0},
  };
  auto made = render::create(nullptr);
  ASSERT_TRUE(made);
  render::Renderer& alone = **made;
  // This renderer draws each cell by itself and gives the reference; the fixture's keeps its usual
  // number of cells drawn together.
  alone.cells_together = 1;
  win::ComPtr<IWICBitmap> alone_bitmap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = kept_scene(c.theme, c.dpi, c.picture, false);
    scene.settings.tile_gap = c.gap;
    scene.cols = 6;  // more cells than a paint draws together
    scene.rows = 4;
    // Names that reach the tile's edges, in every row and column.
    for (std::uint16_t i = 0; i < 4; ++i) {
      model::Item& wide = scene.add(tile_at(3, i, "WWWWWWWWWWWW\nMMMMMMMMMM\ngggggg"));
      // Column 0 is aligned right and column 1 left, so two wide names meet at the border between
      // their tiles, at the top; columns 2 and 3 do the same at the bottom. With a gap of 0, ink
      // that left its tile would land on the neighbour.
      wide.style.halign = i % 2 ? model::HAlign::left : model::HAlign::right;
      wide.style.valign = i < 2 ? model::VAlign::top : model::VAlign::bottom;
    }
    scene.tabs[0].items[1].style.band = model::BandOpacity{40};
    render::PaintInput in = tab_input(scene, 0);
    // The hovered cell and one of the selected ones are among the wide names, so states and text
    // at the edges are drawn together as well.
    in.hot_cell = layout::Cell{3, 1};
    in.selected = {layout::Cell{0, 1}, layout::Cell{3, 2}};
    const layout::Size window = layout::window_size(in.layout);
    new_canvas(window);
    ASSERT_EQ(render::paint(renderer(), in), S_OK);
    const Pixels together = read();
    new_canvas(alone, alone_bitmap, window);
    ASSERT_EQ(render::paint(alone, in), S_OK);
    EXPECT_EQ(pixels_apart(together, read(alone_bitmap.Get()), window), 0);
  }
}

// A paint past its time leaves the cells it did not reach to the next one,
// which goes on from there; the last leaves what one paint without a budget
// leaves. Each paint draws at least one cell, so the paints come to an end.
TEST_F(Render, APaintPastItsTimeLeavesTheRestToTheNext) {
  Scene scene = kept_scene(model::Theme::light, 96, false, false);
  scene.cols = 6;
  scene.rows = 5;
  for (std::uint16_t i = 0; i < 12; ++i)  // rows 3 and 4, which the scene leaves empty
    if (i % 3 != 0) scene.add(tile_at(3 + i / 6, i % 6, "続き " + std::to_string(i)));
  render::PaintInput in = tab_input(scene, 0);
  const layout::Size window = layout::window_size(in.layout);
  auto made = render::create(nullptr);
  ASSERT_TRUE(made);
  win::ComPtr<IWICBitmap> whole_bitmap;
  new_canvas(**made, whole_bitmap, window);
  ASSERT_EQ(render::paint(**made, in), S_OK);
  // The reference is painted by another renderer in one go, before the budget is set, so it shows
  // the finished picture with nothing left over.
  const Pixels whole = read(whole_bitmap.Get());

  // With no time at all each paint stops as early as it may, which gives the largest number of
  // paints for the same picture.
  in.time_budget = std::chrono::milliseconds(0);
  new_canvas(window);
  const std::size_t cells = std::size_t{scene.cols} * scene.rows;
  std::size_t paints = 0;
  HRESULT hr = S_FALSE;
  // The grid has 30 cells and each paint draws at least one, so more than 30 paints would mean
  // that one of them got nowhere. The loop then ends after 31 and the result check fails instead
  // of running for ever.
  while (hr == S_FALSE && paints <= cells) {
    hr = render::paint(renderer(), in);
    ++paints;
  }
  EXPECT_EQ(hr, S_OK);
  // If the first paint had finished everything, the budget would not have been used, and the
  // comparison below would say nothing about going on from where a paint stopped.
  EXPECT_GT(paints, 1u);
  EXPECT_EQ(pixels_apart(read(), whole, window), 0);
}

// The sheets of names stay within their budget: past it, names composed
// longest ago give their places to new ones, while what the last paint
// composed stays; they go with the target.
TEST_F(Render, NameSheetsStayWithinTheirBudgetAndTheOldestGoFirst) {
  constexpr std::size_t TABS = 10;
  constexpr std::uint16_t SIDE = 3;
  Scene scene = tile_scene(144);
  scene.cols = SIDE;
  scene.rows = SIDE;
  scene.settings.tile_dip = layout::MAX_TILE_DIP;  // large layers: the budget is reached soon
  // An outline is needed here, because a name without one is not put on a sheet at all.
  scene.settings.name_outline = 0x000000;
  scene.tabs.resize(TABS);
  // The numbers run from t * 10 to t * 10 + 8, so no name occurs twice in the ten tabs, and 90
  // names compete for the budget. Equal names could otherwise share one entry.
  for (std::size_t t = 0; t < TABS; ++t)
    for (std::uint16_t i = 0; i < SIDE * SIDE; ++i)
      scene.tabs[t].items.push_back(tile_at(i / SIDE, i % SIDE, "名前 " + std::to_string(t * 10 + i)));
  // A count that grows when a sheet is made, so an unchanged value shows that a paint found its
  // names already composed.
  const auto sheets_made = [&] { return renderer().names.next_sheet; };
  const render::NameCache& cache = renderer().names;
  bool trimmed = false;
  for (std::size_t t = 0; t < TABS; ++t) {
    paint(tab_input(scene, t));
    // The budget may be passed in one situation: when each sheet held was used by the paint just
    // done. Dropping one of those would take away names the current picture needs.
    const bool all_in_use = std::all_of(cache.sheets.begin(), cache.sheets.end(), [&](const auto& s) {
      return s.used == renderer().paints;
    });
    EXPECT_TRUE(cache.bytes <= render::NameCache::BUDGET_BYTES || all_in_use) << "tab " << t;
    // Added up again from the parts after each tab, because names and sheets are both added and
    // dropped here, and a total that drifts would make trimming start too soon or too late.
    std::size_t bytes = 0;
    for (const render::NameSheet& sheet : cache.sheets) bytes += sheet.bytes();
    for (const auto& [key, name] : cache.names) bytes += name.bytes;
    EXPECT_EQ(cache.bytes, bytes);
    // After tab t, 9 names for each tab have been asked for. Holding fewer than that means some
    // were dropped, which has to happen at least once for the rest of the test to mean anything.
    trimmed = trimmed || cache.names.size() < (t + 1) * SIDE * SIDE;
  }
  ASSERT_TRUE(trimmed) << "the budget was reached";
  // The tab shown last, and the one before it, are composed from what is kept.
  for (const std::size_t t : {TABS - 1, TABS - 2}) {
    const auto before = sheets_made();
    const std::size_t names = cache.names.size();
    paint(tab_input(scene, t));
    // Neither a new sheet nor a change in the number of names: both tabs are drawn from what was
    // kept, so the names used most recently survived the trimming.
    EXPECT_EQ(sheets_made(), before) << "tab " << t;
    EXPECT_EQ(cache.names.size(), names);
  }
  // Names of the first tab gave their places to later ones and are drawn
  // anew.
  const auto first_tabs = [&] {
    // Counts the names held that belong to the first tab by their text, which is possible because
    // each text is used once.
    return std::count_if(cache.names.begin(), cache.names.end(), [&](const auto& entry) {
      return std::any_of(scene.tabs[0].items.begin(), scene.tabs[0].items.end(),
                         [&](const model::Item& item) { return item.name == entry.first.text; });
    });
  };
  EXPECT_LT(first_tabs(), SIDE * SIDE);
  const render::PaintInput first = tab_input(scene, 0);
  const Pixels again = paint(first);
  EXPECT_EQ(first_tabs(), SIDE * SIDE);
  // Drawn over places that other names left, they look as drawn anew.
  auto made = render::create(nullptr);
  ASSERT_TRUE(made);
  win::ComPtr<IWICBitmap> fresh_bitmap;
  const layout::Size window = layout::window_size(first.layout);
  new_canvas(**made, fresh_bitmap, window);
  ASSERT_EQ(render::paint(**made, first), S_OK);
  // The places on a sheet are used again for other names. Remains of an earlier name would show up
  // here as pixels that a renderer with empty sheets does not draw.
  EXPECT_EQ(pixels_apart(again, read(fresh_bitmap.Get()), window), 0);

  render::discard_target(renderer());
  EXPECT_TRUE(cache.names.empty());
  EXPECT_TRUE(cache.sheets.empty());
  EXPECT_EQ(cache.bytes, 0u);
}

// Names without an outline keep only their text layouts, on no sheet: they
// count against the same budget and go by the same age, one by one.
TEST_F(Render, NamesWithoutASheetAreTrimmedByTheirAgeToo) {
  // Six entries of a quarter each make one and a half budgets. Three are expected to stay:
  // dropping the two oldest would leave four quarters, and trimming goes on below that to three.
  constexpr std::size_t QUARTER = render::NameCache::BUDGET_BYTES / 4;
  render::Renderer& r = renderer();
  render::NameCache& cache = r.names;
  // Puts an entry straight into the cache and counts its bytes by hand, as the total is not worked
  // out from the entries. No text layout is needed, since trimming goes by age and size.
  const auto add = [&](const char* text, std::uint64_t used) {
    render::NameKey key;
    key.text = text;
    render::NameLayers name;
    name.bytes = QUARTER;
    name.used = used;
    cache.names.emplace(key, std::move(name));
    cache.bytes += QUARTER;
  };
  add("third", 3);
  add("first", 1);
  add("now", 5);
  add("second", 2);
  add("fourth", 4);
  add("also now", 5);
  // This makes the two entries with age 5 the ones used by the current paint. The entries were
  // added out of order, so trimming has to go by their age and not by the order in the map.
  r.paints = 5;
  render::trim_names(r);
  std::vector<std::string> left;
  for (const auto& [key, name] : cache.names) left.push_back(key.text);
  // Sorted because the order of the map says nothing here; only which names are left matters.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"also now", "fourth", "now"}));
  EXPECT_EQ(cache.bytes, 3 * QUARTER);
  // Within the budget nothing goes, however old.
  r.paints = 9;
  render::trim_names(r);
  EXPECT_EQ(cache.names.size(), 3u);
}

// Plain addresses in a fixed order, for comparing two moments place by place. They hold no
// reference, so they must not be used after the renderer has replaced its formats.
std::vector<IDWriteTextFormat*> formats_of(const render::Renderer& r) {
  return {r.formats.title.Get(), r.formats.name.Get(), r.formats.tab.Get(),
          r.formats.tab_active.Get(), r.formats.glyph.Get()};
}

TEST_F(Render, FormatsAreMadeAgainOnlyForANewDpiOrWindowFont) {
  Scene scene;
  render::PaintInput in = scene.input();
  paint(in);
  const std::vector<IDWriteTextFormat*> first = formats_of(renderer());
  for (IDWriteTextFormat* format : first) ASSERT_NE(format, nullptr);
  paint(in);
  EXPECT_EQ(formats_of(renderer()), first);

  // Each place must hold a format, and another one than before. One that was kept or one that is
  // missing makes the whole answer false.
  auto all_new = [](const std::vector<IDWriteTextFormat*>& before,
                    const std::vector<IDWriteTextFormat*>& after) {
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] == after[i] || !after[i]) return false;
    return true;
  };
  // One font changes and all five formats are expected to be new: they are made as one set, not
  // singly.
  in.fonts.tab.italic = true;
  paint(in);
  const std::vector<IDWriteTextFormat*> italic = formats_of(renderer());
  EXPECT_TRUE(all_new(first, italic));
  EXPECT_EQ(renderer().formats.tab->GetFontStyle(), DWRITE_FONT_STYLE_ITALIC);

  scene.dpi = 144;
  render::PaintInput at_144 = scene.input();
  // The italic font is carried over, so that the DPI is the only difference to the paint before.
  at_144.fonts = in.fonts;
  paint(at_144);
  EXPECT_TRUE(all_new(italic, formats_of(renderer())));
  // 9.75 pt at 144 dpi; the pin glyph is 0.6 of the button.
  EXPECT_FLOAT_EQ(renderer().formats.title->GetFontSize(), 9.75f * 2);
  EXPECT_FLOAT_EQ(renderer().formats.glyph->GetFontSize(),
                  0.6f * static_cast<float>(at_144.layout.button));
  EXPECT_EQ(renderer().formats.tab_active->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
  EXPECT_EQ(renderer().formats.title->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_LEADING);
}

// Sizes a hand-edited file may hold: each is drawn within its bounds or at
// its default, the paint completes, and the file's values stay as they are.
TEST_F(Render, FontSizesAndLineSpacingFromTheFileAreDrawnWithinBounds) {
  // At 96 dpi a point is 4/3 of a pixel, so the default sizes expected below are 13 pixels for
  // 9.75 pt and 12 for 9 pt.
  const float pixels_per_point = 96.0f / 72.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Scene scene = tile_scene(96);
  // Sizes that are too large are drawn at the largest size allowed, while zero, negative ones and
  // those that are not a number fall back to the default. The same values are tried in the
  // settings and in single tiles, for the size as well as for the line spacing.
  scene.settings.fonts.title.size_pt = 1e35f;
  scene.settings.fonts.tab.size_pt = 3e38f;
  scene.settings.fonts.tab_active.size_pt = -12;
  scene.settings.fonts.name.size_pt = 0;
  scene.settings.name_line = 3e38f;
  scene.tabs.resize(2);
  model::Item& huge = scene.add(tile_at(0, 0, "大きな名前"));
  huge.style.size_pt = 3e38f;
  huge.style.line = 1e35f;
  model::Item& none = scene.add(tile_at(0, 1, "名前"));
  none.style.size_pt = nan;
  none.style.line = -1;
  const render::PaintInput in = scene.input();
  const Pixels px = paint(in);
  // The bounds apply while drawing. If they were written back, a later save would put other values
  // in the user's file.
  EXPECT_EQ(in.fonts, scene.settings.fonts);
  EXPECT_FLOAT_EQ(renderer().formats.title->GetFontSize(), render::MAX_FONT_PT * pixels_per_point);
  EXPECT_FLOAT_EQ(renderer().formats.tab->GetFontSize(), render::MAX_FONT_PT * pixels_per_point);
  EXPECT_FLOAT_EQ(renderer().formats.tab_active->GetFontSize(), 9.75f * pixels_per_point);
  EXPECT_FLOAT_EQ(renderer().formats.name->GetFontSize(), 9.0f * pixels_per_point);
  // The name whose sizes fell back is drawn at the default size.
  EXPECT_GT(px.count(layout::tile_rect(in.layout, 0, 1), ink_of(0xFFFFFF, 24)), 20);
}

TEST_F(Render, AFontThatCannotBeMadeEndsThePaintBeforeAnythingIsDrawn) {
  refuse_a_face();
  // Pointers to the members, so that one loop can spoil each of the four fonts in turn, in an
  // input that is otherwise good.
  model::FontSpec model::FontSet::*const fonts[] = {&model::FontSet::title, &model::FontSet::name,
                                                    &model::FontSet::tab,
                                                    &model::FontSet::tab_active};
  for (model::FontSpec model::FontSet::*const font : fonts) {
    Scene scene;
    render::PaintInput in = scene.input();
    paint(in);
    // The good paint before this made a full set of formats, which is the set that has to be there
    // after the failure.
    const std::vector<IDWriteTextFormat*> before = formats_of(renderer());
    (in.fonts.*font).face = win::to_utf8(RefusingFactory::REFUSED_FACE);
    // On a fresh canvas, anything the failing paint drew would show. An alpha of 0 in the corner
    // and in the middle means that not even the background was drawn.
    new_canvas(in.layout);
    EXPECT_TRUE(FAILED(render::paint(renderer(), in)));
    const Pixels px = read();
    EXPECT_EQ(px.alpha(0, 0), 0);
    EXPECT_EQ(px.alpha(px.width / 2, px.height / 2), 0);
    // The formats and the key that describes them must change together or not at all. A key with
    // the new fonts beside the old formats would make the next paint believe that nothing needs to
    // be made.
    EXPECT_EQ(formats_of(renderer()), before);
    EXPECT_EQ(renderer().font_key->fonts, scene.settings.fonts);
  }
}

// A hidden window of its own, for the renderer's window target.
class Window {
 public:
  // STATIC is a window class the system provides, so none has to be registered. A popup without a
  // border or title has a client area of the size given, which the tests compare with the
  // target's, and without WS_VISIBLE it is not shown.
  explicit Window(int width = 400, int height = 300)
      : hwnd_(CreateWindowExW(0, L"STATIC", L"render test", WS_POPUP, 0, 0, width, height, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// Needs a window target; the tests make sure that there is one before they ask for its size.
D2D1_SIZE_U pixel_size(const render::Renderer& r) { return r.hwnd_target->GetPixelSize(); }

TEST(RenderWindow, TheTargetIsSizedFromTheLayoutAndNeverEmpty) {
  // Declared first so that it is destroyed last, after the window and the renderer with its COM
  // objects.
  const ComApartment com;
  const Window window;
  ASSERT_TRUE(window.get());
  auto made = render::create(window.get());
  ASSERT_TRUE(made);
  render::Renderer& r = **made;
  render::resize(r, 50, 50);  // without a target: nothing to do
  EXPECT_FALSE(r.target);

  // The empty layout asks for a size of 0 by 0 and gets 1 by 1, although the window is 400 by 300.
  // So the size comes from the layout here, and the target is usable even then.
  ASSERT_TRUE(render::ensure_target(r, layout::Layout{}));
  EXPECT_EQ(pixel_size(r).width, 1u);
  EXPECT_EQ(pixel_size(r).height, 1u);
  // A minimised window reports a size of 0 by 0, so resizing has the same lower limit of one pixel
  // as creating.
  render::resize(r, 0, 0);
  EXPECT_EQ(pixel_size(r).width, 1u);
  EXPECT_EQ(pixel_size(r).height, 1u);
  render::resize(r, 300, 200);
  EXPECT_EQ(pixel_size(r).width, 300u);
  EXPECT_EQ(pixel_size(r).height, 200u);

  // A whole paint on the window, then a lost device: the next paint makes a
  // new target of the layout's size.
  Scene scene;
  const render::PaintInput in = scene.input();
  const layout::Size size = layout::window_size(in.layout);
  // Without this the target of 300 by 200 would stay in use; now the paint has to make its own,
  // and the size can be compared with the layout's.
  render::discard_target(r);
  EXPECT_EQ(render::paint(r, in), S_OK);
  ASSERT_TRUE(r.hwnd_target);
  EXPECT_EQ(pixel_size(r).width, static_cast<UINT32>(size.width));
  EXPECT_EQ(pixel_size(r).height, static_cast<UINT32>(size.height));
  // Dropping the target must clear the window target as well as the general one, because the next
  // paint makes both again.
  EXPECT_EQ(render::end_frame(r, RECREATE_TARGET), S_OK);
  EXPECT_FALSE(r.hwnd_target);
  EXPECT_EQ(render::paint(r, in), S_OK);
  EXPECT_TRUE(r.hwnd_target);
}

// A window kept inside its work area is smaller than its layout: its target
// has the window's size, so that what is drawn is not squeezed into it and
// stays where the mouse finds it.
TEST(RenderWindow, AWindowSmallerThanItsLayoutGetsATargetOfItsOwnSize) {
  const ComApartment com;
  const Window window(200, 150);
  ASSERT_TRUE(window.get());
  auto made = render::create(window.get());
  ASSERT_TRUE(made);
  render::Renderer& r = **made;
  Scene scene;
  // Makes sure of the premise: if the layout fitted into 200 pixels, the size checks below would
  // hold for a target sized from the layout too.
  ASSERT_GT(layout::window_size(scene.layout()).width, 200);
  EXPECT_EQ(render::paint(r, scene.input()), S_OK);
  ASSERT_TRUE(r.hwnd_target);
  // The layout asks for more, and the target keeps to the window's client area. A larger target
  // would be scaled down when shown, and a tile would no longer lie where the layout says it is.
  EXPECT_EQ(pixel_size(r).width, 200u);
  EXPECT_EQ(pixel_size(r).height, 150u);
}

}  // namespace
