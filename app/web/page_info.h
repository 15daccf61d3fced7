// The name and icon for a URL tile: the page's title, and its best icon
// saved as an ICO file in the data folder's files folder. One blocking call
// on a worker thread with COM initialised.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/web_url.h"

namespace web {

struct PageInfo {
  // The page's title, else its host without "www."; none when nothing at
  // all was found.
  std::optional<std::string> title;
  std::optional<std::string> icon_file;  // full path of the saved icon
  bool page_loaded = false;              // the page itself answered with 200
  bool operator==(const PageInfo&) const = default;
};

// An icon smaller than this has the favicon service asked for a better one.
inline constexpr std::uint32_t SERVICE_BELOW_SIZE = 64;

struct FetchSettings {
  FaviconService service;
  // The user waits for the whole chain of requests, however many links the
  // page has and however slowly its server answers.
  std::chrono::steady_clock::duration time_limit = std::chrono::seconds(30);
};

// The information for what the user typed (normalised first); every failure
// only narrows the result.
PageInfo fetch_page_info(std::string_view url_text, const std::filesystem::path& icon_folder,
                         const FetchSettings& settings = {});

// The page's bytes read in a Windows code page; none when the system cannot
// (Wine has no ISO-2022-JP), so that the page is read as UTF-8 instead.
std::optional<std::string> decode_code_page(std::string_view bytes, unsigned code_page);

// The icon saved under the name made fit for a file (`icon_file_stem`) with
// ".ico", the next free name when it is taken; none when it cannot be.
std::optional<std::filesystem::path> save_page_icon(const std::filesystem::path& icon_folder,
                                                    std::string_view name,
                                                    std::span<const std::uint8_t> ico);

}  // namespace web
