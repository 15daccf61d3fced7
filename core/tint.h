// A picture flattened onto a plain colour at an opacity, the way the main
// window shows a background picture over an empty page: the background
// dialog previews it with this.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model.h"

namespace pictures {

// Premultiplied blue, green, red, alpha in; opaque blue, green, red, 255 out,
// one pixel for each whole group of four bytes. Opacity is a percentage; more
// than 100 counts as 100.
std::vector<std::uint8_t> blend_over_color(std::span<const std::uint8_t> pixels,
                                           std::uint8_t opacity, model::Color background);

// The loop of blend_over_color over whole pixels, as many as `out` holds:
// `opacity` is the fraction 0 to 1, `background` the blue, green and red.
void blend_pixels(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, float opacity,
                  const std::array<float, 3>& background);

}  // namespace pictures
