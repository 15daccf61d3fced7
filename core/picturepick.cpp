/*
 * Draws a picture centred on an opaque square, and settles the text and the next selection of a
 * list entry. The functions share no state; pixels are four bytes each, blue, green, red and
 * alpha, in rows without padding.
 */
#include "core/picturepick.h"

#include <algorithm>

#include "core/text.h"

namespace picturepick {

std::vector<std::uint8_t> make_thumbnail(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t side,
                                         model::Color backdrop) {
  const std::uint8_t bg[3] = {static_cast<std::uint8_t>(backdrop & 0xFF),
                              static_cast<std::uint8_t>(backdrop >> 8 & 0xFF),
                              static_cast<std::uint8_t>(backdrop >> 16 & 0xFF)};
  const std::size_t side_px = side;
  std::vector<std::uint8_t> out(side_px * side_px * 4);
  // The whole square is filled first, so margins and pixels missing from the source show the
  // backdrop.
  for (std::size_t i = 0; i < out.size(); i += 4) {
    std::copy(bg, bg + 3, out.begin() + static_cast<std::ptrdiff_t>(i));
    out[i + 3] = 255;
  }
  // A picture larger than the square, or fewer bytes than it claims, is
  // cut to what both have.
  const std::uint32_t w = std::min(width, side);
  const std::uint32_t h = std::min(height, side);
  const std::size_t left = (side - w) / 2;
  const std::size_t top = (side - h) / 2;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      // Rows are width pixels apart even when the picture is cut to w.
      const std::size_t from = (y * width + x) * 4;
      if (from + 4 > pixels.size()) return out;
      const std::size_t to = ((top + y) * side_px + left + x) * 4;
      // Premultiplied colour already carries its alpha, so just the backdrop is scaled: colour
      // 100, alpha 155 and backdrop 51 give 100 + 100 * 51 / 255 = 120. The min below catches
      // colours larger than their alpha permits.
      const unsigned clear = 255u - pixels[from + 3];
      for (std::size_t c = 0; c < 3; ++c)
        out[to + c] =
            static_cast<std::uint8_t>(std::min(255u, pixels[from + c] + clear * bg[c] / 255u));
    }
  }
  return out;
}

std::string_view item_text(std::string_view path) { return text::file_name_or_path(path); }

std::optional<std::size_t> selection_after_delete(std::size_t deleted, std::size_t count) {
  if (count <= 1) return std::nullopt;
  // count is from before the deletion, so the new last index is count - 2: of 5 items, deleting 4
  // selects 3 and deleting 1 selects 1.
  return std::min(deleted, count - 2);
}

}  // namespace picturepick
