/*
 * Builds the bytes of an icon file from square images, and holds the size and pixel arithmetic for
 * preparing them. write_ico checks the whole list first, then writes the header, one directory
 * entry for each image, and the image data in the same order, so the offsets in the entries hold.
 * The other public functions are separate helpers that choose sizes and frames, centre a picture
 * and undo premultiplied alpha. Pixels are four bytes each, with alpha last.
 */
#include "core/ico.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ico {
namespace {

// Directory entries store offsets and lengths in 32 bits.
constexpr std::uint64_t MAX_FILE_BYTES = std::numeric_limits<std::uint32_t>::max();

// Appends little-endian numbers and raw bytes to one buffer; u16(0x0102) writes 02 01. take()
// moves the buffer out, so it comes last.
class Writer {
 public:
  explicit Writer(std::size_t capacity) { bytes_.reserve(capacity); }

  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void bytes(std::span<const std::uint8_t> v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
  void zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }

  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The first reason the list cannot become a file, if any.
std::optional<std::string> refusal(std::span<const SquareImage> images) {
  if (images.empty()) return "アイコンに画像がありません";
  if (images.size() > MAX_IMAGES)
    return "アイコンの画像が多すぎます: " + std::to_string(images.size());
  for (const SquareImage& image : images) {
    if (image.size == 0 || image.size > MAX_SIDE)
      return "アイコンの画像の大きさが正しくありません: " + std::to_string(image.size);
    // The side is widened before multiplying, so the product is formed in 64 bits. A side of 16
    // needs 1024 bytes; extra bytes are accepted and not written.
    if (image.pixels.size() < std::uint64_t{image.size} * image.size * 4)
      return "アイコンの画像の画素が足りません: " + std::to_string(image.size);
  }
  return std::nullopt;
}

// The length of the whole file, or none past 32-bit offsets. Each image adds
// at most image_data_bytes(MAX_SIDE) and there are at most MAX_IMAGES, so
// the 64-bit sum cannot wrap.
std::optional<std::uint64_t> file_bytes(std::span<const SquareImage> images) {
  std::uint64_t total = HEADER_BYTES + ENTRY_BYTES * std::uint64_t{images.size()};
  for (const SquareImage& image : images) total += image_data_bytes(image.size);
  // Once the total fits, each offset and length inside the file fits as well, which makes the
  // narrowing casts in write_ico and write_entry lossless.
  if (total > MAX_FILE_BYTES) return std::nullopt;
  return total;
}

void write_entry(Writer& out, std::uint32_t side, std::uint32_t offset) {
  // One byte cannot hold 256, for which the format uses 0. The bitmap header carries the full
  // side.
  const auto edge = static_cast<std::uint8_t>(side < 256 ? side : 0);
  out.u8(edge);
  out.u8(edge);
  out.u8(0);    // colour count
  out.u8(0);    // reserved
  out.u16(1);   // planes
  out.u16(32);  // bits per pixel
  out.u32(static_cast<std::uint32_t>(image_data_bytes(side)));
  out.u32(offset);
}

void write_image_data(Writer& out, const SquareImage& image) {
  const std::uint32_t side = image.size;
  // The header fields written here add up to 40 bytes (4 + 4 + 4 + 2 + 2 + 24). Any change must
  // keep this function's output equal to image_data_bytes, or later offsets point to the wrong
  // place.
  out.u32(BITMAP_HEADER_BYTES);
  out.i32(static_cast<std::int32_t>(side));
  out.i32(static_cast<std::int32_t>(side * 2));  // the colour rows and the mask rows
  out.u16(1);
  out.u16(32);
  out.zeros(24);  // BI_RGB, no image size, resolutions or palette
  const std::size_t row = std::size_t{side} * 4;
  // A positive bitmap height means the bottom row comes first. Testing before the decrement lets
  // the unsigned counter stop after row 0.
  for (std::uint32_t y = side; y-- > 0;) out.bytes(image.pixels.subspan(y * row, row));
  // A mask of zeros hides nothing, leaving transparency to the alpha bytes.
  out.zeros(static_cast<std::size_t>(mask_bytes(side)));
}

}  // namespace

// One bit per pixel, with each row padded to 32 bits: a side of 48 takes two words, or 8 bytes, a
// row and 384 in all.
std::uint64_t mask_bytes(std::uint64_t side) { return side * ((side + 31) / 32) * 4; }

std::uint64_t image_data_bytes(std::uint64_t side) {
  return BITMAP_HEADER_BYTES + side * side * 4 + mask_bytes(side);
}

std::expected<std::vector<std::uint8_t>, std::string> write_ico(
    std::span<const SquareImage> images) {
  if (auto reason = refusal(images)) return std::unexpected(std::move(*reason));
  const auto total = file_bytes(images);
  if (!total) return std::unexpected<std::string>("アイコンのファイルが大きすぎます");

  Writer out(static_cast<std::size_t>(*total));
  out.u16(0);  // reserved
  out.u16(1);  // icon
  out.u16(static_cast<std::uint16_t>(images.size()));
  std::uint64_t offset = HEADER_BYTES + ENTRY_BYTES * std::uint64_t{images.size()};
  for (const SquareImage& image : images) {
    write_entry(out, image.size, static_cast<std::uint32_t>(offset));
    offset += image_data_bytes(image.size);
  }
  for (const SquareImage& image : images) write_image_data(out, image);
  return out.take();
}

std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> out(pixels.begin(), pixels.end());
  // One to three bytes left after the last whole pixel are copied unchanged.
  const std::size_t whole = pixels.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const unsigned alpha = out[i + 3];
    for (std::size_t c = i; c < i + 3; ++c) {
      // Adding half of alpha rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 =
      // 128. A colour above its alpha would pass 255, hence the cap below.
      const unsigned straight = alpha == 0 ? 0 : (out[c] * 255u + alpha / 2) / alpha;
      out[c] = static_cast<std::uint8_t>(std::min(255u, straight));
    }
  }
  return out;
}

// Keeps the proportions and brings the shorter edge to the target with `cover`, else the longer
// one: 400x200 for target 100 gives 200x100 or 100x50. Fractions are cut off, but a side never
// falls below 1.
FitSize fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t target, bool cover) {
  const auto side = [](std::uint64_t v) {
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(v, 1, std::numeric_limits<std::uint32_t>::max()));
  };
  if (width == 0 || height == 0) return {side(target), side(target)};
  const std::uint64_t edge = cover ? std::min(width, height) : std::max(width, height);
  return {side(std::uint64_t{width} * target / edge), side(std::uint64_t{height} * target / edge)};
}

std::vector<std::uint32_t> picture_sizes(std::uint32_t width, std::uint32_t height, bool cover) {
  const std::uint32_t target = cover ? std::min(width, height) : std::max(width, height);
  std::vector<std::uint32_t> sizes;
  for (const std::uint32_t size : PICTURE_SIZES)
    if (size <= target) sizes.push_back(size);
  // A picture smaller than every listed size still gets one, so the result is never empty.
  if (sizes.empty()) sizes.push_back(PICTURE_SIZES.front());
  return sizes;
}

std::optional<std::size_t> source_frame(std::span<const std::optional<FitSize>> frames) {
  std::optional<std::size_t> chosen;
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i]) continue;
    const std::uint32_t side = std::max(frames[i]->width, frames[i]->height);
    // The strict comparison keeps the first of equally large frames.
    if (!chosen || side > largest) {
      chosen = i;
      largest = side;
    }
  }
  return chosen;
}

// Each axis is cropped or padded by itself: 100x20 on a side of 48 copies 48 columns from x 26 to
// x 0, and 20 rows from y 0 to y 14. An odd spare pixel falls on the right or bottom.
Placement centre_on_canvas(std::uint32_t width, std::uint32_t height, std::uint32_t side) {
  Placement at;
  at.columns = std::min(side, width);
  at.rows = std::min(side, height);
  at.from_x = (width - at.columns) / 2;
  at.from_y = (height - at.rows) / 2;
  at.to_x = (side - at.columns) / 2;
  at.to_y = (side - at.rows) / 2;
  return at;
}

std::optional<std::vector<std::uint8_t>> exact_square(std::span<const std::uint8_t> premultiplied,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint32_t side) {
  // Accepts only pixels that already have the wanted size, and bounds the side before the byte
  // count is worked out.
  if (width != side || height != side || side == 0 || side > MAX_SIDE) return std::nullopt;
  const std::size_t bytes = std::size_t{side} * side * 4;
  if (premultiplied.size() < bytes) return std::nullopt;
  return unpremultiply(premultiplied.first(bytes));
}

}  // namespace ico
