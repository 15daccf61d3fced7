#include "core/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace icons {
namespace {

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

}  // namespace

std::optional<std::size_t> image_bytes(std::uint64_t width, std::uint64_t height,
                                       std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return std::nullopt;
  if (width > max_pixels || height > max_pixels / width) return std::nullopt;
  const std::uint64_t bytes = width * height * 4;
  if (bytes > SIZE_MAX) return std::nullopt;
  return static_cast<std::size_t>(bytes);
}

std::size_t IconKeyHash::operator()(const IconKey& key) const {
  std::size_t seed = std::hash<std::string>{}(key.target);
  mix(seed, key.icon.has_value());
  if (key.icon) {
    mix(seed, std::hash<std::string>{}(key.icon->file));
    mix(seed, std::hash<std::int32_t>{}(key.icon->index));
  }
  mix(seed, key.size);
  mix(seed, key.kind);
  return seed;
}

IconKey request_key(const model::Item& tile, std::uint32_t size) {
  return IconKey{tile.target, tile.icon, size, static_cast<std::uint8_t>(tile.kind)};
}

std::uint32_t tile_icon_size(const layout::Layout& layout, const model::TileStyle& style) {
  const std::int32_t whole_tile = std::max(1, layout.cell - layout.gap);
  float pct = 62.5f;
  if (style.icon_pct && *style.icon_pct > 0)  // false for NaN
    pct = *style.icon_pct;
  if (pct >= 100) return static_cast<std::uint32_t>(whole_tile);
  const float side = std::round(static_cast<float>(layout.cell) * pct / 100.0f);
  return static_cast<std::uint32_t>(std::clamp(static_cast<std::int64_t>(side), std::int64_t{1},
                                               std::int64_t{std::max(1, layout.cell)}));
}

std::uint32_t list_icon_size(const layout::Layout& layout) {
  return static_cast<std::uint32_t>(std::max(1, layout::scale(16, layout.dpi)));
}

}  // namespace icons
