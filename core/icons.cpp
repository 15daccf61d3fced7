/*
 * Computes icon sizes, judges decoded pixels and builds the identity of an icon request, all from
 * values passed in. image_bytes carries the overflow checks: decode_size uses it on a frame's
 * claimed size, and whole_image uses it to confirm that an image holds all its pixels before
 * opaque_at reads them. content_extent combines the ring tests built on for_ring to measure a
 * small icon inside a frame.
 */
#include "core/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace icons {
namespace {

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

constexpr std::uint8_t OPAQUE_ABOVE = 15;

bool whole_image(const Image& image) {
  // This limit stands for no real budget; a quarter of the range still keeps the multiplication by
  // 4 in image_bytes from wrapping.
  const auto bytes = image_bytes(image.width, image.height, UINT64_MAX / 4);
  return bytes && image.pixels.size() >= *bytes;
}

// Reads the pixel's alpha byte: at width 10, x 2 and y 1 it is byte (10 + 2) × 4 + 3 = 51. Nothing
// is range-checked here, so callers must first have whole_image and coordinates inside the image.
bool opaque_at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4 + 3;
  return image.pixels[at] > OPAQUE_ABOVE;
}

// Calls visit(x, y) for every sample of the ring at the inset, corners twice,
// until it returns false; an inset past the middle has no samples.
template <class Visit>
void for_ring(const Image& image, std::uint32_t inset, Visit visit) {
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  // Sides larger than twice the inset keep right and bottom from falling below the inset; doubling
  // in 64 bits keeps a huge inset from wrapping.
  if (!whole_image(image) || w <= std::uint64_t{inset} * 2 || h <= std::uint64_t{inset} * 2) return;
  const std::uint32_t right = w - 1 - inset;
  const std::uint32_t bottom = h - 1 - inset;
  for (std::uint32_t x = inset; x <= right; ++x)
    if (!visit(x, inset) || !visit(x, bottom)) return;
  for (std::uint32_t y = inset; y <= bottom; ++y)
    if (!visit(inset, y) || !visit(right, y)) return;
}

constexpr std::string_view SHELL32 = "%SystemRoot%\\System32\\shell32.dll";
constexpr std::string_view IMAGERES = "%SystemRoot%\\System32\\imageres.dll";

// In the order of the Windows-function table.
constexpr std::array<SystemIconSource, shell::SYSTEM_ACTION_COUNT> SYSTEM_ICON_SOURCES = {{
    {SHELL32, 27},                                           // shutdown
    {IMAGERES, 229},                                         // restart
    {IMAGERES, 209},                                         // sign_out
    {SHELL32, 25},                                           // sleep
    {SHELL32, 258},                                          // hibernate
    {IMAGERES, 54},                                          // lock
    {IMAGERES, 145},                                         // screen_saver
    {IMAGERES, 193},                                         // monitor_off
    {SHELL32, 112},                                          // shutdown_menu
    {"%SystemRoot%\\System32\\taskmgr.exe", std::nullopt},   // task_manager
    {"%SystemRoot%\\System32\\devmgmt.msc", std::nullopt},   // device_manager
    {"%SystemRoot%\\System32\\diskmgmt.msc", std::nullopt},  // disk_management
}};

}  // namespace

ImageSize scaled_to_limit(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  const std::uint64_t larger = std::max(width, height);
  if (larger <= limit) return {width, height};
  const auto side = [&](std::uint64_t v) {
    // With a limit of 256, 1000 × 10 becomes 256 × 2, while 1000 × 3 would get a height of 0
    // without the minimum of 1.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, limit * v / larger));
  };
  return {side(width), side(height)};
}

std::optional<ImageSize> decode_size(std::uint64_t width, std::uint64_t height,
                                     std::uint32_t limit) {
  // The frame budget is far below 2^32 pixels, so both sides fit 32 bits.
  if (!image_bytes(width, height, MAX_FRAME_PIXELS)) return std::nullopt;
  const ImageSize size =
      scaled_to_limit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), limit);
  // Takes effect when the caller's limit is itself above MAX_DECODED_SIDE: 5000 × 100 with a limit
  // of 8192 stays unscaled and gives none here.
  if (std::max(size.width, size.height) > MAX_DECODED_SIDE) return std::nullopt;
  return size;
}

std::uint32_t count_opaque_border(const Image& image, std::uint32_t inset) {
  std::uint32_t count = 0;
  for_ring(image, inset, [&](std::uint32_t x, std::uint32_t y) {
    count += opaque_at(image, x, y);
    return true;
  });
  return count;
}

bool find_opaque_ring(const Image& image, std::uint32_t inset) {
  bool found = false;
  for_ring(image, inset, [&](std::uint32_t x, std::uint32_t y) {
    found = opaque_at(image, x, y);
    return !found;
  });
  return found;
}

std::optional<std::uint32_t> content_extent(const Image& image) {
  const std::uint32_t w = image.width;
  const std::uint32_t h = image.height;
  // Nine is the least side that leaves an interior when the clear ring is at inset 3: the search
  // below then runs from 4 to 9 − 5 = 4, a single pixel.
  if (w < 9 || h < 9 || !whole_image(image)) return std::nullopt;
  const std::uint64_t border = count_opaque_border(image, 0);
  // With corners counted twice the outer ring has 2 × (w + h) samples, and 90 % of that is 1.8 ×
  // (w + h); the factor 10 keeps it in whole numbers. A 32 × 32 image has 128 samples and needs
  // 116 opaque ones.
  if (10 * border < 18 * (std::uint64_t{w} + h)) return std::nullopt;
  std::uint32_t e = 2;
  if (find_opaque_ring(image, 2)) {
    if (find_opaque_ring(image, 3)) return std::nullopt;
    e = 3;
  }
  // The bounds start inverted, so an interior without opaque pixels leaves left above right and
  // gives none.
  std::uint32_t left = w, right = 0, top = h, bottom = 0;
  for (std::uint32_t y = e + 1; y <= h - 2 - e; ++y) {
    for (std::uint32_t x = e + 1; x <= w - 2 - e; ++x) {
      if (!opaque_at(image, x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (left > right) return std::nullopt;
  return std::max(right - left + 1, bottom - top + 1);
}

bool is_blank(const Image& image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    if (image.pixels[i] != 0) return false;
  return true;
}

std::optional<SystemIconSource> system_icon_source(shell::SystemAction action) {
  // The action's number is the index into the table, so the table must keep the order of the
  // actions.
  if (action >= SYSTEM_ICON_SOURCES.size()) return std::nullopt;
  return SYSTEM_ICON_SOURCES[action];
}

std::string with_system_root(std::string_view text, std::string_view system_root) {
  constexpr std::string_view VARIABLE = "%SystemRoot%";
  if (!text.starts_with(VARIABLE)) return std::string(text);
  std::string out(system_root);
  out += text.substr(VARIABLE.size());
  return out;
}

std::optional<StockIcon> stock_icon_of(std::uint8_t kind) {
  using model::ItemKind;
  switch (static_cast<ItemKind>(kind)) {
    case ItemKind::app:
      return StockIcon::application;
    case ItemKind::file:
      return StockIcon::document;
    case ItemKind::folder:
    case ItemKind::shell_item:
    case ItemKind::control_panel:
    case ItemKind::special_folder:
      return StockIcon::folder;
    case ItemKind::url:
      return StockIcon::world;
    default:
      return std::nullopt;
  }
}

std::optional<std::size_t> image_bytes(std::uint64_t width, std::uint64_t height,
                                       std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return std::nullopt;
  // Dividing cannot overflow, and width is known not to be 0 by now. With width 3 and a budget of
  // 10, heights up to 10 / 3 = 3 pass. The multiplication below needs max_pixels to be at most
  // UINT64_MAX / 4.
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
  // Catches huge and infinite percentages before a float is converted to an integer.
  if (pct >= 100) return static_cast<std::uint32_t>(whole_tile);
  // A cell of 96 at 62.5 % gives 60; a tiny percentage that rounds to 0 is raised to 1 by the
  // clamp.
  const float side = std::round(static_cast<float>(layout.cell) * pct / 100.0f);
  return static_cast<std::uint32_t>(std::clamp(static_cast<std::int64_t>(side), std::int64_t{1},
                                               std::int64_t{std::max(1, layout.cell)}));
}

std::uint32_t list_icon_size(const layout::Layout& layout) {
  // The minimum of 1 is applied before the cast, which would turn a negative number into a huge
  // unsigned one.
  return static_cast<std::uint32_t>(std::max(1, layout::scale(16, layout.dpi)));
}

}  // namespace icons
