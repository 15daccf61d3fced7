/*
 * Prepares arriving icons for the picker's list. normalize brings an image to the list's size,
 * icon_key hashes the result into the key that group_insert groups by, and info_tip follows a
 * group's members back to the tile names in the candidates. Images have to be normalised to one
 * common size before hashing, because the size is part of the key.
 */
#include "core/iconpick_list.h"

#include <algorithm>

#include "core/siphash.h"

namespace iconpick {
namespace {

// Writes the low byte first by shifting, so the key does not depend on the machine's byte order:
// 48 in 4 bytes becomes 48, 0, 0, 0.
void append_le(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> normalize(const icons::Image& image, std::uint32_t size) {
  const std::uint64_t side = size;
  if (image.width == size && image.height == size) return image.pixels;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(side * side * 4), 0);
  const std::uint64_t max_x = image.width == 0 ? 0 : image.width - 1;
  const std::uint64_t max_y = image.height == 0 ? 0 : image.height - 1;
  for (std::uint64_t y = 0; y < side; ++y) {
    // Rounds down to a source row: going from 32 rows to 48, row 47 reads 47 × 32 / 48 = 31. A
    // size of 0 never reaches the division, as the loop does not run.
    const std::uint64_t sy = std::min(max_y, y * image.height / side);
    for (std::uint64_t x = 0; x < side; ++x) {
      const std::uint64_t sx = std::min(max_x, x * image.width / side);
      const std::uint64_t from = (sy * image.width + sx) * 4;
      if (from + 4 > image.pixels.size()) continue;  // stays clear
      std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  out.begin() + static_cast<std::ptrdiff_t>((y * side + x) * 4));
    }
  }
  return out;
}

std::uint64_t icon_key(std::span<const std::uint8_t> pixels, std::uint32_t size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(16 + pixels.size());
  append_le(bytes, size, 4);
  append_le(bytes, size, 4);
  append_le(bytes, pixels.size(), 8);
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return siphash::hash13(bytes);
}

std::string info_tip(std::span<const IconGroup> groups, std::span<const IconSource> candidates,
                     std::size_t position) {
  constexpr std::size_t SHOWN = 5;
  // Collects every name, not just those shown, because the rest is counted from the total: seven
  // names show five and leave 2.
  std::vector<const std::string*> names;
  for (std::uint64_t member : group_members(groups, position)) {
    if (member >= candidates.size()) continue;
    for (const std::string& name : candidates[static_cast<std::size_t>(member)].names)
      names.push_back(&name);
  }
  std::string tip;
  for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) {
    if (i > 0) tip += "、";
    tip += *names[i];
  }
  std::replace_if(tip.begin(), tip.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  if (names.size() > SHOWN) tip += " ほか " + std::to_string(names.size() - SHOWN) + " 件";
  return tip;
}

}  // namespace iconpick
