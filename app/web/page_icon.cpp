#include "app/web/page_icon.h"

#include <algorithm>
#include <cstring>

#include "app/render/icons.h"
#include "core/ico.h"

namespace web {

namespace {

constexpr std::uint32_t PICTURE_ICO_SIZES[] = {16, 32, 48, 64, 128, 256};

// The picture at `side` (its larger side fitted, never enlarged) in the
// middle of a transparent square, straight alpha.
std::optional<std::vector<std::uint8_t>> square_image(std::span<const std::uint8_t> bytes,
                                                      std::uint32_t side) {
  const auto picture = icons::decode_image_bytes(bytes, side);
  if (!picture) return std::nullopt;
  const std::uint32_t columns = std::min(side, picture->width);
  const std::uint32_t rows = std::min(side, picture->height);
  std::vector<std::uint8_t> canvas(std::size_t{side} * side * 4, 0);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::size_t from = (std::size_t{y} * picture->width) * 4;
    const std::size_t to = ((std::size_t{y} + (side - rows) / 2) * side + (side - columns) / 2) * 4;
    std::memcpy(canvas.data() + to, picture->pixels.data() + from, std::size_t{columns} * 4);
  }
  return ico::unpremultiply(canvas);
}

}  // namespace

// Stands in for the icon maker of the rendering side until it is in this
// tree; the first frame only, and small pictures are not enlarged.
std::optional<PageIcon> page_icon(std::span<const std::uint8_t> bytes) {
  const auto whole = icons::decode_image_bytes(bytes, ico::MAX_SIDE * 16);
  if (!whole) return std::nullopt;
  const std::uint32_t source_size = std::max(whole->width, whole->height);
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<ico::SquareImage> squares;
  images.reserve(std::size(PICTURE_ICO_SIZES));  // the squares point into them
  for (std::uint32_t side : PICTURE_ICO_SIZES) {
    if (side > source_size && !squares.empty()) break;
    auto image = square_image(bytes, side);
    if (!image) return std::nullopt;
    images.push_back(std::move(*image));
    squares.push_back({images.back(), side});
  }
  auto file = ico::write_ico(squares);
  if (!file) return std::nullopt;
  return PageIcon{std::move(*file), source_size};
}

}  // namespace web
