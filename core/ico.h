// Icon files as the program writes them: the classic icon directory with one
// square 32-bit bitmap per size, straight alpha, and an empty AND mask, so
// that every pixel is governed by its alpha alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace ico {

// One square image for the file: size × size pixels of blue, green, red and
// straight alpha, rows top-down. Bytes beyond size × size × 4 are ignored.
struct SquareImage {
  std::span<const std::uint8_t> pixels;
  std::uint32_t size = 0;
};

// The directory's width byte holds 0 for 256; anything larger has no
// faithful entry, and a reader would take it for 256.
inline constexpr std::uint32_t MAX_SIDE = 256;
// The directory counts its entries in 16 bits.
inline constexpr std::size_t MAX_IMAGES = 0xFFFF;

inline constexpr std::size_t HEADER_BYTES = 6;
inline constexpr std::size_t ENTRY_BYTES = 16;
inline constexpr std::size_t BITMAP_HEADER_BYTES = 40;

// Bytes of an image's AND mask: rows of whole 32-bit words.
std::uint64_t mask_bytes(std::uint64_t side);
// Bytes of an image's data: bitmap header, colour rows and mask.
std::uint64_t image_data_bytes(std::uint64_t side);

// The whole file, images in the given order. Fails, writing nothing, for an
// empty list or more than MAX_IMAGES images, a side of 0 or above MAX_SIDE,
// fewer pixel bytes than the side needs, or a file beyond 32-bit offsets.
std::expected<std::vector<std::uint8_t>, std::string> write_ico(
    std::span<const SquareImage> images);

// Premultiplied blue, green, red, alpha to straight alpha, rounded to the
// nearest; a fully transparent pixel becomes all zeros. A trailing group of
// fewer than four bytes is copied as it is.
std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> pixels);

struct FitSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const FitSize&) const = default;
};

// The size a width × height picture is scaled to for a target side: with
// cover its smaller side becomes the target, without it the larger; the
// other side keeps the proportion, rounded down and at least 1, and stops at
// the largest 32-bit number. Small pictures are enlarged. A picture with a
// side of 0 has no proportion and fills the target square.
FitSize fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t target, bool cover);

}  // namespace ico
