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
#include <string>
#include <string_view>

#include "core/icons.h"
#include "core/model.h"

struct IShellItemImageFactory;
struct IWICBitmapSource;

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
// The body of each worker thread: takes requests in queue order, makes each
// icon and posts it boxed to the window (freed here when the post fails).
[[noreturn]] void worker(std::shared_ptr<IconQueue> queue, HWND main_window);
// One turn of a worker: waits for a request, makes its icon and posts it;
// false when the post failed (the result is then already freed).
bool serve_next(IconQueue& queue, HWND main_window);

// What a worker makes for a tile at a size (its own icon, else its target's
// by kind); none when nothing could be made.
std::optional<Image> item_icon(const model::Item& tile, std::uint32_t size);
// The shell's stock icon of a kind at a size; none for kinds without one.
std::optional<Image> stock_icon(std::uint8_t kind, std::uint32_t size);

// The sources the tile icons are made from. Each needs COM initialised on the
// calling thread; sizes of 0 or above 65535 give none.
//
// An icon of a file (%VAR% references expanded) by index (negative: by
// resource id), at the size or at the size the file offers.
std::optional<Image> extract_icon(std::string_view file, std::int32_t index, std::uint32_t size);
// The shell's image of what a parsing name or path names.
std::optional<Image> parsing_name_image(std::string_view name, std::uint32_t size);
// The factory's image at size × size; when it draws a small picture in a
// frame of that size, the image at the picture's own size instead.
std::optional<Image> shell_image(IShellItemImageFactory* factory, std::uint32_t size);
// One image of the factory at size × size, icons only; none when it holds
// nothing visible.
std::optional<Image> factory_image(IShellItemImageFactory* factory, std::uint32_t size);
// The source's pixels as premultiplied BGRA; none past the image budget.
std::optional<Image> to_pbgra_pixels(IWICBitmapSource* source);
// The text with a leading "%SystemRoot%" replaced by the system folder (the
// variable's value, or C:\Windows when it is unset or not valid Unicode).
std::string system32_path(std::string_view text);

// A picture or icon file decoded to premultiplied BGRA, scaled down so that
// neither side exceeds `max_side`; none when it cannot be read or decoded.
std::optional<Image> decode_image_file(const std::filesystem::path& path, std::uint32_t max_side);
std::optional<Image> decode_image_bytes(std::span<const std::uint8_t> bytes,
                                        std::uint32_t max_side);

}  // namespace icons
