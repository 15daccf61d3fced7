#pragma once

// What the icon picker's list shows without a window: each arriving icon
// brought to the list's size, the key under which equal-looking icons are
// one entry, and an entry's tip with the names of the tiles that use it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/icons.h"
#include "core/iconpick.h"

namespace iconpick {

// The image at size × size by nearest neighbour; a source pixel beyond the
// pixel data is clear.
std::vector<std::uint8_t> normalize(const icons::Image& image, std::uint32_t size);

// SipHash-1-3 over the size twice (u32, little-endian), the byte count
// (u64) and the pixels of a normalised image.
std::uint64_t icon_key(std::span<const std::uint8_t> pixels, std::uint32_t size);

// The first five names of the group's sources, joined by "、", line breaks
// as blanks, with " ほか n 件" for the rest; empty for a position without a
// group.
std::string info_tip(std::span<const IconGroup> groups, std::span<const IconSource> candidates,
                     std::size_t position);

}  // namespace iconpick
