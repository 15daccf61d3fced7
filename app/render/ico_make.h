// Icon files made by the program: from picture bytes (one picture fitted to
// several sizes), from a picture file, from the icon resource of a file, and
// from a tile's icon (several sizes, each kept only when it came back at that
// size). Each needs COM initialised on the calling thread and makes its own
// imaging objects; a failure of any kind gives nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace icons {

using IcoFile = std::vector<std::uint8_t>;

struct PictureIco {
  IcoFile file;
  // The larger side of the frame the icon was made from, whatever sizes
  // the file holds.
  std::uint32_t source_size = 0;
};

// The largest frame of the picture at each size it fills (ico::picture_sizes):
// with cover its smaller side fills the square and the middle is kept,
// without it the whole picture is fitted in with clear pixels round it.
std::optional<PictureIco> image_bytes_to_ico(std::span<const std::uint8_t> bytes, bool cover);

// An icon from a picture file no longer than the byte limit (a longer one is
// not read at all), covered. An .ico file that decodes is given back as it
// is.
std::optional<IcoFile> picture_file_ico(const std::filesystem::path& path,
                                        std::uint64_t byte_limit);

// Straight pixels of one square icon.
struct SquareIcon {
  std::vector<std::uint8_t> pixels;
  std::uint32_t size = 0;
};

// The icon of the file (%VAR% references expanded) by index at the size,
// when it came back at exactly that size.
std::optional<SquareIcon> exact_file_icon(std::string_view file, std::int32_t index,
                                          std::uint32_t size);
// The tile's icon (icons::item_icon) at the size, when it came back at
// exactly that size.
std::optional<SquareIcon> exact_item_icon(const model::Item& tile, std::uint32_t size);

// The file's icon, or the tile's, at each of ico::EXACT_SIZES that came back
// exactly; none when no size did.
std::optional<IcoFile> path_icon_ico(std::string_view file, std::int32_t index);
std::optional<IcoFile> item_icon_ico(const model::Item& tile);

}  // namespace icons
