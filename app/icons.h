// Tile icons made off the user-interface thread by a pool of three workers,
// the icon sources of each kind of tile, stock icons, and decoding pictures
// and icon files into pixels.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "core/icons.h"
#include "core/model.h"

namespace icons {

inline constexpr UINT WM_APP_ICON_LOADED = WM_APP + 4;

struct IconRequest {
  IconKey key;
  model::Item item;  // a copy of the tile as it was when asked for
};

// Posted boxed to the main window; the receiver owns it.
struct IconResult {
  IconKey key;
  std::optional<Image> image;  // none: the icon could not be made
};

// The pool's one queue: first in, first out, never bounded or closed.
struct IconQueue {
  std::mutex mutex;
  std::condition_variable added;
  std::deque<IconRequest> requests;
};

// Starts the three detached workers that post WM_APP_ICON_LOADED to the
// window. A thread that cannot be started ends the program.
std::shared_ptr<IconQueue> start_pool(HWND main_window);
void enqueue(IconQueue& queue, IconKey key, model::Item item);

// What a worker makes for a tile at a size (its own icon, else its target's
// by kind); none when nothing could be made.
std::optional<Image> item_icon(const model::Item& tile, std::uint32_t size);
// The shell's stock icon of a kind at a size; none for kinds without one.
std::optional<Image> stock_icon(std::uint8_t kind, std::uint32_t size);

// A picture or icon file decoded to premultiplied BGRA, scaled down so that
// neither side exceeds `max_side`; none when it cannot be read or decoded.
std::optional<Image> decode_image_file(const std::filesystem::path& path, std::uint32_t max_side);
std::optional<Image> decode_image_bytes(std::span<const std::uint8_t> bytes, std::uint32_t max_side);

}  // namespace icons
