// The pure half of the icon pipeline: decoded pixels, the identity of one
// tile icon, and the one rule for the size at which a tile's icon is both
// asked for and drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/layout.h"
#include "core/model.h"

namespace icons {

// Decoded pixels: blue, green, red, alpha, premultiplied, rows top-down, each
// exactly width × 4 bytes.
struct Image {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Image&) const = default;
};

// The largest picture decoded into memory; a header that claims more gives
// no image rather than a huge or wrapped allocation.
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = 64ull * 1024 * 1024;

// Bytes of a width × height image, computed without overflow; none when
// either side is 0 or the image is larger than the budget.
std::optional<std::size_t> image_bytes(std::uint64_t width, std::uint64_t height,
                                       std::uint64_t max_pixels = MAX_IMAGE_PIXELS);

// The identity of one icon bitmap: equal keys share one request and result.
struct IconKey {
  std::string target;
  std::optional<model::IconRef> icon;
  std::uint32_t size = 0;
  std::uint8_t kind = 0;  // the ItemKind index
  bool operator==(const IconKey&) const = default;
};

struct IconKeyHash {
  std::size_t operator()(const IconKey& key) const;
};

IconKey request_key(const model::Item& tile, std::uint32_t size);

// The main window's icons, filled from the icon pool's results; nothing is
// ever removed while the program runs. An entry holding none is an icon that
// could not be made, which is not asked for again.
struct IconPixelCache {
  std::unordered_map<IconKey, std::optional<Image>, IconKeyHash> images;
  std::unordered_set<IconKey, IconKeyHash> requested;
};

// Stock icons by kind and size, made on the user-interface thread.
struct StockKey {
  std::uint8_t kind = 0;
  std::uint32_t size = 0;
  bool operator==(const StockKey&) const = default;
};
struct StockKeyHash {
  std::size_t operator()(const StockKey& key) const {
    return std::hash<std::uint64_t>{}(std::uint64_t{key.kind} << 32 | key.size);
  }
};
using StockPixelCache = std::unordered_map<StockKey, std::optional<Image>, StockKeyHash>;

// A decoded picture shared by every cache entry and paint that shows it.
using Picture = std::shared_ptr<const Image>;

// The side in pixels of a tile's icon in the tile view, for painting and for
// the icon requests alike: unset is 62.5 % of the cell, 100 % or more fills
// the tile (cell − gap). A hand-edited percentage that is not a positive
// number counts as unset; the side is at least one pixel.
std::uint32_t tile_icon_size(const layout::Layout& layout, const model::TileStyle& style);
// The side of every icon in the list view.
std::uint32_t list_icon_size(const layout::Layout& layout);

}  // namespace icons
