// Picture headers read before any decoder: what they claim against the frame
// budget and against the bytes their files hold.
#include "core/image_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void le16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_BITFIELDS = 3;

// A BITMAPINFOHEADER and `data` bytes after it.
Bytes dib(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
          std::size_t data) {
  Bytes b(40 + data);
  le32(b, 0, 40);
  le32(b, 4, static_cast<std::uint32_t>(width));
  le32(b, 8, static_cast<std::uint32_t>(height));
  le16(b, 12, 1);
  le16(b, 14, bits);
  le32(b, 16, compression);
  return b;
}

Bytes bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
          std::size_t data) {
  Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  const Bytes info = dib(width, height, bits, compression, data);
  b.insert(b.end(), info.begin(), info.end());
  le32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// The old OS/2 header: 16-bit sides, no compression.
Bytes core_bmp(std::uint16_t width, std::uint16_t height, std::uint16_t bits, std::size_t data) {
  Bytes b(14 + 12 + data);
  b[0] = 'B';
  b[1] = 'M';
  le32(b, 14, 12);
  le16(b, 18, width);
  le16(b, 20, height);
  le16(b, 22, 1);
  le16(b, 24, bits);
  return b;
}

// The signature and the header chunk; the file is `size` bytes long.
Bytes png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour_type,
          std::size_t size) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  b.resize(std::max<std::size_t>(size, 33));
  be32(b, 16, width);
  be32(b, 20, height);
  b[24] = depth;
  b[25] = colour_type;
  return b;
}

// A GIF of a screen and images of two colours, each image of one data
// sub-block; an extension (graphic control) before each image but the first.
Bytes gif(std::uint16_t screen_w, std::uint16_t screen_h,
          const std::vector<std::pair<std::uint16_t, std::uint16_t>>& images) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  le16(b, 6, screen_w);
  le16(b, 8, screen_h);
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (i > 0) b.insert(b.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
    const std::size_t at = b.size();
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x44, 0x01, 0});
    le16(b, at + 5, images[i].first);
    le16(b, at + 7, images[i].second);
  }
  b.push_back(0x3B);
  return b;
}

// An icon (or cursor) directory of the images, each placed after the last.
Bytes ico(const std::vector<Bytes>& images, std::uint16_t type = 1) {
  Bytes b(6 + 16 * images.size());
  le16(b, 2, type);
  le16(b, 4, static_cast<std::uint32_t>(images.size()));
  for (std::size_t i = 0; i < images.size(); ++i) {
    le32(b, 6 + 16 * i + 8, static_cast<std::uint32_t>(images[i].size()));
    le32(b, 6 + 16 * i + 12, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), images[i].begin(), images[i].end());
  }
  return b;
}

// A JPEG of an APP0 segment and the frame header of the marker, padded to
// `size` bytes.
Bytes jpeg(std::uint8_t marker, std::uint16_t width, std::uint16_t height, std::size_t size) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
             0xFF, marker, 0, 17, 8, 0, 0, 0, 0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  b[25] = height >> 8;
  b[26] = height & 0xFF;
  b[27] = width >> 8;
  b[28] = width & 0xFF;
  b.resize(std::max(size, b.size()));
  return b;
}

Bytes riff_chunk(std::array<char, 4> name, const Bytes& data) {
  Bytes b(8 + data.size() + data.size() % 2);  // padded to an even length
  for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(name[i]);
  le32(b, 4, static_cast<std::uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), b.begin() + 8);
  return b;
}

Bytes webp(const std::vector<Bytes>& chunks) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  for (const Bytes& chunk : chunks) b.insert(b.end(), chunk.begin(), chunk.end());
  le32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

Bytes vp8(std::uint16_t width, std::uint16_t height) {
  Bytes data = {0x10, 0x02, 0, 0x9D, 0x01, 0x2A, 0, 0, 0, 0, 0, 0, 0, 0};
  le16(data, 6, width);
  le16(data, 8, height);
  return riff_chunk({'V', 'P', '8', ' '}, data);
}

Bytes vp8l(std::uint32_t width, std::uint32_t height) {
  Bytes data = {0x2F, 0, 0, 0, 0, 0, 0, 0};
  le32(data, 1, ((width - 1) & 0x3FFF) | ((height - 1) & 0x3FFF) << 14);
  return riff_chunk({'V', 'P', '8', 'L'}, data);
}

void le24(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 3; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

Bytes vp8x(std::uint32_t width, std::uint32_t height) {
  Bytes data(10);
  le24(data, 4, width - 1);
  le24(data, 7, height - 1);
  return riff_chunk({'V', 'P', '8', 'X'}, data);
}

// One frame of an animation holding the picture chunk.
Bytes anmf(std::uint32_t width, std::uint32_t height, const Bytes& picture) {
  Bytes data(16);
  le24(data, 6, width - 1);
  le24(data, 9, height - 1);
  data.insert(data.end(), picture.begin(), picture.end());
  return riff_chunk({'A', 'N', 'M', 'F'}, data);
}

// A TIFF header and a first directory of ImageWidth and ImageLength, of
// the given type (3 SHORT, 4 LONG), in either byte order.
Bytes tiff(bool big_endian, std::uint32_t width, std::uint32_t height, std::uint16_t type) {
  Bytes b(8 + 2 + 2 * 12 + 4);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      b[at + i] = (v >> (8 * (big_endian ? n - 1 - i : i))) & 0xFF;
  };
  b[0] = b[1] = big_endian ? 'M' : 'I';
  put(2, 42, 2);
  put(4, 8, 4);
  put(8, 2, 2);
  const std::uint32_t sides[] = {width, height};
  for (int i = 0; i < 2; ++i) {
    const std::size_t entry = 10 + 12 * i;
    put(entry, 256 + i, 2);
    put(entry + 2, type, 2);
    put(entry + 4, 1, 4);
    put(entry + 8, sides[i], type == 3 ? 2 : 4);
  }
  return b;
}

struct Case {
  std::string what;
  Bytes bytes;
  bool fits;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    icons::MemorySource source(c.bytes);
    EXPECT_EQ(icons::header_claims_fit(source), c.fits) << c.what;
  }
}

// Rows are padded to 4 bytes: 3 pixels of 24 bits take 12.
TEST(ImageHeader, BitmapsHoldEveryRowTheyClaim) {
  Bytes without_padding = bmp(3, 2, 24, BI_RGB, 12 + 9);
  expect_cases({
      {"3 x 2 at 24 bits", bmp(3, 2, 24, BI_RGB, 24), true},
      {"top-down", bmp(3, -2, 24, BI_RGB, 24), true},
      {"the last row's padding missing", without_padding, true},
      {"a pixel missing", bmp(3, 2, 24, BI_RGB, 20), false},
      {"bit fields", bmp(4, 4, 32, BI_BITFIELDS, 64 + 12), true},
      {"bit fields, a row missing", bmp(4, 4, 32, BI_BITFIELDS, 48), false},
      {"16384 x 16384 at 4 bits in 118 bytes", bmp(16384, 16384, 4, BI_RGB, 64), false},
      {"4096 x 4096 at 24 bits without pixels", bmp(4096, 4096, 24, BI_RGB, 0), false},
      {"4096 x -4096 without pixels", bmp(4096, -4096, 24, BI_RGB, 0), false},
      {"1 x 2^30", bmp(1, 1 << 30, 1, BI_RGB, 0), false},
      {"a negative width", bmp(-16, 16, 32, BI_RGB, 1024), false},
      {"no width", bmp(0, 16, 32, BI_RGB, 1024), false},
      {"1 bit per pixel", bmp(32, 32, 1, BI_RGB, 128), true},
      // Run-length coding packs any size into a few bytes: only the budget.
      {"RLE of 8000 x 8000 in 100 bytes", bmp(8000, 8000, 8, BI_RLE8, 100), true},
      {"RLE of 8193 x 8192", bmp(8193, 8192, 8, BI_RLE8, 100), false},
      {"old header, whole", core_bmp(2, 2, 24, 16), true},
      {"old header without pixels", core_bmp(300, 300, 24, 0), false},
      {"cut inside the header", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}, true},
  });
}

TEST(ImageHeader, PngsWithinTheBudgetAndWhatDeflateCouldPack) {
  expect_cases({
      {"16 x 16 RGBA", png(16, 16, 8, 6, 200), true},
      {"4096 x 4096 of 1 bit in 8000 bytes", png(4096, 4096, 1, 0, 8000), true},
      // 64 MiB of pixels need 65028 bytes at the least.
      {"4096 x 4096 RGBA in 65028 bytes", png(4096, 4096, 8, 6, 65028), true},
      {"4096 x 4096 RGBA in 65000 bytes", png(4096, 4096, 8, 6, 65000), false},
      {"8000 x 8000 RGBA in 300 bytes", png(8000, 8000, 8, 6, 300), false},
      {"8000 x 8000 of 1 bit in 300 bytes", png(8000, 8000, 1, 0, 300), false},
      {"16384 x 16384", png(16384, 16384, 1, 0, 1 << 20), false},
      {"2^31-1 squared", png(0x7FFFFFFF, 0x7FFFFFFF, 8, 6, 300), false},
      {"no height", png(16, 0, 8, 6, 200), false},
      {"cut before the sides", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, true},
  });
}

TEST(ImageHeader, GifScreenAndEveryImageWithinTheBudget) {
  Bytes cut = gif(16, 16, {{16, 16}, {16384, 16384}});
  cut.resize(cut.size() - 12);  // inside the second image's descriptor
  expect_cases({
      {"1 x 1", gif(1, 1, {{1, 1}}), true},
      {"an animation", gif(300, 200, {{300, 200}, {100, 100}, {300, 200}}), true},
      {"a screen of 16384 x 16384", gif(16384, 16384, {{1, 1}}), false},
      {"an image of 65535 x 65535", gif(16, 16, {{65535, 65535}}), false},
      {"the third image past the budget", gif(16, 16, {{16, 16}, {16, 16}, {8193, 8192}}), false},
      {"cut before the lie", cut, true},
      {"a screen of 0 x 0", gif(0, 0, {{1, 1}}), true},
  });
}

TEST(ImageHeader, IconImagesWhereverTheDirectoryPutsThem) {
  Bytes past_end = ico({dib(16, 32, 32, BI_RGB, 16 * 16 * 4 + 64)});
  le32(past_end, 6 + 12, 0x7FFFFFF0);
  Bytes cut_directory = ico({dib(16, 32, 32, BI_RGB, 1088)});
  le16(cut_directory, 4, 40);
  expect_cases({
      {"16 x 16 at 32 bits with its mask", ico({dib(16, 32, 32, BI_RGB, 1088)}), true},
      {"two sizes", ico({dib(16, 32, 32, BI_RGB, 1088), png(256, 256, 8, 6, 900)}), true},
      {"16384 x 16384", ico({dib(16384, 32768, 32, BI_RGB, 1088)}), false},
      {"256 x 256 without pixels", ico({dib(256, 512, 32, BI_RGB, 0)}), false},
      {"the second image lies", ico({dib(16, 32, 32, BI_RGB, 1088), dib(256, 512, 32, 0, 64)}),
       false},
      {"a PNG of 8000 x 8000 in 300 bytes", ico({png(8000, 8000, 8, 6, 300)}), false},
      {"a cursor that lies", ico({dib(256, 512, 32, BI_RGB, 0)}, 2), false},
      {"an image past the file's end", past_end, true},
      {"a directory cut short", cut_directory, true},
  });
}

// Segments before the frame header are passed over, fill bytes too.
TEST(ImageHeader, JpegFrameSidesWithinTheBudgetAndWhatTheBytesCanHold) {
  Bytes filled = jpeg(0xC0, 64, 64, 300);
  filled.insert(filled.begin() + 2, {0xFF, 0xFF});
  Bytes late_frame = jpeg(0xC0, 64, 64, 300);
  late_frame.insert(late_frame.begin() + 2, 100000, 0xFF);  // fill bytes without end
  Bytes no_frame = jpeg(0xC0, 64, 64, 300);
  no_frame[2 + 18 + 1] = 0xDA;  // the frame header becomes a scan
  struct JpegCase {
    std::string what;
    Bytes bytes;
    bool fits;
    bool fits_scaled;
  };
  const JpegCase cases[] = {
      {"baseline 1920 x 1080", jpeg(0xC0, 1920, 1080, 60000), true, true},
      {"progressive 512 x 512", jpeg(0xC2, 512, 512, 5000), true, true},
      {"fill bytes before a marker", filled, true, true},
      {"286 bytes claiming 16000 x 16000", jpeg(0xC0, 16000, 16000, 286), false, false},
      {"286 bytes claiming 65000 x 65000", jpeg(0xC0, 65000, 65000, 286), false, false},
      {"286 bytes claiming 8000 x 8000", jpeg(0xC0, 8000, 8000, 286), false, false},
      // 64 M pixels need 16384 bytes at the least.
      {"8192 x 8192 in 16384 bytes", jpeg(0xC1, 8192, 8192, 16384), true, true},
      {"8192 x 8192 in 16000 bytes", jpeg(0xC1, 8192, 8192, 16000), false, false},
      {"a 12000 x 9000 photo", jpeg(0xC0, 12000, 9000, 2 << 20), false, true},
      {"65535 x 65535 in 1 MB", jpeg(0xC0, 65535, 65535, 1000000), false, false},
      {"65535 x 65535 in 2 MB", jpeg(0xC0, 65535, 65535, 2 << 20), false, true},
      {"arithmetic coded, 8192 x 8192 in 300 bytes", jpeg(0xC9, 8192, 8192, 300), true, true},
      {"arithmetic coded, 8193 x 8192", jpeg(0xC9, 8193, 8192, 300), false, true},
      {"lossless 640 x 480", jpeg(0xC3, 640, 480, 30000), true, true},
      {"a height left to a later marker", jpeg(0xC0, 640, 0, 30000), false, false},
      {"no width", jpeg(0xC0, 0, 480, 30000), false, false},
      {"a scan before any frame", no_frame, false, false},
      {"a frame after 100000 fill bytes", late_frame, false, false},
      {"cut before the frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, false, false},
      {"a segment without length", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0}, false, false},
  };
  for (const JpegCase& c : cases) {
    icons::MemorySource source(c.bytes);
    EXPECT_TRUE(icons::is_jpeg(source)) << c.what;
    EXPECT_EQ(icons::header_claims_fit(source), c.fits) << c.what;
    EXPECT_EQ(icons::header_claims_fit(source, icons::MAX_SCALED_JPEG_PIXELS), c.fits_scaled)
        << c.what << ", scaled";
  }
}

TEST(ImageHeader, WebpSidesOfTheCanvasAndOfEachPicture) {
  expect_cases({
      {"lossy 640 x 480", webp({vp8(640, 480)}), true},
      {"lossless 640 x 480", webp({vp8l(640, 480)}), true},
      {"extended 640 x 480", webp({vp8x(640, 480), vp8(640, 480)}), true},
      {"an animation of two frames", webp({vp8x(64, 64), anmf(64, 64, vp8l(64, 64))}), true},
      {"lossy 16383 x 16383", webp({vp8(16383, 16383)}), false},
      {"lossless 16384 x 16384", webp({vp8l(16384, 16384)}), false},
      {"a canvas of 16 M x 16 M", webp({vp8x(1 << 24, 1 << 24), vp8(64, 64)}), false},
      {"a frame past the budget", webp({vp8x(64, 64), anmf(10000, 10000, vp8l(64, 64))}), false},
      {"a frame holding a picture past the budget",
       webp({vp8x(64, 64), anmf(64, 64, vp8l(10000, 10000))}), false},
      {"a canvas without a picture", webp({vp8x(64, 64)}), false},
      {"a lossy chunk without its start code", webp({Bytes{'V', 'P', '8', ' ', 10, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0}}),
       false},
      {"a RIFF of another kind", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
  });
}

TEST(ImageHeader, TiffSidesOfItsFirstImage) {
  expect_cases({
      {"little-endian 640 x 480 in SHORTs", tiff(false, 640, 480, 3), true},
      {"big-endian 640 x 480 in LONGs", tiff(true, 640, 480, 4), true},
      {"little-endian 10000 x 10000", tiff(false, 10000, 10000, 4), false},
      {"big-endian 65535 x 65535", tiff(true, 65535, 65535, 3), false},
      {"sides of another type", tiff(false, 640, 480, 2), false},
  });
  Bytes no_length = tiff(false, 640, 480, 3);
  no_length[8 + 2 + 12] = 0x10;  // the second tag is no longer ImageLength
  Bytes directory_past_end = tiff(false, 640, 480, 3);
  le32(directory_past_end, 4, 0x7FFFFFF0);
  expect_cases({
      {"no length", no_length, false},
      {"a directory past the end", directory_past_end, false},
  });
}

// A decoder sets aside memory for the sides its format states; a format
// whose sides were never read goes to no decoder.
TEST(ImageHeader, FormatsWithoutReadSidesAreRefused) {
  expect_cases({
      {"empty", {}, false},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c'}, false},
      {"a lone B", {'B'}, false},
      {"JPEG XR", {'I', 'I', 0xBC, 1, 8, 0, 0, 0}, false},
      {"DDS", {'D', 'D', 'S', ' ', 124, 0, 0, 0}, false},
  });
}

}  // namespace
