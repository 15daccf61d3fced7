// The icon pipeline under Windows: pictures and icon files decoded from bytes
// made here (by the imaging component's encoders or by hand), headers that
// claim more than they hold, the icon sources of each kind of tile, and the
// pool of workers posting its results to a window.
#include "app/render/icons.h"

#include <gtest/gtest.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "app/render/image_wic.h"
#include "app/win/util.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "tests/app/render/picture_bytes.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;
using icons::Image;
using Bytes = std::vector<std::uint8_t>;

// Every test runs in a single-threaded apartment, as the program's callers do.
class Icons : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }
};

// --- Pixels and fixtures ----------------------------------------------------

using test::Bgra;
using test::bitmap_entry;
using test::encode;
using test::ico_file;
using test::IcoImage;
using test::jpeg_claiming;
using test::make_image;
using test::premultiplied;
using test::put16;
using test::put32;
using test::same_pixels;
using test::solid;
using test::wic_factory;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The PNG with its header chunk claiming another size, its checksum made good
// again so that the claim is believed.
Bytes png_claiming(Bytes png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
  auto be32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = (v >> (24 - 8 * i)) & 0xFF;
  };
  be32(16, width);
  be32(20, height);
  be32(29, crc32(&png[12], 17));
  return png;
}

// A BMP file (14-byte file header, then BITMAPINFOHEADER) claiming a size.
Bytes bmp_claiming(Bytes bmp, std::int32_t width, std::int32_t height) {
  put32(bmp, 18, static_cast<std::uint32_t>(width));
  put32(bmp, 22, static_cast<std::uint32_t>(height));
  return bmp;
}

class TempFolder : public Icons {
 protected:
  void SetUp() override {
    Icons::SetUp();
    dir_ = test::fresh_temp_path(L"icons");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    Icons::TearDown();
  }
  fs::path write(const wchar_t* name, const Bytes& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  fs::path dir_;
};

// A straight-alpha picture with opaque, half-transparent and clear pixels.
Image test_picture(std::uint32_t w, std::uint32_t h) {
  return make_image(w, h, [](std::uint32_t x, std::uint32_t y) {
    const auto a = static_cast<std::uint8_t>(x % 3 == 0 ? 255 : x % 3 == 1 ? 128 : 0);
    return Bgra{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y), 200, a};
  });
}

Image opaque(Image image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

// --- Decoding -------------------------------------------------------------

using DecodeImage = TempFolder;

TEST_F(DecodeImage, EachFormatToPremultipliedRowsTopDown) {
  const Image picture = test_picture(5, 3);
  const Image icon = test_picture(16, 16);
  struct Case {
    const char* what;
    Bytes bytes;
    Image expected;
    int tolerance;
  };
  const Case cases[] = {
      {"PNG", encode(GUID_ContainerFormatPng, picture), premultiplied(picture), 1},
      // A 32-bit BMP has no alpha to speak of: every pixel is opaque.
      {"BMP", encode(GUID_ContainerFormatBmp, opaque(picture)), opaque(picture), 0},
      {"JPEG", encode(GUID_ContainerFormatJpeg, solid(16, 8, {30, 120, 220, 255})),
       solid(16, 8, {30, 120, 220, 255}), 6},
      {"TIFF", encode(GUID_ContainerFormatTiff, opaque(picture)), opaque(picture), 1},
      // A palette of the encoder's own choice.
      {"GIF", encode(GUID_ContainerFormatGif, solid(4, 4, {0, 0, 255, 255})),
       solid(4, 4, {0, 0, 255, 255}), 8},
      {"ICO of 32-bit bitmaps", ico_file({bitmap_entry(icon)}), premultiplied(icon), 1},
      {"ICO holding a PNG", ico_file({{16, encode(GUID_ContainerFormatPng, icon)}}),
       premultiplied(icon), 1},
      {"ICO: the first image only",
       ico_file({bitmap_entry(icon), bitmap_entry(solid(32, 32, {0, 0, 255, 255}))}),
       premultiplied(icon), 1},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    EXPECT_TRUE(same_pixels(icons::decode_image_bytes(c.bytes, 4096), c.expected, c.tolerance))
        << c.what;
    const fs::path file = write(L"絵.bin", c.bytes);  // a name beyond the ANSI code page
    EXPECT_TRUE(same_pixels(icons::decode_image_file(file, 4096), c.expected, c.tolerance))
        << c.what << " from a file";
  }
}

TEST_F(DecodeImage, ScaledDownSoThatNeitherSideExceedsTheLimit) {
  struct Case {
    std::uint32_t w, h, limit, expected_w, expected_h;
  };
  const Case cases[] = {
      {5000, 2500, 4096, 4096, 2048},
      {300, 200, 512, 300, 200},
      {1, 3000, 512, 1, 512},
      {40, 10, 8, 8, 2},
  };
  const Bgra colour{10, 150, 250, 255};
  for (const Case& c : cases) {
    const Bytes png = encode(GUID_ContainerFormatPng, solid(c.w, c.h, colour));
    EXPECT_TRUE(same_pixels(icons::decode_image_bytes(png, c.limit),
                            solid(c.expected_w, c.expected_h, colour), 1))
        << c.w << " x " << c.h << " at " << c.limit;
  }
  // Unscaled, every pixel is kept as it was.
  const Image picture = test_picture(300, 200);
  EXPECT_TRUE(same_pixels(icons::decode_image_bytes(encode(GUID_ContainerFormatPng, picture), 512),
                          premultiplied(picture), 1));
}

TEST_F(DecodeImage, NothingThatIsNoPicture) {
  const Bytes png = encode(GUID_ContainerFormatPng, test_picture(8, 8));
  const Bytes text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const Bytes cases[] = {{},
                         text,
                         Bytes(png.begin(), png.begin() + png.size() / 2),
                         Bytes(png.begin(), png.begin() + 8)};
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(icons::decode_image_bytes(bytes, 512), std::nullopt) << bytes.size() << " bytes";
    EXPECT_EQ(icons::decode_image_file(write(L"bad.png", bytes), 512), std::nullopt)
        << bytes.size() << " bytes";
  }
  EXPECT_EQ(icons::decode_image_file(dir_ / L"missing.png", 512), std::nullopt);
  EXPECT_EQ(icons::decode_image_file(dir_, 512), std::nullopt);  // a folder
}

// Headers may claim sizes that their files do not hold; neither a wrapped
// buffer size nor an allocation of what the header claims may follow.
TEST_F(DecodeImage, HeadersThatClaimMoreThanTheyHoldGiveNothing) {
  constexpr std::uint32_t kGiga = std::uint32_t{1} << 30;
  const Bytes png = encode(GUID_ContainerFormatPng, test_picture(16, 16));
  const Bytes bmp = encode(GUID_ContainerFormatBmp, opaque(test_picture(16, 16)));
  ASSERT_FALSE(png.empty() || bmp.empty());
  Bytes entry_past_end = ico_file({bitmap_entry(test_picture(16, 16))});
  put32(entry_past_end, 6 + 8, 0xFFFFFFF0);  // bytes in the image
  Bytes entry_offset_past_end = ico_file({bitmap_entry(test_picture(16, 16))});
  put32(entry_offset_past_end, 6 + 12, 0x7FFFFFF0);
  IcoImage tall = bitmap_entry(test_picture(16, 16));
  put32(tall.data, 4, 1);
  put32(tall.data, 8, 2 * kGiga);  // 1 × 2^30 colour rows and as many mask rows
  IcoImage wide = bitmap_entry(test_picture(16, 16));
  put32(wide.data, 4, 0x7FFFFFFF);
  IcoImage many = bitmap_entry(test_picture(16, 16));
  many.side = 0;  // the directory claims 256 × 256
  // A directory that lies about an image's bytes or side may still give
  // the picture the file holds, never more.
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint32_t at_most = 0;  // 0: no image
  };
  const Case cases[] = {
      {"PNG of 1 x 2^30", png_claiming(png, 1, kGiga)},
      {"PNG of 2^30 x 1", png_claiming(png, kGiga, 1)},
      {"PNG of 2^31-1 squared", png_claiming(png, 0x7FFFFFFF, 0x7FFFFFFF)},
      {"PNG of 2^16 x 2^14 (4 bytes each: 2^32)", png_claiming(png, 1 << 16, 1 << 14)},
      {"BMP of 1 x 2^30", bmp_claiming(bmp, 1, static_cast<std::int32_t>(kGiga))},
      {"BMP of 1 x -2^30 (top-down)", bmp_claiming(bmp, 1, -static_cast<std::int32_t>(kGiga))},
      {"BMP of 2^16 x 2^14", bmp_claiming(bmp, 1 << 16, 1 << 14)},
      {"ICO bitmap of 1 x 2^30", ico_file({tall})},
      {"ICO bitmap of 2^31-1 x 16", ico_file({wide})},
      {"ICO holding a PNG of 1 x 2^30", ico_file({{16, png_claiming(png, 1, kGiga)}})},
      {"ICO holding a PNG of 2^16 x 2^14", ico_file({{16, png_claiming(png, 1 << 16, 1 << 14)}})},
      {"ICO entry starting past the file", entry_offset_past_end},
      {"ICO entry larger than the file", entry_past_end, 16},
      {"ICO directory claiming 256 for 16", ico_file({many}), 16},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t limit : {16u, 4096u, 0xFFFFFFFFu}) {
      const auto image = icons::decode_image_bytes(c.bytes, limit);
      if (c.at_most == 0) {
        EXPECT_EQ(image, std::nullopt) << c.what << " at " << limit;
      } else if (image) {
        EXPECT_LE(std::max(image->width, image->height), c.at_most) << c.what << " at " << limit;
        EXPECT_EQ(image->pixels.size(), std::size_t{image->width} * image->height * 4) << c.what;
      }
      const auto from_file = icons::decode_image_file(write(L"claims.bin", c.bytes), limit);
      EXPECT_EQ(from_file, image) << c.what << " from a file at " << limit;
    }
  }
}

// A BMP file header and BITMAPINFOHEADER claiming width × height pixels of
// the bit depth, with the palette such a depth has and no pixels at all: at
// 16384 × 16384 and 4 bits, 118 bytes.
Bytes bmp_header_only(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  const std::uint32_t palette = bits <= 8 ? 4u << bits : 0;
  Bytes bmp(54 + palette);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  put32(bmp, 10, static_cast<std::uint32_t>(bmp.size()));
  put32(bmp, 14, 40);
  put32(bmp, 18, static_cast<std::uint32_t>(width));
  put32(bmp, 22, static_cast<std::uint32_t>(height));
  put16(bmp, 26, 1);
  put16(bmp, 28, bits);
  return bmp;
}

// A GIF of one 1 × 1 image of two colours, its screen and its image claiming
// another size.
Bytes gif_claiming(std::uint16_t width, std::uint16_t height) {
  Bytes gif = {'G',  'I', 'F',  '8',  '9', 'a', 0, 0, 0, 0, 0x80, 0, 0,  // screen, 2 colours
               0,    0,   0,    255,  255, 255,                          // the colours
               0x2C, 0,   0,    0,    0,   0,   0, 0, 0, 0,              // the image
               2,    2,   0x44, 0x01, 0,                                 // clear, 0, end
               0x3B};
  put16(gif, 6, width);
  put16(gif, 8, height);
  put16(gif, 23, width);
  put16(gif, 25, height);
  return gif;
}

// Small files whose headers claim pictures of a gigabyte or more, or more
// pixels than their bytes can hold: no image, and no buffer of the claimed
// size on the way (the process's peak memory stays where it was).
TEST_F(DecodeImage, LyingHeadersGiveNothingAndAllocateNothingBig) {
  const Bytes png = encode(GUID_ContainerFormatPng, test_picture(16, 16));
  const Bytes jpeg = encode(GUID_ContainerFormatJpeg, solid(8, 8, {90, 160, 40, 255}));
  ASSERT_FALSE(png.empty());
  ASSERT_GT(jpeg.size(), 286u);
  ASSERT_LT(jpeg.size(), 1000u);
  IcoImage huge_bitmap = bitmap_entry(test_picture(16, 16));
  put32(huge_bitmap.data, 4, 16384);
  put32(huge_bitmap.data, 8, 2 * 16384);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"BMP of 16384 x 16384 at 4 bits in 118 bytes", bmp_header_only(16384, 16384, 4)},
      {"BMP of 8000 x 8000 at 32 bits without pixels", bmp_header_only(8000, 8000, 32)},
      {"BMP of 4096 x 4096 at 24 bits, top-down, without pixels", bmp_header_only(4096, -4096, 24)},
      {"PNG of 16384 x 16384", png_claiming(png, 16384, 16384)},
      {"PNG of 8000 x 8000 in a few hundred bytes", png_claiming(png, 8000, 8000)},
      {"ICO bitmap of 16384 x 16384", ico_file({huge_bitmap})},
      {"ICO holding a PNG of 8000 x 8000", ico_file({{16, png_claiming(png, 8000, 8000)}})},
      {"GIF of 16384 x 16384", gif_claiming(16384, 16384)},
      {"GIF of 65535 x 65535", gif_claiming(65535, 65535)},
      {"JPEG of 16000 x 16000 in a few hundred bytes", jpeg_claiming(jpeg, 16000, 16000)},
      {"JPEG of 65000 x 65000 in a few hundred bytes", jpeg_claiming(jpeg, 65000, 65000)},
      {"JPEG of 8000 x 8000 in a few hundred bytes", jpeg_claiming(jpeg, 8000, 8000)},
      {"JPEG of 16000 x 16000 cut to 286 bytes", jpeg_claiming(jpeg, 16000, 16000, 286)},
  };
  ASSERT_EQ(cases[0].bytes.size(), 118u);
  const test::PeakMemory before = test::peak_memory();
  ASSERT_GT(before.working_set, 0u);
  for (const Case& c : cases) {
    EXPECT_EQ(icons::decode_image_bytes(c.bytes, 4096), std::nullopt) << c.what;
    EXPECT_EQ(icons::decode_image_file(write(L"lies.bin", c.bytes), 4096), std::nullopt)
        << c.what << " from a file";
  }
  const test::PeakMemory after = test::peak_memory();
  constexpr std::uint64_t kSmall = 32 << 20;
  EXPECT_LT(after.working_set - before.working_set, kSmall)
      << before.working_set << " -> " << after.working_set;
  EXPECT_LT(after.committed - before.committed, kSmall)
      << before.committed << " -> " << after.committed;
}

// What the test's own bitmap sources share: a claimed size, premultiplied
// pixels, and a life on the test's stack.
class TestSource : public IWICBitmapSource {
 public:
  TestSource(UINT width, UINT height) : width_(width), height_(height) {}
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
    *width = width_;
    *height = height_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
    *format = GUID_WICPixelFormat32bppPBGRA;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
    *x = *y = 96;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
  }

 protected:
  UINT width_, height_;

 private:
  ULONG refs_ = 1;
};

// A bitmap source of the test's own that claims a size and counts the pixel
// copies asked of it.
class ClaimingSource : public TestSource {
 public:
  ClaimingSource(UINT width, UINT height, Bytes pixels = {})
      : TestSource(width, height), pixels_(std::move(pixels)) {}
  int copies = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource)) {
      *out = static_cast<IWICBitmapSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size,
                                       BYTE* out) override {
    ++copies;
    const WICRect whole{0, 0, static_cast<INT>(width_), static_cast<INT>(height_)};
    const WICRect r = rect ? *rect : whole;
    if (pixels_.size() < std::size_t{width_} * height_ * 4 ||
        std::uint64_t{stride} * (r.Height - 1) + r.Width * 4 > size)
      return E_INVALIDARG;
    for (INT y = 0; y < r.Height; ++y)
      std::memcpy(out + std::size_t{stride} * y,
                  &pixels_[((r.Y + y) * std::size_t{width_} + r.X) * 4], r.Width * 4);
    return S_OK;
  }

 private:
  Bytes pixels_;
};

TEST_F(Icons, PixelsAreCopiedOnlyIntoABufferOfTheWholeCheckedSize) {
  const Image honest = premultiplied(test_picture(3, 2));
  ClaimingSource source(3, 2, honest.pixels);
  EXPECT_TRUE(same_pixels(icons::to_pbgra_pixels(&source), honest));
  EXPECT_GE(source.copies, 1);

  // 2^16 × 2^14 pixels of 4 bytes are 2^32 bytes: 0 in 32-bit arithmetic.
  const std::pair<UINT, UINT> claims[] = {
      {1 << 16, 1 << 14}, {1, 1u << 30}, {0xFFFFFFFF, 0xFFFFFFFF}, {0, 5}};
  for (const auto& [w, h] : claims) {
    ClaimingSource liar(w, h);
    EXPECT_EQ(icons::to_pbgra_pixels(&liar), std::nullopt) << w << " x " << h;
    EXPECT_EQ(liar.copies, 0) << w << " x " << h;
  }
  EXPECT_EQ(icons::to_pbgra_pixels(nullptr), std::nullopt);
}

// A decoder's frame of one colour that also decodes at 1/2, 1/4 and 1/8 of
// its sides (or not at all when `scales` is false), counting what it is
// asked: whole-frame reads and the sizes read through the transform.
class ScalingFrame : public TestSource, public IWICBitmapSourceTransform {
 public:
  ScalingFrame(UINT width, UINT height, Bgra colour, bool scales = true)
      : TestSource(width, height), colour_(colour), scales_(scales) {}
  ULONG STDMETHODCALLTYPE AddRef() override { return TestSource::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return TestSource::Release(); }
  int whole_copies = 0;
  std::vector<std::pair<UINT, UINT>> reduced_reads;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource)) {
      *out = static_cast<IWICBitmapSource*>(this);
    } else if (scales_ && iid == __uuidof(IWICBitmapSourceTransform)) {
      *out = static_cast<IWICBitmapSourceTransform*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size,
                                       BYTE* out) override {
    ++whole_copies;
    const WICRect whole{0, 0, static_cast<INT>(width_), static_cast<INT>(height_)};
    return fill(rect ? *rect : whole, stride, size, out);
  }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                       WICPixelFormatGUID* format, WICBitmapTransformOptions,
                                       UINT stride, UINT size, BYTE* out) override {
    UINT w = width, h = height;
    if (GetClosestSize(&w, &h) != S_OK || w != width || h != height ||
        *format != GUID_WICPixelFormat32bppPBGRA)
      return E_INVALIDARG;
    reduced_reads.emplace_back(width, height);
    const WICRect whole{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    return fill(rect ? *rect : whole, stride, size, out);
  }
  // The nearest of the whole, 1/2, 1/4 and 1/8 at least the asked size.
  HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) override {
    for (const UINT fraction : {8u, 4u, 2u, 1u}) {
      const UINT w = (width_ + fraction - 1) / fraction, h = (height_ + fraction - 1) / fraction;
      if (w >= *width && h >= *height) {
        *width = w;
        *height = h;
        return S_OK;
      }
    }
    *width = width_;
    *height = height_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) override {
    *format = GUID_WICPixelFormat32bppPBGRA;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions options,
                                                 BOOL* supported) override {
    *supported = options == WICBitmapTransformRotate0;
    return S_OK;
  }

 private:
  HRESULT fill(const WICRect& r, UINT stride, UINT size, BYTE* out) const {
    if (r.Width <= 0 || r.Height <= 0 ||
        std::uint64_t{stride} * (r.Height - 1) + r.Width * 4 > size)
      return E_INVALIDARG;
    for (INT y = 0; y < r.Height; ++y)
      for (INT x = 0; x < r.Width; ++x)
        std::memcpy(out + std::size_t{stride} * y + x * 4, &colour_, 4);
    return S_OK;
  }
  Bgra colour_;
  bool scales_;
};

// A photo past the frame budget is read at the smallest fraction no smaller
// than what is shown, and never whole; one within the budget that gains
// nothing from a fraction is read whole; a decoder that reads only whole
// frames is refused one past the budget. The picture shown is the same
// either way.
TEST_F(Icons, LargeFramesAreReadAtAFractionWhereTheDecoderCan) {
  const auto factory = wic_factory();
  const Bgra colour{40, 90, 200, 255};
  struct Case {
    const char* what;
    UINT width, height;
    bool scales;
    std::uint32_t limit;
    icons::ImageSize shown;
    std::vector<std::pair<UINT, UINT>> reduced_reads;
    bool whole_read;
  };
  const Case cases[] = {
      {"a 12000 x 9000 photo", 12000, 9000, true, 4096, {4096, 3072}, {{6000, 4500}}, false},
      {"a 10000 x 10000 photo", 10000, 10000, true, 4096, {4096, 4096}, {{5000, 5000}}, false},
      {"108 M pixels in a preview", 12000, 9000, true, 512, {512, 384}, {{1500, 1125}}, false},
      {"8000 x 8000, no fraction large enough", 8000, 8000, true, 4096, {4096, 4096}, {}, true},
      {"4000 x 3000 at its own size", 4000, 3000, true, 4096, {4000, 3000}, {}, true},
      {"a 12000 x 9000 photo, read whole only", 12000, 9000, false, 4096, {}, {}, false},
      {"65535 x 65535: an eighth is the budget", 65535, 65535, true, 4096, {4096, 4096},
       {{8192, 8192}}, false},
      {"100000 x 100000: an eighth past the budget", 100000, 100000, true, 4096, {}, {}, false},
  };
  for (const Case& c : cases) {
    ScalingFrame frame(c.width, c.height, colour, c.scales);
    const auto image = icons::wic::decode_frame(factory.Get(), &frame, c.limit);
    if (c.shown.width == 0) {
      EXPECT_EQ(image, std::nullopt) << c.what;
    } else {
      EXPECT_TRUE(same_pixels(image, solid(c.shown.width, c.shown.height, colour), 1)) << c.what;
    }
    EXPECT_EQ(frame.reduced_reads, c.reduced_reads) << c.what;
    EXPECT_EQ(frame.whole_copies > 0, c.whole_read) << c.what;
  }
}

// --- Icon sources ---------------------------------------------------------

testing::AssertionResult square_icon(const std::optional<Image>& image, std::uint32_t size) {
  if (!image) return testing::AssertionFailure() << "no image";
  if (image->width != size || image->height != size)
    return testing::AssertionFailure()
           << image->width << " x " << image->height << " instead of " << size;
  if (icons::is_blank(*image)) return testing::AssertionFailure() << "nothing drawn";
  return testing::AssertionSuccess();
}

std::string system_file(const char* name) {
  return icons::system32_path(std::string("%SystemRoot%\\System32\\") + name);
}

model::Item tile(model::ItemKind kind, std::string target,
                 std::optional<model::IconRef> icon = std::nullopt) {
  model::Item item;
  item.kind = kind;
  item.target = std::move(target);
  item.icon = std::move(icon);
  return item;
}

TEST_F(Icons, ExtractedIconsAtTheAskedSize) {
  const std::string shell32 = system_file("shell32.dll");
  for (const std::uint32_t size : {16u, 24u, 32u, 48u, 256u})
    EXPECT_TRUE(square_icon(icons::extract_icon(shell32, 27, size), size)) << size;
  // Icon locations keep the %VAR% references that icon choosers give.
  const auto third = icons::extract_icon(shell32, 3, 32);
  ASSERT_TRUE(third);
  EXPECT_TRUE(
      same_pixels(icons::extract_icon("%SystemRoot%\\System32\\shell32.dll", 3, 32), *third));
  EXPECT_FALSE(same_pixels(icons::extract_icon(shell32, 27, 32), *third));

  const std::pair<std::string, std::uint32_t> nothing[] = {
      {"C:\\no such folder\\none.dll", 32}, {shell32, 0}, {shell32, 0x10000}, {"", 32}};
  for (const auto& [file, size] : nothing)
    EXPECT_EQ(icons::extract_icon(file, 27, size), std::nullopt) << file << " at " << size;
  EXPECT_EQ(icons::extract_icon(system_file("notepad.exe"), 500, 32),
            std::nullopt);  // no such index
}

TEST_F(Icons, EachKindOfTileFromItsSource) {
  using model::ItemKind;
  const std::string shell32 = system_file("shell32.dll");
  const model::IconRef custom{"%SystemRoot%\\System32\\shell32.dll", 3};
  const auto custom_icon = icons::extract_icon(shell32, 3, 40);
  const auto shutdown_icon = icons::extract_icon(shell32, 27, 40);
  const auto menu_icon = icons::extract_icon(shell32, 112, 40);
  ASSERT_TRUE(custom_icon && shutdown_icon && menu_icon);

  // A custom icon whatever the kind, keys and text tiles included.
  for (const ItemKind kind : {ItemKind::app, ItemKind::url, ItemKind::keys, ItemKind::text,
                              ItemKind::system, ItemKind::shutdown, ItemKind::special_folder})
    EXPECT_TRUE(
        same_pixels(icons::item_icon(tile(kind, "C:\\missing.exe", custom), 40), *custom_icon))
        << int(kind);

  EXPECT_TRUE(
      same_pixels(icons::item_icon(tile(ItemKind::system, "shutdown"), 40), *shutdown_icon));
  EXPECT_TRUE(
      same_pixels(icons::item_icon(tile(ItemKind::system, "shutdown_menu"), 40), *menu_icon));

  const model::Item no_image[] = {
      tile(ItemKind::url, "https://example.com/"),  // the stock world icon is drawn instead
      tile(ItemKind::keys, "Ctrl+C"),
      tile(ItemKind::text, "こんにちは"),
      tile(ItemKind::shutdown, ""),
      tile(ItemKind::restart, ""),
      tile(ItemKind::sign_out, ""),
      tile(ItemKind::system, "reboot"),
      tile(ItemKind::system, "Shutdown"),
      tile(ItemKind::special_folder, "no_such_folder"),
      tile(ItemKind::shell_item, "not hex"),
      tile(ItemKind::shell_item, "0400"),  // an id list that runs past its end
      tile(ItemKind::app, "C:\\no such folder\\none.exe"),
      tile(ItemKind::file, ""),
  };
  for (const model::Item& item : no_image)
    EXPECT_EQ(icons::item_icon(item, 40), std::nullopt) << int(item.kind) << " " << item.target;
}

TEST_F(Icons, StockIconsOnlyForTheKindsThatHaveOne) {
  for (std::uint8_t kind = 0; kind <= 13; ++kind) {
    const auto image = icons::stock_icon(kind, 24);
    if (icons::stock_icon_of(kind)) {
      EXPECT_TRUE(square_icon(image, 24)) << int{kind};
    } else {
      EXPECT_EQ(image, std::nullopt) << int{kind};
    }
  }
  EXPECT_TRUE(square_icon(icons::stock_icon(0, 48), 48));
}

TEST_F(Icons, SystemFilesUnderTheSystemRoot) {
  {
    const test::ScopedVariable root(L"SystemRoot", L"D:\\W");
    EXPECT_EQ(icons::system32_path("%SystemRoot%\\System32\\imageres.dll"),
              "D:\\W\\System32\\imageres.dll");
  }
  const std::array<std::wstring, 2> unusable = {std::wstring(), std::wstring(L"C:\\\xD800x")};
  for (const std::wstring& value : unusable) {
    const test::ScopedVariable root(L"SystemRoot", value.empty() ? nullptr : value.c_str());
    EXPECT_EQ(icons::system32_path("%SystemRoot%\\System32\\shell32.dll"),
              "C:\\Windows\\System32\\shell32.dll");
  }
  EXPECT_EQ(icons::system32_path("C:\\tools\\x.exe"), "C:\\tools\\x.exe");
}

// A shell image factory of the test's own: answers each size with a bitmap
// made from a given image (or fails), and remembers what it was asked.
class ScriptedFactory : public IShellItemImageFactory {
 public:
  std::map<LONG, Image> answers;
  std::vector<LONG> asked;
  std::vector<SIIGBF> flags;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IShellItemImageFactory)) {
      *out = static_cast<IShellItemImageFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetImage(SIZE size, SIIGBF how, HBITMAP* out) override {
    asked.push_back(size.cx);
    flags.push_back(how);
    *out = nullptr;
    const auto it = answers.find(size.cx);
    if (size.cx != size.cy || it == answers.end()) return E_FAIL;
    *out = dib_of(it->second);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // A top-down 32-bit section holding the premultiplied pixels, as the
  // shell hands its images out.
  static HBITMAP dib_of(const Image& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) std::memcpy(bits, image.pixels.data(), image.pixels.size());
    return bitmap;
  }
};

// A premultiplied image with an opaque frame two pixels wide and a square
// picture of `inner` pixels in the middle, as some shells draw small icons.
Image framed(std::uint32_t size, std::uint32_t inner) {
  const std::uint32_t from = (size - inner) / 2;
  return make_image(size, size, [=](std::uint32_t x, std::uint32_t y) {
    if (x < 2 || y < 2 || x >= size - 2 || y >= size - 2) return Bgra{90, 90, 90, 255};
    if (x >= from && x < from + inner && y >= from && y < from + inner)
      return Bgra{0, 64, 128, 128};
    return Bgra{0, 0, 0, 0};
  });
}

Image plain_icon(std::uint32_t size) {
  return make_image(size, size, [](std::uint32_t x, std::uint32_t y) {
    return Bgra{static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 100, 255};
  });
}

TEST_F(Icons, AFramedShellImageIsAskedForAgainAtThePicturesSize) {
  struct Case {
    const char* what;
    std::map<LONG, Image> answers;
    LONG size;
    std::vector<LONG> asked;
    std::optional<Image> expected;
  };
  const Case cases[] = {
      {"framed: the picture at its own size",
       {{48, framed(48, 16)}, {16, plain_icon(16)}},
       48,
       {48, 16},
       plain_icon(16)},
      {"framed again: the first image",
       {{48, framed(48, 16)}, {16, framed(16, 6)}},
       48,
       {48, 16},
       framed(48, 16)},
      {"the second request fails: the first image",
       {{48, framed(48, 16)}},
       48,
       {48, 16},
       framed(48, 16)},
      {"not framed", {{48, plain_icon(48)}}, 48, {48}, plain_icon(48)},
      {"framed at the asked side: unchanged", {{16, framed(48, 16)}}, 16, {16}, framed(48, 16)},
      {"no image", {}, 48, {48}, std::nullopt},
      // Some shells answer every request with one transparent pixel.
      {"nothing drawn", {{48, solid(1, 1, {0, 0, 0, 0})}}, 48, {48}, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedFactory factory;
    factory.answers = c.answers;
    const auto image = icons::shell_image(&factory, static_cast<std::uint32_t>(c.size));
    EXPECT_EQ(factory.asked, c.asked) << c.what;
    if (c.expected) {
      EXPECT_TRUE(same_pixels(image, *c.expected)) << c.what;
    } else {
      EXPECT_EQ(image, std::nullopt) << c.what;
    }
    for (const SIIGBF how : factory.flags)
      EXPECT_EQ(how, SIIGBF_ICONONLY) << c.what;  // never thumbnails
  }
  EXPECT_EQ(icons::shell_image(nullptr, 48), std::nullopt);
}

// --- The pool -------------------------------------------------------------

// A message-only window of the test's own that the pool posts to.
struct ResultWindow : test::MessageWindow {
  // The results posted to the window, taken as the main window takes them,
  // until `count` have come (or a minute has passed, so that a lost result
  // fails the test rather than hanging it).
  std::vector<icons::IconResult> receive(std::size_t count) const {
    std::vector<icons::IconResult> results;
    const ULONGLONG give_up = GetTickCount64() + 60'000;
    while (results.size() < count && GetTickCount64() < give_up) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
      MSG msg;
      while (
          PeekMessageW(&msg, hwnd, icons::WM_APP_ICON_LOADED, icons::WM_APP_ICON_LOADED, PM_REMOVE))
        if (auto box = util::take_boxed<icons::IconResult>(msg.message, msg.lParam))
          results.push_back(std::move(*box));
    }
    return results;
  }
};

bool idle(icons::IconQueue& queue) {
  const std::lock_guard lock(queue.mutex);
  return queue.requests.empty();
}

TEST_F(Icons, ThePoolAnswersEveryRequestOnceWithItsKeyAndIcon) {
  using model::ItemKind;
  ResultWindow window;
  ASSERT_TRUE(window.hwnd);
  const model::Item tiles[] = {
      tile(ItemKind::app, system_file("notepad.exe")),
      tile(ItemKind::file, icons::system32_path("%SystemRoot%\\win.ini")),
      tile(ItemKind::folder, icons::system32_path("%SystemRoot%")),
      tile(ItemKind::app, "C:\\no such folder\\none.exe"),
      tile(ItemKind::file, "C:\\no such folder\\none.txt"),
      tile(ItemKind::url, "https://example.com/"),
      tile(ItemKind::app, system_file("notepad.exe"),
           model::IconRef{system_file("notepad.exe"), 0}),
      tile(ItemKind::system, "shutdown"),
      tile(ItemKind::special_folder, "videos"),
  };
  std::vector<icons::IconKey> keys;
  const auto queue = icons::start_pool(window.hwnd);
  for (const std::uint32_t size : {16u, 40u}) {
    for (const model::Item& item : tiles) {
      keys.push_back(icons::request_key(item, size));
      icons::enqueue(*queue, keys.back(), item);
    }
  }
  const auto results = window.receive(keys.size());
  ASSERT_EQ(results.size(), keys.size());
  EXPECT_TRUE(idle(*queue));

  // Each key once; each image what the sources make of the tile at the key's
  // size (nothing for a missing file or a URL).
  std::vector<icons::IconKey> answered;
  for (const icons::IconResult& result : results) answered.push_back(result.key);
  for (const icons::IconKey& key : keys)
    EXPECT_EQ(std::count(answered.begin(), answered.end(), key), 1)
        << key.target << " at " << key.size;
  for (const icons::IconResult& result : results) {
    const auto it = std::find_if(std::begin(tiles), std::end(tiles), [&](const model::Item& t) {
      return icons::request_key(t, result.key.size) == result.key;
    });
    ASSERT_NE(it, std::end(tiles)) << result.key.target;
    const model::Item& item = *it;
    const auto direct = icons::item_icon(item, result.key.size);
    if (direct) {
      EXPECT_TRUE(same_pixels(result.image, *direct)) << item.target << " at " << result.key.size;
    } else {
      EXPECT_EQ(result.image, std::nullopt) << item.target << " at " << result.key.size;
    }
    if (item.icon || item.kind == ItemKind::system) {
      EXPECT_TRUE(square_icon(result.image, result.key.size)) << item.target;
    }
    if (item.target.starts_with("C:\\no such") || item.kind == ItemKind::url) {
      EXPECT_EQ(result.image, std::nullopt) << item.target;
    }
  }
}

TEST_F(Icons, RequestsAreServedInQueueOrderAndNothingIsMerged) {
  ResultWindow window;
  ASSERT_TRUE(window.hwnd);
  const model::Item item = tile(model::ItemKind::url, "https://example.com/");
  std::vector<icons::IconKey> keys;
  for (std::uint32_t size = 1; size <= 60; ++size) keys.push_back(icons::request_key(item, size));
  keys.push_back(keys.front());  // asked twice: made twice (the window asks once)

  // One worker's turns answer in the order of the queue.
  icons::IconQueue queue;
  for (const icons::IconKey& key : keys) icons::enqueue(queue, key, item);
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(icons::serve_next(queue, window.hwnd));
  std::vector<icons::IconKey> answered;
  for (icons::IconResult& result : window.receive(keys.size())) answered.push_back(result.key);
  EXPECT_EQ(answered, keys);

  // Three workers finish in any order, but every request is answered.
  const auto pool = icons::start_pool(window.hwnd);
  for (const icons::IconKey& key : keys) icons::enqueue(*pool, key, item);
  answered.clear();
  for (icons::IconResult& result : window.receive(keys.size())) answered.push_back(result.key);
  const auto by_size = [](const icons::IconKey& a, const icons::IconKey& b) {
    return a.size < b.size;
  };
  std::sort(answered.begin(), answered.end(), by_size);
  std::sort(keys.begin(), keys.end(), by_size);
  EXPECT_EQ(answered, keys);
}

TEST_F(Icons, WorkQueuedForAWindowThatIsGoneIsDroppedAndThePoolGoesOn) {
  const std::string shell32 = system_file("shell32.dll");
  std::shared_ptr<icons::IconQueue> queue;
  {
    ResultWindow gone;
    ASSERT_TRUE(gone.hwnd);
    queue = icons::start_pool(gone.hwnd);
    for (std::int32_t index = 0; index < 40; ++index) {
      const model::Item item = tile(model::ItemKind::app, "x", model::IconRef{shell32, index % 4});
      icons::enqueue(*queue, icons::request_key(item, 32 + index), item);
    }
  }
  // The workers keep taking requests whose posts fail, freeing each result.
  const ULONGLONG give_up = GetTickCount64() + 60'000;
  while (!idle(*queue) && GetTickCount64() < give_up) Sleep(10);
  EXPECT_TRUE(idle(*queue));

  // The workers are still there to take what comes next.
  const model::Item item = tile(model::ItemKind::url, "https://example.com/");
  icons::enqueue(*queue, icons::request_key(item, 16), item);
  while (!idle(*queue) && GetTickCount64() < give_up) Sleep(10);
  EXPECT_TRUE(idle(*queue));
}

TEST_F(Icons, AResultWithNowhereToGoIsFreedAtOnce) {
  HWND gone = nullptr;
  {
    ResultWindow window;
    gone = window.hwnd;
  }
  const model::Item item = tile(model::ItemKind::url, "https://example.com/");
  for (const HWND window : {gone, HWND{}}) {
    icons::IconQueue queue;
    icons::enqueue(queue, icons::request_key(item, 16), item);
    EXPECT_FALSE(icons::serve_next(queue, window));
    EXPECT_TRUE(idle(queue));
  }
  // Without a window a post would land in this thread's own queue, which a
  // worker never reads.
  MSG msg;
  EXPECT_FALSE(
      PeekMessageW(&msg, nullptr, icons::WM_APP_ICON_LOADED, icons::WM_APP_ICON_LOADED, PM_REMOVE));
}

// The program may end while the workers are busy and requests are waiting.
TEST(IconsExit, TheProcessEndsWithWorkQueued) {
  EXPECT_EXIT(
      {
        (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ResultWindow window;
        const auto queue = icons::start_pool(window.hwnd);
        const std::string shell32 = system_file("shell32.dll");
        for (std::int32_t index = 0; index < 200; ++index) {
          const model::Item item =
              tile(model::ItemKind::app, "x", model::IconRef{shell32, index % 8});
          icons::enqueue(*queue, icons::request_key(item, 16 + index), item);
        }
        window.receive(3);
        std::exit(7);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
