/*
 * Flattens premultiplied pixels onto one solid colour: blend_over_color converts the percentage
 * and packed colour to floats and sizes the result, which blend_pixels then fills.
 */
#include "core/tint.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// Clamping comes before the cast because a colour byte larger than its alpha can push the sum past
// 255, which a byte cannot hold.
std::uint8_t channel(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

}  // namespace

std::vector<std::uint8_t> blend_over_color(std::span<const std::uint8_t> pixels,
                                           std::uint8_t opacity, model::Color background) {
  const float a = static_cast<float>(std::min<std::uint8_t>(opacity, 100)) / 100.0f;
  // The lowest byte is blue: 0x112233 gives 0x33, 0x22, 0x11, matching the pixels' byte order.
  const std::array<float, 3> bgr = {
      static_cast<float>(background & 0xFF),
      static_cast<float>(background >> 8 & 0xFF),
      static_cast<float>(background >> 16 & 0xFF),
  };
  std::vector<std::uint8_t> out(pixels.size() / 4 * 4);
  blend_pixels(pixels, out, a, bgr);
  return out;
}

void blend_pixels(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, float opacity,
                  const std::array<float, 3>& background) {
  const std::size_t bytes = std::min(in.size(), out.size()) / 4 * 4;
  for (std::size_t i = 0; i < bytes; i += 4) {
    // What the picture leaves of the background: premultiplied source-over,
    // the source scaled by the opacity.
    const float k = 1.0f - (static_cast<float>(in[i + 3]) / 255.0f) * opacity;
    // Colour bytes already carry their alpha, so only opacity scales them: opaque 200 over 100 at
    // 0.5 gives 50 + 100 = 150.
    for (std::size_t c = 0; c < 3; ++c)
      out[i + c] = channel(background[c] * k + static_cast<float>(in[i + c]) * opacity);
    out[i + 3] = 255;
  }
}

}  // namespace pictures
