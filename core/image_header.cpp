#include "core/image_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/icons.h"

namespace icons {
namespace {

// A stretch of a source: the whole file, or one image inside an icon file.
struct Region {
  ByteSource& source;
  std::uint64_t base = 0;
  std::uint64_t length = 0;

  template <std::size_t N>
  std::optional<std::array<std::uint8_t, N>> bytes(std::uint64_t at) {
    std::array<std::uint8_t, N> out{};
    if (at > length || N > length - at || !source.read(base + at, out)) return std::nullopt;
    return out;
  }
  std::optional<std::uint32_t> u8(std::uint64_t at) {
    const auto b = bytes<1>(at);
    return b ? std::optional<std::uint32_t>((*b)[0]) : std::nullopt;
  }
  std::optional<std::uint32_t> le16(std::uint64_t at) {
    const auto b = bytes<2>(at);
    if (!b) return std::nullopt;
    return std::uint32_t{(*b)[0]} | std::uint32_t{(*b)[1]} << 8;
  }
  std::optional<std::uint32_t> le32(std::uint64_t at) {
    const auto b = bytes<4>(at);
    if (!b) return std::nullopt;
    return std::uint32_t{(*b)[0]} | std::uint32_t{(*b)[1]} << 8 | std::uint32_t{(*b)[2]} << 16 |
           std::uint32_t{(*b)[3]} << 24;
  }
  std::optional<std::uint32_t> be16(std::uint64_t at) {
    const auto b = bytes<2>(at);
    if (!b) return std::nullopt;
    return std::uint32_t{(*b)[0]} << 8 | std::uint32_t{(*b)[1]};
  }
  std::optional<std::uint32_t> le24(std::uint64_t at) {
    const auto b = bytes<3>(at);
    if (!b) return std::nullopt;
    return std::uint32_t{(*b)[0]} | std::uint32_t{(*b)[1]} << 8 | std::uint32_t{(*b)[2]} << 16;
  }
  std::optional<std::uint32_t> be32(std::uint64_t at) {
    const auto b = bytes<4>(at);
    if (!b) return std::nullopt;
    return std::uint32_t{(*b)[0]} << 24 | std::uint32_t{(*b)[1]} << 16 |
           std::uint32_t{(*b)[2]} << 8 | std::uint32_t{(*b)[3]};
  }
  template <std::size_t N>
  bool starts_with(const std::array<std::uint8_t, N>& magic) {
    const auto head = bytes<N>(0);
    return head && *head == magic;
  }
};

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 2> BMP_MAGIC = {'B', 'M'};
constexpr std::array<std::uint8_t, 6> GIF87 = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> GIF89 = {'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<std::uint8_t, 4> ICO_MAGIC = {0, 0, 1, 0};
constexpr std::array<std::uint8_t, 4> CUR_MAGIC = {0, 0, 2, 0};
constexpr std::array<std::uint8_t, 3> JPEG_MAGIC = {0xFF, 0xD8, 0xFF};
constexpr std::array<std::uint8_t, 4> RIFF_MAGIC = {'R', 'I', 'F', 'F'};
constexpr std::array<std::uint8_t, 4> TIFF_LITTLE = {'I', 'I', 42, 0};
constexpr std::array<std::uint8_t, 4> TIFF_BIG = {'M', 'M', 0, 42};

constexpr std::size_t BMP_FILE_HEADER = 14;
constexpr std::uint32_t CORE_HEADER = 12;  // 16-bit sides, no compression
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

bool within_frame_budget(std::uint64_t width, std::uint64_t height) {
  return image_bytes(width, height, MAX_FRAME_PIXELS).has_value();
}

// Bytes of one row of pixels, without the padding of BMP rows.
std::uint64_t packed_row(std::uint64_t width, std::uint32_t bits) { return (width * bits + 7) / 8; }

// A device-independent bitmap: its header, then (when stored as they are)
// its rows of pixels, each padded to 4 bytes. An icon's bitmap states twice
// its height: the colour rows and then as many mask rows.
bool dib_fits(Region dib, std::uint64_t header_at, bool in_icon) {
  const auto header_size = dib.le32(header_at);
  if (!header_size) return true;
  std::optional<std::uint32_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::uint32_t> bits;
  std::optional<std::uint32_t> compression = BI_RGB;
  if (*header_size == CORE_HEADER) {
    width = dib.le16(header_at + 4);
    const auto h = dib.le16(header_at + 6);
    if (h) height = *h;
    bits = dib.le16(header_at + 10);
  } else {
    const auto w = dib.le32(header_at + 4);
    const auto h = dib.le32(header_at + 8);
    if (w && static_cast<std::int32_t>(*w) < 0) return false;
    width = w;
    if (h) height = static_cast<std::int32_t>(*h);
    bits = dib.le16(header_at + 14);
    if (*header_size >= 20) compression = dib.le32(header_at + 16);
  }
  if (!width || !height || !bits || !compression) return true;
  std::uint64_t rows = static_cast<std::uint64_t>(*height < 0 ? -*height : *height);
  if (in_icon) rows /= 2;
  if (!within_frame_budget(*width, rows)) return false;
  const bool stored_as_is =
      *compression == BI_RGB || *compression == BI_BITFIELDS || *compression == BI_ALPHABITFIELDS;
  if (!stored_as_is || *bits == 0) return true;
  // The last row's padding may be missing; its pixels may not.
  const std::uint64_t padded = (packed_row(*width, *bits) + 3) / 4 * 4;
  const std::uint64_t least = padded * (rows - 1) + packed_row(*width, *bits);
  const std::uint64_t headers = header_at + *header_size;
  return headers <= dib.length && least <= dib.length - headers;
}

std::uint32_t png_channels(std::uint32_t colour_type) {
  switch (colour_type) {
    case 2:
      return 3;  // RGB
    case 4:
      return 2;  // grey with alpha
    case 6:
      return 4;  // RGBA
    default:
      return 1;  // grey, palette
  }
}

// The header chunk follows the signature; the pixels are deflated, so the
// file holds at least the pixel bytes divided by deflate's best ratio.
bool png_fits(Region png) {
  const auto width = png.be32(16);
  const auto height = png.be32(20);
  const auto depth = png.u8(24);
  const auto colour_type = png.u8(25);
  if (!width || !height || !depth || !colour_type) return true;
  if (!within_frame_budget(*width, *height)) return false;
  const std::uint32_t bits = std::max<std::uint32_t>(*depth, 1) * png_channels(*colour_type);
  const std::uint64_t pixel_bytes = packed_row(*width, bits) * *height;
  return pixel_bytes / MAX_DEFLATE_RATIO <= png.length;
}

// Skips the data sub-blocks that start at `at` (each a length byte and that
// many bytes, ended by a length of 0); the position after them, or none at
// the file's end.
std::optional<std::uint64_t> after_sub_blocks(Region& gif, std::uint64_t at) {
  for (;;) {
    const auto length = gif.u8(at);
    if (!length) return std::nullopt;
    at += 1 + *length;
    if (*length == 0) return at;
  }
}

std::uint64_t colour_table_bytes(std::uint32_t packed) {
  return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0;
}

// The logical screen and every image in the file, each within the budget.
bool gif_fits(Region gif) {
  const auto screen_w = gif.le16(6);
  const auto screen_h = gif.le16(8);
  const auto packed = gif.u8(10);
  if (!screen_w || !screen_h || !packed) return true;
  if (!within_frame_budget(std::max(*screen_w, 1u), std::max(*screen_h, 1u))) return false;
  std::uint64_t at = 13 + colour_table_bytes(*packed);
  for (;;) {
    const auto block = gif.u8(at);
    if (!block) return true;
    if (*block == 0x21) {  // an extension: its label, then sub-blocks
      const auto next = after_sub_blocks(gif, at + 2);
      if (!next) return true;
      at = *next;
    } else if (*block == 0x2C) {  // an image: left, top, width, height, flags
      const auto w = gif.le16(at + 5);
      const auto h = gif.le16(at + 7);
      const auto flags = gif.u8(at + 9);
      if (!w || !h || !flags) return true;
      if (!within_frame_budget(std::max(*w, 1u), std::max(*h, 1u))) return false;
      // The colour table, the code size, then the compressed pixels.
      const auto next = after_sub_blocks(gif, at + 10 + colour_table_bytes(*flags) + 1);
      if (!next) return true;
      at = *next;
    } else {
      return true;  // the trailer, or what the decoder will refuse
    }
  }
}

constexpr std::size_t ICO_ENTRY = 16;

// Each image of the directory, a PNG file or a bitmap, wherever the
// directory says it lies.
bool ico_fits(Region ico) {
  const auto count = ico.le16(4);
  if (!count) return true;
  const std::uint64_t directory_end = 6 + ICO_ENTRY * *count;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint64_t entry = 6 + ICO_ENTRY * i;
    const auto offset = ico.le32(entry + 12);
    if (!offset) return true;  // a directory cut short
    // No image lies inside the directory or past the file's end.
    if (*offset < directory_end || *offset >= ico.length) continue;
    Region image{ico.source, ico.base + *offset, ico.length - *offset};
    const bool fits = image.starts_with(PNG_SIGNATURE) ? png_fits(image) : dib_fits(image, 0, true);
    if (!fits) return false;
  }
  return true;
}


// JPEG markers that carry a frame header: SOF0 to SOF15 but DHT (C4), JPG
// (C8) and DAC (CC). From SOF9 on the frame is arithmetic coded.
bool is_frame_marker(std::uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
constexpr std::uint32_t SOF9 = 0xC9;
constexpr std::uint32_t SOS = 0xDA;
constexpr std::uint32_t EOI = 0xD9;

// Far more segments and fill bytes than come before any frame; each costs a
// read or two of a file that may be of any length.
constexpr int MAX_JPEG_STEPS = 4096;

bool is_standalone_marker(std::uint32_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// The segments up to the frame header, whose sides are read against the
// budget; a Huffman-coded frame spends at least a bit on every few blocks of
// 8 × 8 pixels. A file that reaches its scan, or its end, without a frame
// states no size and is refused; so is a height left to a later marker.
bool jpeg_fits(Region jpeg, std::uint64_t max_pixels) {
  std::uint64_t at = 2;
  for (int step = 0; step < MAX_JPEG_STEPS; ++step) {
    const auto lead = jpeg.u8(at);
    if (!lead || *lead != 0xFF) return false;
    const auto marker = jpeg.u8(at + 1);
    if (!marker) return false;
    if (*marker == 0xFF) {  // fill before a marker
      ++at;
      continue;
    }
    if (is_standalone_marker(*marker)) {
      at += 2;
      continue;
    }
    if (*marker == SOS || *marker == EOI) return false;
    const auto length = jpeg.be16(at + 2);
    if (!length || *length < 2) return false;
    if (is_frame_marker(*marker)) {
      const auto height = jpeg.be16(at + 5);
      const auto width = jpeg.be16(at + 7);
      if (!height || !width || *height == 0 || *width == 0) return false;
      if (!image_bytes(*width, *height, max_pixels)) return false;
      const bool huffman = *marker < SOF9;
      return !huffman || std::uint64_t{*width} * *height / MAX_JPEG_PIXELS_PER_BYTE <= jpeg.length;
    }
    at += 2 + *length;
  }
  return false;
}

// A WebP file: a RIFF of chunks, each a four-letter name, a length and the
// data padded to an even length. The extended header gives the canvas; each
// picture chunk, alone or in a frame of an animation, gives its own sides.
constexpr std::array<std::uint8_t, 4> WEBP = {'W', 'E', 'B', 'P'};
constexpr std::array<std::uint8_t, 4> VP8 = {'V', 'P', '8', ' '};
constexpr std::array<std::uint8_t, 4> VP8L = {'V', 'P', '8', 'L'};
constexpr std::array<std::uint8_t, 4> VP8X = {'V', 'P', '8', 'X'};
constexpr std::array<std::uint8_t, 4> ANMF = {'A', 'N', 'M', 'F'};
constexpr std::uint64_t RIFF_CHUNK = 8;
constexpr std::uint64_t ANMF_HEADER = 16;
// Far more than a picture has; each chunk costs a read or two.
constexpr int MAX_WEBP_CHUNKS = 4096;

enum class Sides : std::uint8_t { fit, too_large, unread };

Sides sides_fit(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height,
                std::uint64_t max_pixels) {
  if (!width || !height) return Sides::unread;
  return image_bytes(*width, *height, max_pixels) ? Sides::fit : Sides::too_large;
}

// The sides of a VP8 or VP8L chunk's data at `at`.
Sides webp_picture_fits(Region& webp, std::uint64_t at, const std::array<std::uint8_t, 4>& name) {
  if (name == VP8) {
    // A frame tag of 3 bytes, the start code, then 14-bit sides.
    const auto code = webp.bytes<3>(at + 3);
    if (!code || *code != std::array<std::uint8_t, 3>{0x9D, 0x01, 0x2A}) return Sides::unread;
    const auto w = webp.le16(at + 6);
    const auto h = webp.le16(at + 8);
    if (!w || !h) return Sides::unread;
    return sides_fit(*w & 0x3FFF, *h & 0x3FFF, MAX_FRAME_PIXELS);
  }
  // A signature byte, then the sides less one in 14 bits each.
  const auto signature = webp.u8(at);
  const auto packed = webp.le32(at + 1);
  if (!signature || *signature != 0x2F || !packed) return Sides::unread;
  return sides_fit((*packed & 0x3FFF) + 1, ((*packed >> 14) & 0x3FFF) + 1, MAX_FRAME_PIXELS);
}

bool webp_fits(Region webp) {
  const auto form = webp.bytes<4>(8);
  if (!form || *form != WEBP) return false;
  bool read_a_picture = false;
  std::uint64_t at = 12;
  std::uint64_t end = webp.length;
  for (int chunk = 0; chunk < MAX_WEBP_CHUNKS; ++chunk) {
    const auto name = webp.bytes<4>(at);
    const auto length = webp.le32(at + 4);
    if (!name || !length || at + RIFF_CHUNK > end) break;
    const std::uint64_t data = at + RIFF_CHUNK;
    Sides sides = Sides::fit;
    if (*name == VP8X) {
      sides = sides_fit(webp.le24(data + 4).transform([](auto v) { return v + 1; }),
                        webp.le24(data + 7).transform([](auto v) { return v + 1; }),
                        MAX_FRAME_PIXELS);
    } else if (*name == VP8 || *name == VP8L) {
      sides = webp_picture_fits(webp, data, *name);
      read_a_picture = sides == Sides::fit;
    } else if (*name == ANMF) {
      sides = sides_fit(webp.le24(data + 6).transform([](auto v) { return v + 1; }),
                        webp.le24(data + 9).transform([](auto v) { return v + 1; }),
                        MAX_FRAME_PIXELS);
      if (sides == Sides::fit) {  // the frame's own chunks follow its header
        end = std::min<std::uint64_t>(webp.length, data + *length);
        at = data + ANMF_HEADER;
        continue;
      }
    }
    if (sides == Sides::too_large) return false;
    at = data + *length + (*length & 1);
  }
  return read_a_picture;
}

constexpr std::uint32_t TIFF_IMAGE_WIDTH = 256;
constexpr std::uint32_t TIFF_IMAGE_LENGTH = 257;
constexpr std::uint32_t TIFF_SHORT = 3;
constexpr std::uint32_t TIFF_LONG = 4;
constexpr std::uint64_t TIFF_ENTRY = 12;

// The first directory of a TIFF file, the image that is decoded: its width
// and length, each a SHORT or a LONG held in its entry.
bool tiff_fits(Region tiff) {
  const bool big_endian = tiff.starts_with(TIFF_BIG);
  const auto u16 = [&](std::uint64_t at) { return big_endian ? tiff.be16(at) : tiff.le16(at); };
  const auto u32 = [&](std::uint64_t at) { return big_endian ? tiff.be32(at) : tiff.le32(at); };
  const auto directory = u32(4);
  if (!directory) return false;
  const auto count = u16(*directory);
  if (!count) return false;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> length;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint64_t entry = *directory + 2 + TIFF_ENTRY * i;
    const auto tag = u16(entry);
    const auto type = u16(entry + 2);
    if (!tag || !type) return false;
    if (*tag != TIFF_IMAGE_WIDTH && *tag != TIFF_IMAGE_LENGTH) continue;
    std::optional<std::uint32_t> value;
    if (*type == TIFF_SHORT) value = u16(entry + 8);
    if (*type == TIFF_LONG) value = u32(entry + 8);
    (*tag == TIFF_IMAGE_WIDTH ? width : length) = value;
  }
  return sides_fit(width, length, MAX_FRAME_PIXELS) == Sides::fit;
}

}  // namespace

bool MemorySource::read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

bool is_jpeg(ByteSource& source) {
  Region file{source, 0, source.size()};
  return file.starts_with(JPEG_MAGIC);
}

bool header_claims_fit(ByteSource& source, std::uint64_t max_jpeg_pixels) {
  Region file{source, 0, source.size()};
  if (file.starts_with(JPEG_MAGIC)) return jpeg_fits(file, max_jpeg_pixels);
  if (file.starts_with(RIFF_MAGIC)) return webp_fits(file);
  if (file.starts_with(TIFF_LITTLE) || file.starts_with(TIFF_BIG)) return tiff_fits(file);
  if (file.starts_with(PNG_SIGNATURE)) return png_fits(file);
  if (file.starts_with(GIF87) || file.starts_with(GIF89)) return gif_fits(file);
  if (file.starts_with(ICO_MAGIC) || file.starts_with(CUR_MAGIC)) return ico_fits(file);
  if (file.starts_with(BMP_MAGIC)) return dib_fits(file, BMP_FILE_HEADER, false);
  return false;
}

}  // namespace icons
