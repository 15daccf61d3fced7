/*
 * Checks how a picture is laid onto a square backdrop, which item is selected after a deletion,
 * and what text an item shows. The thumbnail tests build raw pixel bytes, pass them through
 * make_thumbnail and read single pixels back.
 */
#include "core/picturepick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One pixel of the square: blue, green, red, alpha.
Bytes pixel_at(const Bytes& square, std::uint32_t side, std::uint32_t x, std::uint32_t y) {
  // Rows follow each other without padding, four bytes a pixel. Widening y first keeps the product
  // out of 32-bit arithmetic. The coordinates must lie inside the square.
  const std::size_t at = (static_cast<std::size_t>(y) * side + x) * 4;
  return Bytes(square.begin() + static_cast<std::ptrdiff_t>(at),
               square.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

TEST(PicturepickThumbnail, ThePictureCentredOnTheBackdrop) {
  // A 2 × 1 picture: opaque red, then half-transparent premultiplied green.
  const Bytes picture = {0, 0, 255, 255, 0, 100, 0, 128};
  const model::Color backdrop = 0x102030;  // blue 0x30, green 0x20, red 0x10
  // The margins are (4 - 2) / 2 = 1 across and (4 - 1) / 2 = 1 down, so the two pixels land at (1,
  // 1) and (2, 1).
  const Bytes square = picturepick::make_thumbnail(picture, 2, 1, 4, backdrop);
  ASSERT_EQ(square.size(), 4u * 4u * 4u);
  const Bytes margin = {0x30, 0x20, 0x10, 255};
  struct Case {
    std::uint32_t x, y;
    Bytes colour;
  };
  const std::uint8_t seen = 127;  // 255 - 128 of the backdrop shows through
  // The picture's colours are premultiplied, so only the backdrop is scaled. The green of the
  // blended pixel is 100 + 32 * 127 / 255 = 115, with the division truncated. The result is opaque
  // everywhere.
  const Case cases[] = {
      {0, 0, margin},
      {0, 1, margin},
      {1, 1, {0, 0, 255, 255}},
      {2, 1, {0x30 * seen / 255, 100 + 0x20 * seen / 255, 0x10 * seen / 255, 255}},
      {3, 1, margin},
      {1, 2, margin},
      {3, 3, margin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(pixel_at(square, 4, c.x, c.y), c.colour);
  }
}

TEST(PicturepickThumbnail, AnOddMarginLeavesTheExtraPixelAfterThePicture) {
  const Bytes picture(3 * 3 * 4, 0xFF);
  // Three spare pixels split into one before and two after, so the picture covers 1 to 3 and 4 is
  // backdrop again.
  const Bytes square = picturepick::make_thumbnail(picture, 3, 3, 6, 0x000000);
  EXPECT_EQ(pixel_at(square, 6, 0, 0), (Bytes{0, 0, 0, 255}));
  EXPECT_EQ(pixel_at(square, 6, 1, 1), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(square, 6, 3, 3), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(square, 6, 4, 4), (Bytes{0, 0, 0, 255}));
}

TEST(PicturepickThumbnail, TooFewBytesLeaveTheRestAsBackdrop) {
  // Four bytes stand where sixteen are claimed, so the copy must stop at the end of the data.
  const Bytes picture = {9, 9, 9, 255};  // claims 2 × 2
  const Bytes square = picturepick::make_thumbnail(picture, 2, 2, 2, 0xFFFFFF);
  EXPECT_EQ(pixel_at(square, 2, 0, 0), (Bytes{9, 9, 9, 255}));
  EXPECT_EQ(pixel_at(square, 2, 1, 1), (Bytes{255, 255, 255, 255}));
}

TEST(PicturepickSelection, AfterADeletion) {
  struct Case {
    std::size_t deleted, count;
    std::optional<std::size_t> selected;
  };
  // The count is the one before the deletion. The selection stays at the same position, now held
  // by the next item, and moves back one when the last item went: 4 of 5 gives 3.
  const Case cases[] = {{3, 5, 3}, {4, 5, 3}, {0, 5, 0}, {0, 1, std::nullopt}, {1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.deleted) + " of " + std::to_string(c.count));
    EXPECT_EQ(picturepick::selection_after_delete(c.deleted, c.count), c.selected);
  }
}

TEST(PicturepickItemText, TheFileNameOrTheWholePath) {
  EXPECT_EQ(picturepick::item_text("C:\\Users\\u\\pictures\\ねこ.jpg"), "ねこ.jpg");
  // Nothing follows the final backslash, so the whole path is shown instead of an empty text.
  EXPECT_EQ(picturepick::item_text("C:\\Users\\u\\pictures\\"), "C:\\Users\\u\\pictures\\");
  EXPECT_EQ(picturepick::item_text("芝.jpg"), "芝.jpg");
}

}  // namespace
