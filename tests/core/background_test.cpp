/*
 * Pins down the wording for a page background, the mapping between stored opacities and list
 * entries, and the rectangle a preview picture takes in its frame. The mapping is checked in both
 * directions, because a stored value passes through opacity_index when a list opens and through
 * opacity_of_entry when it is saved.
 */
#include "core/background.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BackgroundDescribe, EachKindOfBackground) {
  struct Case {
    model::Background background;
    std::string text;
  };
  // The percentage appears only below 100, so 250 reads like 100. A path that ends in a separator
  // has no file name to show and is given whole.
  const Case cases[] = {
      {model::BackgroundNone{}, "なし(グレー)"},
      {model::BackgroundColor{0x8E8E8E}, "色 #8E8E8E"},
      {model::BackgroundColor{0x00000A}, "色 #00000A"},
      {model::BackgroundColor{0xABCDEF}, "色 #ABCDEF"},
      {model::BackgroundImage{"C:\\pictures\\畳.jpg", model::Fit::tile, 100}, "画像 畳.jpg(並べて表示)"},
      {model::BackgroundImage{"C:\\pictures\\畳.jpg", model::Fit::tile, 40},
       "画像 畳.jpg(並べて表示・40%)"},
      {model::BackgroundImage{"D:/a/b.png", model::Fit::fill, 99}, "画像 b.png(ページ幅に合わせる・99%)"},
      {model::BackgroundImage{"sky.png", model::Fit::stretch, 250}, "画像 sky.png(拡大して表示)"},
      {model::BackgroundImage{"C:\\dir\\", model::Fit::fill, 100}, "画像 C:\\dir\\(ページ幅に合わせる)"},
  };
  for (const Case& c : cases) EXPECT_EQ(background::describe(c.background), c.text);
}

TEST(BackgroundOpacity, StoredValuesOpenAtTheNextStepUp) {
  struct Case {
    std::uint8_t stored;
    std::size_t entry;
  };
  // Entry 0 is 100% and entry 4 is 20%, in steps of 20. Both sides of each step are listed: 60
  // stays on entry 2, while 61 moves up to entry 1.
  const Case cases[] = {{0, 4},  {20, 4}, {21, 3}, {40, 3},  {41, 2},  {50, 2},
                        {60, 2}, {61, 1}, {80, 1}, {81, 0}, {100, 0}, {255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stored));
    EXPECT_EQ(background::opacity_index(c.stored), c.entry);
  }
  EXPECT_EQ(background::opacity_of_entry(background::opacity_index(50)), 60)
      << "a stored 50 is saved again as 60";
}

TEST(BackgroundOpacity, SelectionsOutsideTheListsCountAsTheirEnds) {
  EXPECT_EQ(background::opacity_of_entry(-1), 100);
  EXPECT_EQ(background::opacity_of_entry(3), 40);
  EXPECT_EQ(background::opacity_of_entry(9), 20);
  EXPECT_EQ(background::fit_of_entry(-1), model::Fit::fill);
  EXPECT_EQ(background::fit_of_entry(1), model::Fit::stretch);
  EXPECT_EQ(background::fit_of_entry(7), model::Fit::tile);
}

TEST(BackgroundPreview, ThePictureFitsInsideTheFrameKeepingItsShape) {
  struct Case {
    const char* what;
    int cw, ch;
    std::uint32_t w, h;
    std::optional<background::PreviewRect> rect;
  };
  // One pixel is kept free on each side, so a 242 by 148 frame offers 240 by 146. A 480 by 120
  // picture is halved to 240 by 60, and its top is 1 + (146 - 60) / 2 = 44. The tall one becomes
  // 73 wide, and its left edge is 1 + 167 / 2 = 84, rounded down.
  const Case cases[] = {
      {"wide picture: full width, centred vertically", 242, 148, 480, 120,
       background::PreviewRect{1, 44, 240, 60}},
      {"tall picture: full height, centred across", 242, 148, 100, 200,
       background::PreviewRect{84, 1, 73, 146}},
      {"a small picture is enlarged", 102, 52, 10, 5, background::PreviewRect{1, 1, 100, 50}},
      {"a sliver keeps one pixel", 12, 102, 1000, 1, background::PreviewRect{1, 50, 10, 1}},
      {"a frame with no room", 2, 50, 10, 10, std::nullopt},
      {"an empty picture", 100, 100, 0, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rect = background::preview_rect(c.cw, c.ch, c.w, c.h);
    // Stops the test on a mismatch, since the comparisons below read both optionals.
    ASSERT_EQ(rect.has_value(), c.rect.has_value());
    if (!rect) continue;
    EXPECT_EQ(rect->left, c.rect->left);
    EXPECT_EQ(rect->top, c.rect->top);
    EXPECT_EQ(rect->width, c.rect->width);
    EXPECT_EQ(rect->height, c.rect->height);
  }
}

}  // namespace
