/*
 * Tests the arithmetic and lookups around tile icons that need no real icon: pixel sizes from the
 * layout, the key under which requests are shared, limits on image dimensions, measuring a picture
 * inside a frame, and the fixed icon files and stock icons. The size checks use dimensions that
 * would overflow or demand huge buffers, because a decoder gets them from file headers. For the
 * pixel tests, Canvas paints alpha values into a transparent image, and the ring functions are
 * tested both by themselves and through content_extent.
 */
#include "core/icons.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

// With the default 64 DIP tile the cell is 64 pixels at 96 dpi and 96 at 144, the numbers the size
// tests start from.
layout::Layout at_dpi(std::uint32_t dpi, std::uint16_t tile_dip = 64) {
  model::Settings settings;
  settings.tile_dip = tile_dip;
  return layout::build(settings, 6, 5, dpi);
}

// An empty pct is kept as unset, which differs from zero in the model even though both lead to the
// default size.
model::TileStyle with_pct(std::optional<float> pct) {
  model::TileStyle style;
  style.icon_pct = pct;
  return style;
}

// Below 100 the size is that percentage of the cell, rounded, and at least 1: 99 % of 64 is 63.36,
// giving 63, and 0.5 % is 0.32, raised to 1. From 100 up, infinity included, it is the cell less
// its gap, 64 - 6 = 58. That is a separate rule and not a cap, so 99 gives a larger icon than 100.
TEST(IconsTileIconSize, FromTheCellOneRuleForPaintingAndRequests) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t dpi;
    std::optional<float> pct;
    std::uint32_t expected;
  };
  // NaN fails every comparison, so the test for a positive number has to be written so that NaN
  // falls to the default of 62.5 %, together with zero and the negatives.
  const Case cases[] = {
      {96, std::nullopt, 40},  // 62.5 % of 64
      {144, std::nullopt, 60}, {96, 50.0f, 32},  {96, 75.0f, 48},
      {96, 62.5f, 40},         {96, 100.0f, 58},  // the whole tile: cell 64 less gap 6
      {96, 250.0f, 58},        {96, kInf, 58},   {144, 100.0f, 87},  // cell 96 less gap 9
      {96, 99.0f, 63},         {96, 0.5f, 1},                        // never below one pixel
      {96, 0.0f, 40},                                                // not a positive number: unset
      {96, -30.0f, 40},        {96, kNan, 40},   {96, -kInf, 40},
  };
  for (const Case& c : cases) {
    // An unset percentage is printed as -1, since an empty optional can't be dereferenced.
    EXPECT_EQ(icons::tile_icon_size(at_dpi(c.dpi), with_pct(c.pct)), c.expected)
        << c.dpi << " dpi, " << (c.pct ? *c.pct : -1);
  }
}

// The size is 16 * dpi / 96: at 120 dpi that is 20.
TEST(IconsListIconSize, SixteenDipAtEachDpi) {
  EXPECT_EQ(icons::list_icon_size(at_dpi(96)), 16u);
  EXPECT_EQ(icons::list_icon_size(at_dpi(144)), 24u);
  EXPECT_EQ(icons::list_icon_size(at_dpi(120)), 20u);
}

// Requests are equal if size, source and icon index agree. The set needs the hash and the equality
// to agree as well: a field that counted in the hash alone would let equal requests be made twice.
TEST(IconsRequestKey, EqualKeysShareOneRequest) {
  model::Item a;
  a.kind = model::ItemKind::app;
  a.target = "C:\\a.exe";
  a.name = "one";
  model::Item b = a;
  b.name = "another name";  // the name is not part of the identity
  model::Item custom = a;
  custom.icon = model::IconRef{"C:\\icons.dll", 3};
  model::Item other_index = custom;
  other_index.icon->index = 4;
  model::Item upper = a;
  upper.target = "C:\\A.exe";  // texts compare byte for byte

  std::unordered_set<icons::IconKey, icons::IconKeyHash> keys;
  keys.insert(icons::request_key(a, 40));
  keys.insert(icons::request_key(b, 40));
  EXPECT_EQ(keys.size(), 1u);
  // Starting from the one shared key, each of these four inserts differs in a single respect
  // (size, own icon, icon index, letter case of the target), which makes five.
  keys.insert(icons::request_key(a, 58));
  keys.insert(icons::request_key(custom, 40));
  keys.insert(icons::request_key(other_index, 40));
  keys.insert(icons::request_key(upper, 40));
  EXPECT_EQ(keys.size(), 5u);
  EXPECT_EQ(icons::request_key(custom, 40).kind, 0);
}

// An image takes four bytes a pixel, and the limit is 256 MiB inclusive: 8192 × 8192 × 4 is
// exactly that, and one more column is refused. A zero side is refused too, so a caller that gets
// a value never has an empty image.
TEST(IconsImageBytes, SizesAreCheckedBeforeAnythingIsAllocated) {
  EXPECT_EQ(icons::image_bytes(16, 16), std::optional<std::size_t>(1024));
  EXPECT_EQ(icons::image_bytes(4096, 4096), std::optional<std::size_t>(64u * 1024 * 1024));
  EXPECT_EQ(icons::image_bytes(0, 10), std::nullopt);
  EXPECT_EQ(icons::image_bytes(10, 0), std::nullopt);
  EXPECT_EQ(icons::image_bytes(1, std::uint64_t{1} << 30), std::nullopt);  // a lying header
  // In 64 bits this product wraps to 0, and the next one to a value just below 2^64. The limit
  // therefore has to be checked without relying on the plain product.
  EXPECT_EQ(icons::image_bytes(std::uint64_t{1} << 32, std::uint64_t{1} << 32), std::nullopt);
  EXPECT_EQ(icons::image_bytes(UINT64_MAX, 2), std::nullopt);
  EXPECT_EQ(icons::image_bytes(8192, 8192), std::optional<std::size_t>(256u * 1024 * 1024));
  EXPECT_EQ(icons::image_bytes(8193, 8192), std::nullopt);
}

// A decoder reads the frame at the size its header claims; a header may claim
// far more than the file holds.
TEST(IconsDecodeSize, ScaledDownToTheLimitAndNeverTrustingTheHeader) {
  using icons::ImageSize;
  constexpr std::uint64_t kGiga = std::uint64_t{1} << 30;
  struct Case {
    std::uint64_t width, height;
    std::uint32_t limit;
    std::optional<ImageSize> expected;
  };
  // The longer side is brought down to the limit and the other follows in proportion: 2500 * 4096
  // / 5000 = 2048. Two checks apply, one on the frame as claimed, which may be at most 8192 × 8192
  // in bytes, and one on the picture made, at most 4096 × 4096. A tiny result doesn't excuse a
  // huge frame, so 1 × 2^30 is refused before any scaling.
  const Case cases[] = {
      {5000, 2500, 4096, ImageSize{4096, 2048}},
      {300, 200, 512, ImageSize{300, 200}},  // never enlarged
      {512, 512, 512, ImageSize{512, 512}},
      {1, 3000, 512, ImageSize{1, 512}},  // the narrow side raised to 1
      {3000, 1, 512, ImageSize{512, 1}},
      {1000, 999, 10, ImageSize{10, 9}},          // rounded down
      {8192, 8192, 4096, ImageSize{4096, 4096}},  // the largest frame read
      {8193, 8192, 4096, std::nullopt},
      {16384, 16384, 4096, std::nullopt},  // 118 bytes of a 4-bit BMP may claim this
      {1, kGiga, 4096, std::nullopt},      // would scale to 1 x 4096
      {kGiga, 1, 4096, std::nullopt},
      {0xFFFFFFFF, 0xFFFFFFFF, 4096, std::nullopt},
      {std::uint64_t{1} << 32, 1, 4096, std::nullopt},
      {0, 100, 512, std::nullopt},
      {100, 0, 512, std::nullopt},
      {4096, 4096, 0xFFFFFFFF, ImageSize{4096, 4096}},  // the largest picture made
      {4097, 4096, 0xFFFFFFFF, std::nullopt},  // a frame that fits, a picture that does not
      {4096, 1, 0xFFFFFFFF, ImageSize{4096, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icons::decode_size(c.width, c.height, c.limit), c.expected)
        << c.width << " x " << c.height << " at " << c.limit;
  }
}

// An image of transparent pixels with opaque (alpha 255) rectangles.
struct Canvas {
  // Public so that a test can finish a chain of calls with .image and take the result.
  icons::Image image;
  Canvas(std::uint32_t w, std::uint32_t h) {
    image.width = w;
    image.height = h;
    // One factor is widened to size_t first, so the product isn't computed in 32 bits.
    image.pixels.assign(std::size_t{w} * h * 4, 0);
  }
  // Sets the fourth byte of a pixel and leaves its colour at zero, as the functions tested here
  // look at alpha. The position isn't checked, so x and y must lie inside the image.
  Canvas& alpha(std::uint32_t x, std::uint32_t y, std::uint8_t a) {
    image.pixels[(std::size_t{y} * image.width + x) * 4 + 3] = a;
    return *this;
  }
  // Right and bottom are exclusive: fill(16, 16, 32, 32) covers 16 × 16 pixels. With an alpha of 0
  // it clears, which is how the tests cut gaps into a frame.
  Canvas& fill(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom,
               std::uint8_t a = 255) {
    for (std::uint32_t y = top; y < bottom; ++y)
      for (std::uint32_t x = left; x < right; ++x) alpha(x, y, a);
    return *this;
  }
  // An opaque frame `thickness` pixels wide along the edge.
  Canvas& frame(std::uint32_t thickness, std::uint8_t a = 255) {
    // The thickness may not exceed either side, because the subtractions below are unsigned and
    // would wrap. The corners are painted twice, with the same value.
    const std::uint32_t w = image.width, h = image.height;
    fill(0, 0, w, thickness, a).fill(0, h - thickness, w, h, a);
    return fill(0, 0, thickness, h, a).fill(w - thickness, 0, w, h, a);
  }
};

// A result needs three things in turn: an outermost ring that is nearly all opaque, a fully clear
// ring at inset 1, 2 or 3, and something opaque inside that ring. The result is the longer side of
// the box around what lies inside.
TEST(IconsContentExtent, ASmallPictureInsideAnAlmostClosedFrame) {
  struct Case {
    const char* what;
    icons::Image image;
    std::optional<std::uint32_t> side;
  };
  // A 48 × 48 image has 2 * (48 + 48) = 192 edge samples. Clearing columns 5 to 23 of the top row
  // removes 19 and leaves 173, just above nine tenths (172.8); one more leaves 172, and the frame
  // no longer counts. The gap avoids the corners, which would be counted twice. Both sides must be
  // at least 9 pixels for the test to run at all.
  const Case cases[] = {
      {"16 x 16 inside a frame of two", Canvas(48, 48).frame(2).fill(16, 16, 32, 32).image, 16},
      {"a frame of three, clear at inset 3", Canvas(48, 48).frame(3).fill(16, 16, 32, 32).image,
       16},
      {"a frame of four: no clear ring", Canvas(48, 48).frame(4).fill(16, 16, 32, 32).image,
       std::nullopt},
      {"the larger side of the picture", Canvas(48, 48).frame(1).fill(10, 20, 30, 24).image, 20},
      {"a picture touching the clear ring's inside",
       Canvas(48, 48).frame(2).fill(3, 3, 45, 45).image, 42},
      {"an empty frame", Canvas(48, 48).frame(2).image, std::nullopt},
      {"no frame", Canvas(48, 48).fill(16, 16, 32, 32).image, std::nullopt},
      {"a gap of 19 of 192 edge samples",
       Canvas(48, 48).frame(1).fill(5, 0, 24, 1, 0).fill(20, 20, 28, 28).image, 8},
      {"a gap of 20", Canvas(48, 48).frame(1).fill(5, 0, 25, 1, 0).fill(20, 20, 28, 28).image,
       std::nullopt},
      {"alpha 16 is opaque", Canvas(48, 48).frame(1, 16).fill(20, 20, 28, 28, 16).image, 8},
      {"alpha 15 is not", Canvas(48, 48).frame(1, 15).fill(20, 20, 28, 28).image, std::nullopt},
      {"a stray pixel in the clear ring at inset 2",
       Canvas(48, 48).frame(2).alpha(2, 40, 255).fill(16, 16, 32, 32).image,
       16},  // inset 3 is clear, so the frame counts as three wide
      {"9 x 9, the smallest tested", Canvas(9, 9).frame(1).alpha(4, 4, 255).image, 1},
      {"8 x 8 is never tested", Canvas(8, 8).frame(1).alpha(4, 4, 255).image, std::nullopt},
      {"9 x 8", Canvas(9, 8).frame(1).alpha(4, 4, 255).image, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(icons::content_extent(c.image), c.side) << c.what;
}

// The functions compare the buffer with the claimed size before indexing into it. One missing byte
// is enough to give the empty answer: none, zero or false.
TEST(IconsContentExtent, AnImageShorterThanItsSizeIsNotRead) {
  icons::Image image = Canvas(48, 48).frame(2).fill(16, 16, 32, 32).image;
  image.pixels.resize(image.pixels.size() - 1);
  EXPECT_EQ(icons::content_extent(image), std::nullopt);
  EXPECT_EQ(icons::count_opaque_border(image, 0), 0u);
  EXPECT_FALSE(icons::find_opaque_ring(image, 0));
  // These sides need about 2^66 bytes, more than 64 bits can hold, so a wrapped product must not
  // pass for a size the buffer satisfies.
  image.width = 0xFFFFFFFF;  // claims far more than it holds
  image.height = 0xFFFFFFFF;
  EXPECT_EQ(icons::content_extent(image), std::nullopt);
}

// The count walks two rows and two columns in full, so a corner is met once in its row and once in
// its column. Four corners give 8, and a closed frame gives 2 * (w + h), not the number of
// distinct pixels.
TEST(IconsRings, EdgeSamplesCountCornersTwice) {
  const icons::Image corners =
      Canvas(10, 12).alpha(0, 0, 255).alpha(9, 0, 255).alpha(0, 11, 255).alpha(9, 11, 255).image;
  EXPECT_EQ(icons::count_opaque_border(corners, 0), 8u);
  EXPECT_EQ(icons::count_opaque_border(Canvas(10, 12).frame(1).image, 0), 2u * (10 + 12));
  EXPECT_EQ(icons::count_opaque_border(Canvas(10, 12).frame(1).image, 1), 0u);

  // The ring at inset 2 of a 10 x 12 image: rows 2 and 9, columns 2 and 7.
  for (const auto& [x, y] : {std::pair{2u, 5u}, {7u, 5u}, {4u, 2u}, {4u, 9u}})
    EXPECT_TRUE(icons::find_opaque_ring(Canvas(10, 12).alpha(x, y, 255).image, 2)) << x << "," << y;
  // The first four points lie one pixel outside the ring, one beyond each side, and the last lies
  // within it, so a ring shifted by one in any direction would be noticed.
  for (const auto& [x, y] : {std::pair{1u, 5u}, {8u, 5u}, {4u, 1u}, {4u, 10u}, {4u, 5u}})
    EXPECT_FALSE(icons::find_opaque_ring(Canvas(10, 12).alpha(x, y, 255).image, 2))
        << x << "," << y;
}

// Colour without alpha draws nothing, so the check looks at alpha alone, and a value of 1 in the
// very last pixel already counts as drawn.
TEST(IconsIsBlank, NothingDrawnWhenEveryAlphaIsZero) {
  EXPECT_TRUE(icons::is_blank(Canvas(1, 1).image));
  icons::Image coloured = Canvas(4, 4).image;
  coloured.pixels[0] = coloured.pixels[1] = coloured.pixels[2] = 255;  // colour, but no alpha
  EXPECT_TRUE(icons::is_blank(coloured));
  EXPECT_FALSE(icons::is_blank(Canvas(4, 4).alpha(3, 3, 1).image));
}

// The key is first turned into an action index and the index into a source. Programs and console
// files have no icon index here, whereas icon_location gives index 0 for the same keys, so the two
// tables of files have to be kept in step.
TEST(IconsSources, WindowsFunctionsByKey) {
  constexpr std::string_view kShell32 = "%SystemRoot%\\System32\\shell32.dll";
  constexpr std::string_view kImageres = "%SystemRoot%\\System32\\imageres.dll";
  struct Case {
    const char* key;
    std::string_view file;
    std::optional<std::int32_t> index;  // none: the shell's image of the file
  };
  const Case cases[] = {
      {"shutdown", kShell32, 27},
      {"restart", kImageres, 229},
      {"sign_out", kImageres, 209},
      {"sleep", kShell32, 25},
      {"hibernate", kShell32, 258},
      {"lock", kImageres, 54},
      {"screen_saver", kImageres, 145},
      {"monitor_off", kImageres, 193},
      {"shutdown_menu", kShell32, 112},
      {"task_manager", "%SystemRoot%\\System32\\taskmgr.exe", std::nullopt},
      {"device_manager", "%SystemRoot%\\System32\\devmgmt.msc", std::nullopt},
      {"disk_management", "%SystemRoot%\\System32\\diskmgmt.msc", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto source = icons::system_icon_source(shell::system_action_index(c.key));
    // Must be an assertion that ends the test, since the lines below dereference the optional.
    ASSERT_TRUE(source) << c.key;
    EXPECT_EQ(source->file, c.file) << c.key;
    EXPECT_EQ(source->index, c.index) << c.key;
  }
  // An unknown key has to pass through both lookups and end as no source.
  EXPECT_EQ(icons::system_icon_source(shell::system_action_index("reboot")), std::nullopt);
}

// The variable is replaced as plain text, with exact letter case, both percent signs and nothing
// before it. Any other text comes back unchanged, and the variable by itself gives just the
// directory.
TEST(IconsSources, SystemRootOnlyAsWrittenAtTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"%SystemRoot%\\System32\\shell32.dll", "D:\\Win\\System32\\shell32.dll"},
      {"%SystemRoot%", "D:\\Win"},
      {"%SYSTEMROOT%\\x.dll", "%SYSTEMROOT%\\x.dll"},
      {"C:\\%SystemRoot%\\x.dll", "C:\\%SystemRoot%\\x.dll"},
      {"%SystemRoot", "%SystemRoot"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(icons::with_system_root(text, "D:\\Win"), expected) << text;
}

TEST(IconsSources, StockIconOfEachKind) {
  using icons::StockIcon;
  // The position in the array is the numeric value of the kind, so a kind inserted in the middle
  // has to be inserted here at the same place.
  const std::optional<StockIcon> expected[] = {
      StockIcon::application,  // app
      StockIcon::document,     // file
      StockIcon::folder,       // folder
      StockIcon::world,        // url
      StockIcon::folder,       // shell_item
      std::nullopt,            // shutdown
      std::nullopt,            // restart
      std::nullopt,            // sign_out
      StockIcon::folder,       // control_panel
      std::nullopt,            // keys
      std::nullopt,            // text
      std::nullopt,            // system
      StockIcon::folder,       // special_folder
  };
  for (std::uint8_t kind = 0; kind < std::size(expected); ++kind)
    EXPECT_EQ(icons::stock_icon_of(kind), expected[kind]) << int{kind};
  // Thirteen is the first number past the table above, and 255 the largest its type can hold; an
  // unknown kind gives no icon and must not index past the end.
  EXPECT_EQ(icons::stock_icon_of(13), std::nullopt);
  EXPECT_EQ(icons::stock_icon_of(255), std::nullopt);
}

}  // namespace
