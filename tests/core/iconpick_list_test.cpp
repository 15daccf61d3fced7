/*
 * Pins known SipHash values, then follows the icon list's own path: an image is scaled to the list
 * size, its bytes are hashed into a key, and sources with equal keys share an entry whose tip
 * names their tiles. The images are tiny and numbered by pixel, so an expected result reads as a
 * map of which source pixel landed where. The tip test feeds its groups through group_insert, in
 * an order unlike that of the sources, so it also rests on the ordering that function keeps.
 */
#include "core/iconpick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/siphash.h"

namespace {

// Python's own SipHash-1-3 (its bytes hash with PYTHONHASHSEED=0, whose keys
// are zero).
TEST(SipHash13, MatchesAnotherImplementationWithZeroKeys) {
  // The lengths cover the ways input can split into 8-byte words: 1 byte is only a tail, 8 one
  // word, 15 a word and the longest tail (7), 64 eight words and no tail.
  std::vector<std::uint8_t> counting;
  for (int i = 0; i < 64; ++i) counting.push_back(static_cast<std::uint8_t>(i));
  const std::string abc = "abcdefgh";
  const struct {
    std::vector<std::uint8_t> bytes;
    std::uint64_t hash;
  } cases[] = {
      {{'a'}, 0x407448d2b89b1813ull},
      {{abc.begin(), abc.end()}, 0x3f7b849c0b8e35eaull},  // one whole word
      {{counting.begin(), counting.begin() + 15}, 0xf30eb725bb91c9eaull},
      {counting, 0x75e05fd5bbc870c6ull},
  };
  for (const auto& c : cases) EXPECT_EQ(siphash::hash13(c.bytes), c.hash) << c.bytes.size();
}

// A 2 × 2 image whose pixels are numbered 1 to 4 in every byte.
icons::Image numbered(std::uint32_t w, std::uint32_t h) {
  icons::Image image{{}, w, h};
  for (std::uint32_t i = 0; i < w * h; ++i)
    for (int b = 0; b < 4; ++b) image.pixels.push_back(static_cast<std::uint8_t>(i + 1));
  return image;
}

// Each pixel's first byte, row by row.
std::vector<int> firsts(const std::vector<std::uint8_t>& pixels) {
  std::vector<int> out;
  for (std::size_t i = 0; i < pixels.size(); i += 4) out.push_back(pixels[i]);
  return out;
}

// The expected pixels fit a source position of i * source / size, rounded down, on each axis. From
// 4 to 2, positions 0 and 1 read 0 and 2, which picks pixels 1, 3, 9 and 11. Both axes scale on
// their own, so a 3 × 1 image fills a square by repeating its row.
TEST(IconPickList, ImagesAreBroughtToTheListSizeByNearestNeighbour) {
  EXPECT_EQ(iconpick::normalize(numbered(2, 2), 2), numbered(2, 2).pixels) << "as it is";
  EXPECT_EQ(firsts(iconpick::normalize(numbered(2, 2), 4)),
            (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  EXPECT_EQ(firsts(iconpick::normalize(numbered(4, 4), 2)), (std::vector<int>{1, 3, 9, 11}));
  EXPECT_EQ(firsts(iconpick::normalize(numbered(3, 1), 2)), (std::vector<int>{1, 2, 1, 2}));

  // Twelve bytes hold three of the four pixels. The missing one comes out as zeros wherever it is
  // sampled, and the result keeps its full size, 4 × 4 × 4 = 64 bytes.
  icons::Image short_data = numbered(2, 2);
  short_data.pixels.resize(12);  // the last pixel is missing
  EXPECT_EQ(iconpick::normalize(short_data, 4).size(), 64u);
  EXPECT_EQ(firsts(iconpick::normalize(short_data, 4)),
            (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 0, 0, 3, 3, 0, 0}));
  EXPECT_EQ(iconpick::normalize(icons::Image{{}, 0, 0}, 2), std::vector<std::uint8_t>(16, 0));
}

TEST(IconPickList, EqualPixelsGiveEqualKeysAndAnyChangeAnother) {
  const std::vector<std::uint8_t> pixels = iconpick::normalize(numbered(2, 2), 2);
  std::vector<std::uint8_t> changed = pixels;
  changed[5] ^= 1;
  EXPECT_EQ(iconpick::icon_key(pixels, 2), iconpick::icon_key(numbered(2, 2).pixels, 2));
  EXPECT_NE(iconpick::icon_key(pixels, 2), iconpick::icon_key(changed, 2));
  EXPECT_NE(iconpick::icon_key(pixels, 2), iconpick::icon_key(pixels, 3)) << "the size counts";
  EXPECT_NE(iconpick::icon_key(pixels, 2), siphash::hash13(pixels)) << "sizes come first";
}

// The location is the same for each source, since these tests look at names alone.
iconpick::IconSource source(std::vector<std::string> names) {
  iconpick::IconSource s;
  s.names = std::move(names);
  s.location = iconpick::FileLocation{"x.exe", 0};
  return s;
}

TEST(IconPickList, TheTipNamesTheTilesOfAnEntryEarlierSourcesFirst) {
  const std::vector<iconpick::IconSource> candidates = {
      source({"一", "二"}), source({"三\n行"}), source({"四", "五", "六", "七\r\n八"}),
      source({"別"})};
  // Indexes 2, 0 and 1 share key 7 and become the first entry; index 3 stands alone in the second.
  // The first entry holds 2 + 1 + 4 = 7 names, of which five are shown and two counted. The line
  // feed in a name turns into a blank.
  std::vector<iconpick::IconGroup> groups;
  iconpick::group_insert(groups, 2, 7);
  iconpick::group_insert(groups, 3, 9);
  iconpick::group_insert(groups, 0, 7);
  iconpick::group_insert(groups, 1, 7);
  EXPECT_EQ(iconpick::info_tip(groups, candidates, 0), "一、二、三 行、四、五 ほか 2 件");
  EXPECT_EQ(iconpick::info_tip(groups, candidates, 1), "別");
  EXPECT_EQ(iconpick::info_tip(groups, candidates, 2), "") << "no such entry";

  // Source 2 alone has four names, below the limit of five, so no count follows them.
  groups.clear();
  iconpick::group_insert(groups, 2, 1);
  EXPECT_EQ(iconpick::info_tip(groups, candidates, 0), "四、五、六、七  八")
      << "a CR LF pair makes two blanks";
}

}  // namespace
