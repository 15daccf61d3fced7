// Tiles from dropped or chosen paths: a shell shortcut (.lnk) becomes a tile
// of what it points to, with its icon copied into a file of the program's
// own; anything else a plain tile of the path. Also whether a shortcut found
// in a folder points to a folder. These run on worker threads that have
// initialised COM; nothing here is shown to the user.
//
// A shortcut is only read, never resolved: what it stores is taken as it is,
// so that reading one never searches the disk, shows a window or waits for
// a server named in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace util {

// What the shell-link strings are read into: 32768 zeroed UTF-16 units.
std::vector<wchar_t> wide_path_buffer();
// The units up to the first zero (all of them when there is none), unpaired
// surrogates replaced by U+FFFD.
std::string wide_to_string(std::span<const wchar_t> buffer);
// %NAME% references expanded; the text unchanged when it has no "%" or the
// expansion fails or needs more than 32768 units.
std::string expand_env_vars(std::string_view text);
std::string wide_to_expanded_string(std::span<const wchar_t> buffer);

// A path whose reading may wait on another machine: a UNC path, or one on a
// drive mapped to a share.
bool is_on_network(std::string_view path);

// A new tile for the path, not yet placed; a readable shortcut gives a tile
// of its target, its icon saved into `icon_folder`.
model::Item item_from_path(std::string_view path, bool is_folder,
                           const std::filesystem::path& icon_folder);
// The same for a dropped path, which is a folder when the file system says so.
model::Item item_from_dropped_path(std::string_view path, const std::filesystem::path& files_folder);
// The folder a shortcut points to, or none (also for a target on the network
// whose shortcut does not store its kind: it is not asked).
std::optional<std::string> resolve_link_folder(std::string_view link_path);

}  // namespace util
