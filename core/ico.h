// Icon files as the program writes them: the classic icon directory with one
// square 32-bit bitmap per size, straight alpha, and an empty AND mask, so
// that every pixel is governed by its alpha alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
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

// The sizes of an icon made from a picture, each one that the picture fills
// without being enlarged.
inline constexpr std::array<std::uint32_t, 6> PICTURE_SIZES = {16, 32, 48, 64, 128, 256};
// The sizes an icon resource or a tile's icon is asked for; each is kept
// only when it comes back at that size, never scaled to it.
inline constexpr std::array<std::uint32_t, 4> EXACT_SIZES = {16, 32, 48, 256};

// The PICTURE_SIZES up to the picture's smaller side (cover) or its larger
// side, ascending; 16 alone when the picture is smaller than every size.
std::vector<std::uint32_t> picture_sizes(std::uint32_t width, std::uint32_t height, bool cover);

// The frame an icon is made from: the first whose larger side is larger than
// that of every frame before it, so that of equal frames the earliest wins.
// A frame that could not be read is none; none when no frame could be.
std::optional<std::size_t> source_frame(std::span<const std::optional<FitSize>> frames);

// Where a width × height picture goes on a side × side canvas, centred: a
// larger picture is cut to its middle, a smaller one has clear pixels round
// it. Odd leftovers fall to the right and the bottom.
struct Placement {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t from_x = 0;  // in the picture
  std::uint32_t from_y = 0;
  std::uint32_t to_x = 0;  // on the canvas
  std::uint32_t to_y = 0;
  bool operator==(const Placement&) const = default;
};
Placement centre_on_canvas(std::uint32_t width, std::uint32_t height, std::uint32_t side);

// The straight pixels of an icon asked for at side × side, when it came back
// at exactly that size (and an icon file can hold it) with all its
// premultiplied pixels; none otherwise.
std::optional<std::vector<std::uint8_t>> exact_square(std::span<const std::uint8_t> premultiplied,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint32_t side);

}  // namespace ico
