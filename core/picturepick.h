#pragma once

// The rules of the imported-pictures dialog that need no window: a picture
// made into a square thumbnail on the list's backdrop, the name a picture
// is shown by, and which picture is selected after one is deleted.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace picturepick {

// The premultiplied picture of width × height (neither above `side`) in the
// middle of a side × side square, made opaque over the backdrop colour
// (0xRRGGBB), which also fills the margins.
std::vector<std::uint8_t> make_thumbnail(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t side,
                                         model::Color backdrop);

// The file name of the path; the whole path when it has none.
std::string_view item_text(std::string_view path);

// The item selected once item `deleted` of `count` (before the deletion) is
// gone: the one that took its place, else the new last one; none when the
// list is empty now.
std::optional<std::size_t> selection_after_delete(std::size_t deleted, std::size_t count);

}  // namespace picturepick
