// The pure half of the icon pipeline: decoded pixels, the identity of one
// tile icon, and the one rule for the size at which a tile's icon is both
// asked for and drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/layout.h"
#include "core/model.h"
#include "core/shell.h"

namespace icons {

// Decoded pixels: blue, green, red, alpha, premultiplied, rows top-down, each
// exactly width × 4 bytes.
struct Image {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Image&) const = default;
};

// The largest picture decoded into memory; a header that claims more gives
// no image rather than a huge or wrapped allocation.
inline constexpr std::uint64_t MAX_IMAGE_PIXELS = 64ull * 1024 * 1024;

// Bytes of a width × height image, computed without overflow; none when
// either side is 0 or the image is larger than the budget.
std::optional<std::size_t> image_bytes(std::uint64_t width, std::uint64_t height,
                                       std::uint64_t max_pixels = MAX_IMAGE_PIXELS);

// The largest frame a decoder is asked to read, before any scaling: a header
// may claim far more pixels than its file holds, and the decoders would set
// aside memory for what the header says. A launcher's pictures are far
// smaller.
inline constexpr std::uint64_t MAX_FRAME_PIXELS = 64ull * 1024 * 1024;
// The largest JPEG frame, for a JPEG decoder that decodes at a fraction of
// the frame's sides: an eighth of each side is within the frame budget.
inline constexpr std::uint64_t MAX_SCALED_JPEG_PIXELS = 64 * MAX_FRAME_PIXELS;
// The largest side of a decoded picture, after scaling.
inline constexpr std::uint32_t MAX_DECODED_SIDE = 4096;

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

// The size a decoded frame is scaled to: unchanged when neither side exceeds
// the limit (pictures are never enlarged), else the larger side becomes the
// limit and the other keeps the proportion, rounded down and at least 1.
ImageSize scaled_to_limit(std::uint32_t width, std::uint32_t height, std::uint32_t limit);
// The size to decode a width × height frame at, or none when the frame is
// over the frame budget or its scaled size over MAX_DECODED_SIDE.
std::optional<ImageSize> decode_size(std::uint64_t width, std::uint64_t height,
                                     std::uint32_t limit);

// Framed shell images: some shells draw a small icon inside an opaque frame
// of the asked size. A pixel is opaque when its alpha is above 15. A ring at
// inset i runs along rows i and h−1−i and columns i and w−1−i.
std::uint32_t count_opaque_border(const Image& image, std::uint32_t inset);
bool find_opaque_ring(const Image& image, std::uint32_t inset);
// The side of the picture inside a frame (an outer ring at least 90 % opaque
// and a clear ring at inset 2 or 3), or none when the image is not framed.
std::optional<std::uint32_t> content_extent(const Image& image);

// True when no pixel has any alpha: nothing would be drawn. Wine's shell
// answers every image request with such a 1 × 1 placeholder.
bool is_blank(const Image& image);

// Where a Windows function's icon comes from: an icon of a system file, or
// (no index) the shell's image of a system tool. The file begins with
// "%SystemRoot%".
struct SystemIconSource {
  std::string_view file;
  std::optional<std::int32_t> index;
};
std::optional<SystemIconSource> system_icon_source(shell::SystemAction action);

// "%SystemRoot%" (exactly so) at the start of the text replaced by the folder.
std::string with_system_root(std::string_view text, std::string_view system_root);

// The shell's stock icons that stand for tile kinds.
enum class StockIcon : std::uint8_t { application, document, folder, world };
// None for the kinds that have no stock icon (and indexes that are no kind).
std::optional<StockIcon> stock_icon_of(std::uint8_t kind);

// The identity of one icon bitmap: equal keys share one request and result.
struct IconKey {
  std::string target;
  std::optional<model::IconRef> icon;
  std::uint32_t size = 0;
  std::uint8_t kind = 0;  // the ItemKind index
  bool operator==(const IconKey&) const = default;
};

struct IconKeyHash {
  std::size_t operator()(const IconKey& key) const;
};

IconKey request_key(const model::Item& tile, std::uint32_t size);

// The main window's icons, filled from the icon pool's results; nothing is
// ever removed while the program runs. An entry holding none is an icon that
// could not be made, which is not asked for again.
struct IconPixelCache {
  std::unordered_map<IconKey, std::optional<Image>, IconKeyHash> images;
  std::unordered_set<IconKey, IconKeyHash> requested;
};

// Stock icons by kind and size, made on the user-interface thread.
struct StockKey {
  std::uint8_t kind = 0;
  std::uint32_t size = 0;
  bool operator==(const StockKey&) const = default;
};
struct StockKeyHash {
  std::size_t operator()(const StockKey& key) const {
    return std::hash<std::uint64_t>{}(std::uint64_t{key.kind} << 32 | key.size);
  }
};
using StockPixelCache = std::unordered_map<StockKey, std::optional<Image>, StockKeyHash>;

// A decoded picture shared by every cache entry and paint that shows it.
using Picture = std::shared_ptr<const Image>;

// The side in pixels of a tile's icon in the tile view, for painting and for
// the icon requests alike: unset is 62.5 % of the cell, 100 % or more fills
// the tile (cell − gap). A hand-edited percentage that is not a positive
// number counts as unset; the side is at least one pixel.
std::uint32_t tile_icon_size(const layout::Layout& layout, const model::TileStyle& style);
// The side of every icon in the list view.
std::uint32_t list_icon_size(const layout::Layout& layout);

}  // namespace icons
