#include "core/icons.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace {

layout::Layout at_dpi(std::uint32_t dpi, std::uint16_t tile_dip = 64) {
  model::Settings settings;
  settings.tile_dip = tile_dip;
  return layout::build(settings, 6, 5, dpi);
}

model::TileStyle with_pct(std::optional<float> pct) {
  model::TileStyle style;
  style.icon_pct = pct;
  return style;
}

TEST(IconsTileIconSize, FromTheCellOneRuleForPaintingAndRequests) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t dpi;
    std::optional<float> pct;
    std::uint32_t expected;
  };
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
    EXPECT_EQ(icons::tile_icon_size(at_dpi(c.dpi), with_pct(c.pct)), c.expected)
        << c.dpi << " dpi, " << (c.pct ? *c.pct : -1);
  }
}

TEST(IconsListIconSize, SixteenDipAtEachDpi) {
  EXPECT_EQ(icons::list_icon_size(at_dpi(96)), 16u);
  EXPECT_EQ(icons::list_icon_size(at_dpi(144)), 24u);
  EXPECT_EQ(icons::list_icon_size(at_dpi(120)), 20u);
}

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
  keys.insert(icons::request_key(a, 58));
  keys.insert(icons::request_key(custom, 40));
  keys.insert(icons::request_key(other_index, 40));
  keys.insert(icons::request_key(upper, 40));
  EXPECT_EQ(keys.size(), 5u);
  EXPECT_EQ(icons::request_key(custom, 40).kind, 0);
}

TEST(IconsImageBytes, SizesAreCheckedBeforeAnythingIsAllocated) {
  EXPECT_EQ(icons::image_bytes(16, 16), std::optional<std::size_t>(1024));
  EXPECT_EQ(icons::image_bytes(4096, 4096), std::optional<std::size_t>(64u * 1024 * 1024));
  EXPECT_EQ(icons::image_bytes(0, 10), std::nullopt);
  EXPECT_EQ(icons::image_bytes(10, 0), std::nullopt);
  EXPECT_EQ(icons::image_bytes(1, std::uint64_t{1} << 30), std::nullopt);  // a lying header
  EXPECT_EQ(icons::image_bytes(std::uint64_t{1} << 32, std::uint64_t{1} << 32), std::nullopt);
  EXPECT_EQ(icons::image_bytes(UINT64_MAX, 2), std::nullopt);
  EXPECT_EQ(icons::image_bytes(8192, 8192), std::optional<std::size_t>(256u * 1024 * 1024));
  EXPECT_EQ(icons::image_bytes(8193, 8192), std::nullopt);
}

}  // namespace
