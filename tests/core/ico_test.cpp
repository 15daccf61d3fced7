/*
 * Checks the building of icon files and the arithmetic around it: writing the directory and
 * bitmaps, undoing premultiplied alpha, and choosing sizes, frames and placements for a picture.
 * The writer's output is read back byte by byte at computed offsets, so the layout is pinned down
 * and not just the round trip. The other tests are tables of small inputs with results worked out
 * by hand, many of them at the edges of 8-bit and 32-bit numbers.
 */
#include "core/ico.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace ico {
// googletest finds PrintTo through the namespace of its argument, so both overloads must be in ico
// and not in the unnamed namespace below. Without them a failed comparison would print raw bytes.
void PrintTo(const FitSize& s, std::ostream* os) { *os << s.width << " x " << s.height; }
void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.columns << " x " << p.rows << " from (" << p.from_x << ", " << p.from_y << ") to ("
      << p.to_x << ", " << p.to_y << ")";
}
}  // namespace ico

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first. at() throws when a file is too short, so the test fails instead
// of reading past the end.
std::uint32_t read_u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
// read_u16 returns an unsigned 32-bit value, so shifting the upper half by 16 cannot overflow a
// signed int.
std::uint32_t read_u32(const Bytes& b, std::size_t at) {
  return read_u16(b, at) | read_u16(b, at + 2) << 16;
}

// Every pixel different, so that a row written from the wrong place shows.
Bytes pattern(std::uint32_t side) {
  Bytes pixels(std::size_t{side} * side * 4);
  // The i / 251 term is needed at side 256: a row there has 1024 bytes and 7 * 1024 is a multiple
  // of 256, so i * 7 alone would make all rows equal and hide a wrong row order.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return pixels;
}

// The images are views into the buffers held by pixels, so a Sample must outlive their use. Moving
// one keeps the buffers in place; in a copy the images would still refer to the original's
// buffers.
struct Sample {
  std::vector<Bytes> pixels;
  std::vector<ico::SquareImage> images;
};

Sample sample_of(const std::vector<std::uint32_t>& sides) {
  Sample s;
  s.pixels.reserve(sides.size());
  for (std::uint32_t side : sides) {
    s.pixels.push_back(pattern(side));
    s.images.push_back({s.pixels.back(), side});
  }
  return s;
}

TEST(IcoWriteIco, DirectoryEntriesGiveTheSizeAndOffsetOfEachImage) {
  struct Case {
    std::vector<std::uint32_t> sides;
    std::vector<std::uint32_t> data_bytes;
    std::vector<std::uint32_t> offsets;
    std::size_t file_bytes;
  };
  // One image takes a 40-byte header, side * side * 4 bytes of colour and a mask of one bit per
  // pixel with rows padded to 4 bytes. For 16 that is 40 + 1024 + 64 = 1128, and for 33 it is 40 +
  // 4356 + 33 * 8 = 4660. The first offset is 6 + 16 per image, so 22 for one and 102 for six;
  // each later offset adds the size of the image before it.
  const Case cases[] = {
      {{16}, {1128}, {22}, 1150},
      {{16, 32, 48, 64, 128, 256},
       {1128, 4264, 9640, 16936, 67624, 270376},
       {102, 1230, 5494, 15134, 32070, 99694},
       370070},
      {{16, 32, 48, 256}, {1128, 4264, 9640, 270376}, {70, 1198, 5462, 15102}, 285478},
      // Tiny sides: the mask still takes a whole 32-bit word per row.
      {{1}, {48}, {22}, 70},
      {{1, 2, 3}, {48, 64, 88}, {54, 102, 166}, 254},
      {{31, 32, 33}, {4008, 4264, 4660}, {54, 4062, 8326}, 12986},
      {{256, 16}, {270376, 1128}, {38, 270414}, 271542},  // the given order is kept
      {{255}, {268300}, {22}, 268322},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "first side " << c.sides.front() << ", " << c.sides.size() << " images");
    const Sample sample = sample_of(c.sides);
    const auto file = ico::write_ico(sample.images);
    ASSERT_TRUE(file.has_value()) << file.error();
    // Fatal on purpose of the reads below: once the total size is right, the offsets used in the
    // loop lie inside the file.
    ASSERT_EQ(file->size(), c.file_bytes);
    EXPECT_EQ(read_u16(*file, 0), 0u);
    EXPECT_EQ(read_u16(*file, 2), 1u);
    EXPECT_EQ(read_u16(*file, 4), c.sides.size());
    for (std::size_t i = 0; i < c.sides.size(); ++i) {
      const std::size_t entry = 6 + 16 * i;
      // Width and height have one byte each, so 256 does not fit and is written as 0.
      const std::uint32_t edge = c.sides[i] == 256 ? 0 : c.sides[i];
      EXPECT_EQ(file->at(entry), edge);
      EXPECT_EQ(file->at(entry + 1), edge);
      EXPECT_EQ(file->at(entry + 2), 0);
      EXPECT_EQ(file->at(entry + 3), 0);
      EXPECT_EQ(read_u16(*file, entry + 4), 1u);
      EXPECT_EQ(read_u16(*file, entry + 6), 32u);
      EXPECT_EQ(read_u32(*file, entry + 8), c.data_bytes[i]);
      EXPECT_EQ(read_u32(*file, entry + 12), c.offsets[i]);
    }
  }
}

TEST(IcoWriteIco, EachImageIsABottomUpBitmapWithAnEmptyMask) {
  for (std::uint32_t side : {1u, 3u, 16u, 33u, 256u}) {
    SCOPED_TRACE(side);
    const Sample sample = sample_of({side});
    const auto file = ico::write_ico(sample.images);
    ASSERT_TRUE(file.has_value()) << file.error();
    // The offset field is 12 bytes into the first directory entry, which follows the 6-byte file
    // header.
    const std::size_t at = read_u32(*file, 6 + 12);
    EXPECT_EQ(read_u32(*file, at), 40u);
    EXPECT_EQ(read_u32(*file, at + 4), side);
    // The height in the header is doubled because it counts the colour rows and the mask rows
    // together.
    EXPECT_EQ(read_u32(*file, at + 8), 2 * side);
    EXPECT_EQ(read_u16(*file, at + 12), 1u);
    EXPECT_EQ(read_u16(*file, at + 14), 32u);
    const auto begin = file->begin() + static_cast<std::ptrdiff_t>(at);
    EXPECT_EQ(Bytes(begin + 16, begin + 40), Bytes(24, 0));

    const std::size_t row = std::size_t{side} * 4;
    const Bytes& pixels = sample.pixels.front();
    for (std::size_t y = 0; y < side; ++y) {
      // Rows are stored last to first: with side 3, input row 0 is found at stored row 2. This
      // assertion is fatal, so a wrong order reports one row and not 256.
      const auto written = begin + 40 + static_cast<std::ptrdiff_t>(row * (side - 1 - y));
      ASSERT_EQ(Bytes(written, written + static_cast<std::ptrdiff_t>(row)),
                Bytes(pixels.begin() + static_cast<std::ptrdiff_t>(row * y),
                      pixels.begin() + static_cast<std::ptrdiff_t>(row * (y + 1))))
          << "input row " << y;
    }
    // The comparison runs to the end of the file, so it checks the length of the mask as well as
    // its zeros and would catch stray bytes after it.
    const auto mask = begin + 40 + static_cast<std::ptrdiff_t>(row * side);
    EXPECT_EQ(Bytes(mask, file->end()), Bytes(ico::mask_bytes(side), 0));
  }
}

TEST(IcoWriteIco, BytesBeyondTheSquareAreIgnored) {
  Bytes exact = pattern(2);
  Bytes longer = exact;
  // The longer buffer has 21 bytes where a square of side 2 needs 16; the five extra ones differ
  // from zero so that they would be noticed.
  longer.insert(longer.end(), {1, 2, 3, 4, 5});
  const ico::SquareImage a[] = {{exact, 2}};
  const ico::SquareImage b[] = {{longer, 2}};
  EXPECT_EQ(ico::write_ico(a), ico::write_ico(b));
}

TEST(IcoWriteIco, RefusesWhatNoFileCanHoldFaithfully) {
  // Enough for side 256 but not for 257, which needs 264,196 bytes. The side 257 case therefore
  // also shows that the size is checked before the number of pixels.
  const Bytes big(std::size_t{256} * 256 * 4, 0x80);
  const std::span<const std::uint8_t> pixels(big);
  struct Case {
    const char* what;
    std::vector<ico::SquareImage> images;
    const char* error;
  };
  // The bad image in the side 0 case comes second, so every image has to be checked, not just the
  // first. The long lists repeat a view of one buffer, which keeps them cheap to build.
  const Case cases[] = {
      {"no image", {}, "アイコンに画像がありません"},
      {"side 0", {{pixels, 16}, {pixels, 0}}, "アイコンの画像の大きさが正しくありません: 0"},
      // Its width byte would read as 256.
      {"side 257", {{pixels, 257}}, "アイコンの画像の大きさが正しくありません: 257"},
      {"side past 32 bits of data",
       {{pixels, 0x80000000u}},
       "アイコンの画像の大きさが正しくありません: 2147483648"},
      {"one byte short",
       {{pixels.first(16 * 16 * 4 - 1), 16}},
       "アイコンの画像の画素が足りません: 16"},
      {"no pixels", {{{}, 1}}, "アイコンの画像の画素が足りません: 1"},
      {"more entries than the count holds",
       std::vector<ico::SquareImage>(ico::MAX_IMAGES + 1, {pixels, 1}),
       "アイコンの画像が多すぎます: 65536"},
      // 65,535 images of 256 would need offsets past 4 GiB: refused before
      // anything is allocated.
      {"offsets past 32 bits", std::vector<ico::SquareImage>(ico::MAX_IMAGES, {pixels, 256}),
       "アイコンのファイルが大きすぎます"},
  };
  for (const Case& c : cases) {
    const auto file = ico::write_ico(c.images);
    // Must be fatal, because error() may not be called on a result that holds a value.
    ASSERT_FALSE(file.has_value()) << c.what;
    EXPECT_EQ(file.error(), c.error) << c.what;
  }
}

TEST(IcoUnpremultiply, StraightColoursRoundedAndClamped) {
  struct Case {
    Bytes in;
    Bytes out;
  };
  // Each colour becomes colour * 255 / alpha, rounded to nearest with halves up and capped at 255.
  // So 64 at alpha 128 is 127.5 and gives 128, while 200 at alpha 100 would be 510 and gives 255.
  // Alpha itself never changes.
  const Case cases[] = {
      {{64, 32, 0, 128}, {128, 64, 0, 128}},
      {{10, 20, 30, 0}, {0, 0, 0, 0}},       // no alpha: no colour
      {{200, 0, 0, 100}, {255, 0, 0, 100}},  // more colour than alpha: clamped
      {{255, 7, 0, 255}, {255, 7, 0, 255}},  // opaque: unchanged
      {{1, 1, 2, 128}, {2, 2, 4, 128}},      // 1.99 rounds up, 3.98 too
      {{1, 2, 0, 3}, {85, 170, 0, 3}},       // 85.0 and 170.0 stay
      {{127, 0, 0, 254}, {128, 0, 0, 254}},  // 127.5 rounds up
      {{0, 0, 0, 1}, {0, 0, 0, 1}},
      {{1, 0, 0, 1, 9, 8}, {255, 0, 0, 1, 9, 8}},  // a trailing part pixel is copied
      {{3, 2, 1}, {3, 2, 1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ico::unpremultiply(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(IcoFitSize, ScalesTheChosenSideToTheTarget) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::uint32_t w, h, t;
    bool cover;
    ico::FitSize expected;
  };
  // Cover brings the shorter side to the target and fit the longer one; the other side follows in
  // proportion, rounded down but never below 1. For 100 x 50, cover at 48 gives 100 * 48 / 50 =
  // 96, and fit at 64 gives 50 * 64 / 100 = 32. The largest inputs need the product in 64 bits
  // before the result is capped.
  const Case cases[] = {
      {100, 50, 48, true, {96, 48}},
      {100, 50, 64, false, {64, 32}},
      {50, 100, 48, true, {48, 96}},
      {1, 3000, 16, false, {1, 16}},  // 0.005 raised to 1
      {3000, 1, 16, true, {48000, 16}},
      {10, 10, 16, true, {16, 16}},  // enlarged
      {10, 10, 16, false, {16, 16}},
      {100, 33, 16, false, {16, 5}},  // 5.28 rounded down
      {256, 256, 256, false, {256, 256}},
      {7, 5, 0, true, {1, 1}},
      // No proportion to keep: the target square.
      {0, 50, 48, true, {48, 48}},
      {50, 0, 48, false, {48, 48}},
      {0, 0, 0, false, {1, 1}},
      // The long side of a cover stops at the largest 32-bit number.
      {kMax, 1, kMax, true, {kMax, kMax}},
      {kMax, 2, 256, true, {kMax, 256}},
      {kMax, kMax, kMax, false, {kMax, kMax}},
      {kMax, 1, 256, false, {256, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ico::fit_size(c.w, c.h, c.t, c.cover), c.expected)
        << c.w << " x " << c.h << " to " << c.t << (c.cover ? " cover" : " fit");
  }
}

TEST(IcoPictureSizes, EverySizeThePictureFillsWithoutEnlarging) {
  using Sizes = std::vector<std::uint32_t>;
  struct Case {
    std::uint32_t w, h;
    bool cover;
    Sizes expected;
  };
  // The side that counts is the shorter one for cover and the longer one for fit, and a size is
  // listed if it is no larger than that side. So 255 x 4000 with cover stops at 128. The list is
  // never empty: 16 stays even for a picture without any size.
  const Case cases[] = {
      {100, 50, true, {16, 32, 48}},  // the smaller side: 50
      {100, 50, false, {16, 32, 48, 64}},
      {50, 100, true, {16, 32, 48}},
      {10, 10, true, {16}},  // smaller than every size: 16, enlarged
      {10, 10, false, {16}},
      {0, 0, false, {16}},
      {16, 16, true, {16}},
      {255, 4000, true, {16, 32, 48, 64, 128}},
      {256, 256, true, {16, 32, 48, 64, 128, 256}},
      {1, 100000, false, {16, 32, 48, 64, 128, 256}},  // never above 256
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ico::picture_sizes(c.w, c.h, c.cover), c.expected)
        << c.w << " x " << c.h << (c.cover ? " cover" : " fit");
  }
}

TEST(IcoSourceFrame, TheFirstOfTheLargestReadableFrames) {
  using Frames = std::vector<std::optional<ico::FitSize>>;
  struct Case {
    const char* what;
    Frames frames;
    std::optional<std::size_t> expected;
  };
  // The result is an index into the whole list, unreadable frames included, which is why the
  // third-from-last readable case gives 1 and not 0. A tie goes to the earlier frame, so 20 x 48
  // does not replace 48 x 48.
  const Case cases[] = {
      {"one frame", {{{10, 20}}}, 0},
      {"the largest side counts, not the area", {{{16, 16}}, {{48, 1}}, {{32, 32}}}, 1},
      {"of equal sides the first", {{{16, 16}}, {{48, 48}}, {{20, 48}}, {{48, 48}}}, 1},
      {"unreadable frames are passed over", {std::nullopt, {{16, 16}}, std::nullopt}, 1},
      {"a readable frame of no size is still a frame", {{{0, 0}}, std::nullopt}, 0},
      {"no readable frame", {std::nullopt, std::nullopt}, std::nullopt},
      {"no frame", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ico::source_frame(c.frames), c.expected) << c.what;
}

TEST(IcoCentreOnCanvas, CutsTheMiddleOrSurroundsItWithClearPixels) {
  struct Case {
    std::uint32_t w, h, side;
    ico::Placement expected;
  };
  // The numbers are columns, rows, the start in the picture and the start on the canvas. On each
  // axis one of the two starts is 0: a longer picture is cut, a shorter one is moved in. Half the
  // difference is rounded down, so 5 columns on 16 leave 5 clear ones on the left and 6 on the
  // right.
  const Case cases[] = {
      // 100 x 50 with cover at 48 is 96 x 48: the middle 48 columns remain.
      {96, 48, 48, {48, 48, 24, 0, 0, 0}},
      // 100 x 50 fitted into 64 is 64 x 32: rows 16 to 47 of the canvas.
      {64, 32, 64, {64, 32, 0, 0, 0, 16}},
      {16, 16, 16, {16, 16, 0, 0, 0, 0}},
      {5, 3, 16, {5, 3, 0, 0, 5, 6}},  // odd leftovers to the right and the bottom
      {17, 1, 16, {16, 1, 0, 0, 0, 7}},
      {48000, 16, 16, {16, 16, 23992, 0, 0, 0}},
      {0xFFFFFFFF, 1, 256, {256, 1, 2147483519, 0, 0, 127}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ico::centre_on_canvas(c.w, c.h, c.side), c.expected)
        << c.w << " x " << c.h << " on " << c.side;
  }
}

TEST(IcoExactSquare, OnlyAnIconThatCameBackAtTheAskedSize) {
  const Bytes premultiplied = {64, 32, 0, 128};
  const Bytes straight = {128, 64, 0, 128};
  // Repeats one pixel over the whole square and can append extra bytes of value 9, which must not
  // reach the result.
  const auto pixels = [](std::uint32_t side, const Bytes& pixel, std::size_t extra = 0) {
    Bytes out;
    for (std::size_t i = 0; i < std::size_t{side} * side; ++i)
      out.insert(out.end(), pixel.begin(), pixel.end());
    out.resize(out.size() + extra, 9);
    return out;
  };
  struct Case {
    const char* what;
    Bytes pixels;
    std::uint32_t w, h, side;
    std::optional<Bytes> expected;
  };
  // A match returns straight colours, 64 at alpha 128 becoming 128, cut to the square. The 16 x 8
  // case has more than enough bytes, so its shape alone causes the refusal. Sides 0 and 257 agree
  // with the size asked for and are still refused, as an icon image is 1 to 256 wide.
  const Case cases[] = {
      {"exact", pixels(16, premultiplied), 16, 16, 16, pixels(16, straight)},
      {"exact at 256", pixels(256, premultiplied), 256, 256, 256, pixels(256, straight)},
      {"bytes past the square are left out", pixels(2, premultiplied, 3), 2, 2, 2,
       pixels(2, straight)},
      {"smaller than asked", pixels(16, premultiplied), 16, 16, 32, std::nullopt},
      {"larger than asked", pixels(48, premultiplied), 48, 48, 32, std::nullopt},
      {"not square", pixels(16, premultiplied), 16, 8, 16, std::nullopt},
      {"fewer pixels than its size", Bytes(16 * 16 * 4 - 1), 16, 16, 16, std::nullopt},
      {"no pixels", {}, 16, 16, 16, std::nullopt},
      {"no size", {}, 0, 0, 0, std::nullopt},
      {"beyond what an icon file holds", pixels(257, premultiplied), 257, 257, 257, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ico::exact_square(c.pixels, c.w, c.h, c.side), c.expected) << c.what;
}

}  // namespace
