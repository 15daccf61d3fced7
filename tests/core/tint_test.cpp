/*
 * Checks how four-byte pixels, blue first and alpha last, are laid over a plain colour. One table
 * drives the call that returns a new buffer and takes opacity as a percentage; a second test
 * drives the call that writes into the caller's buffer and takes a fraction.
 */
#include "core/tint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PicturesBlendOverColor, PictureAtItsOpacityOverTheColour) {
  struct Case {
    const char* what;
    Bytes in;
    std::uint8_t opacity;
    model::Color background;
    Bytes out;
  };
  // The colour bytes already carry their alpha. Blue 100 at alpha 128 over blue 255 gives 100 +
  // 127 = 227; 40 percent of that plus 60 percent of 255 is 243.8, stored as 244.
  const Case cases[] = {
      {"opaque at 100", {10, 20, 30, 255}, 100, 0x8E8E8E, {10, 20, 30, 255}},
      {"opacity 0",
       {10, 20, 30, 255, 0, 0, 0, 0},
       0,
       0x8E8E8E,
       {0x8E, 0x8E, 0x8E, 255, 0x8E, 0x8E, 0x8E, 255}},
      {"white at 40: 187.2", {255, 255, 255, 255}, 40, 0x8E8E8E, {187, 187, 187, 255}},
      {"transparent: the colour, blue first", {0, 0, 0, 0}, 70, 0x123456, {0x56, 0x34, 0x12, 255}},
      {"above 100 counts as 100", {10, 20, 30, 255}, 250, 0x8E8E8E, {10, 20, 30, 255}},
      {"halves away from zero: 0.5 and 1.5", {1, 3, 0, 255}, 50, 0x000000, {1, 2, 0, 255}},
      {"half alpha lets half the colour through",
       {64, 32, 0, 128},
       100,
       0xFF0000,
       {64, 32, 127, 255}},
      {"half alpha at 40: 243.8", {100, 50, 0, 128}, 40, 0x0000FF, {244, 20, 0, 255}},
      {"opacity 1: 2.55", {255, 255, 255, 255}, 1, 0x000000, {3, 3, 3, 255}},
      {"more colour than alpha is clamped",
       {255, 255, 255, 0},
       100,
       0xFFFFFF,
       {255, 255, 255, 255}},
      {"a trailing part pixel gives nothing",
       {10, 20, 30, 255, 1, 2, 3, 4, 5, 6},
       100,
       0,
       {10, 20, 30, 255, 1, 2, 3, 255}},
      {"three bytes: no pixel", {1, 2, 3}, 100, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictures::blend_over_color(c.in, c.opacity, c.background), c.out) << c.what;
  }
}

TEST(PicturesBlendPixels, WritesOnlyTheWholePixelsBothBuffersHold) {
  const Bytes in = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Seven bytes hold one whole pixel, so the last three must keep their 9 although the input has
  // more pixels.
  Bytes out(7, 9);
  pictures::blend_pixels(in, out, 0.5f, {1, 2, 3});
  EXPECT_EQ(out, (Bytes{1, 2, 3, 255, 9, 9, 9}));
}

}  // namespace
