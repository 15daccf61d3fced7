// Picture headers read before any decoder: what they claim against the frame
// budget and against the bytes their files hold.
#include "core/image_header.h"

#include <gtest/gtest.h>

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

TEST(ImageHeader, OtherFormatsAreLeftToTheirDecoders) {
  expect_cases({
      {"empty", {}, true},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, true},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c'}, true},
      {"a lone B", {'B'}, true},
  });
}

}  // namespace
