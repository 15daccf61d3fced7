#pragma once

// The rules of a folder tile's pop-up menu that need no window: what a menu
// shows for the state of its folder's listing, which child folders are read
// ahead while the button is held, and which paths are never read unasked.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/folder.h"

namespace foldermenu {

using Clock = std::chrono::steady_clock;

// A listing asked for this long ago without an answer is given up on.
inline constexpr std::chrono::seconds PENDING_TIMEOUT{2};
// Child folders read ahead after the folder of a press.
inline constexpr std::size_t PREFETCH_LIMIT = 50;

// What the menu knows of one folder's listing.
struct Pending {
  Clock::time_point since;
};
struct Loaded {
  folder::FolderListing listing;
};
struct Failed {};
using CachedListing = std::variant<Pending, Loaded, Failed>;

// What a menu shows for its folder. `done` menus hold their final content
// and are never filled again.
enum class Shows { loading, no_answer, empty, entries };
struct MenuContent {
  Shows shows = Shows::loading;
  bool done = false;
  bool operator==(const MenuContent&) const = default;
};

// The content for the folder's cache entry at `now`; none when the folder
// has no entry yet (the menu asks for its listing and shows that it loads).
MenuContent content_for(const CachedListing* cached, Clock::time_point now);

// A pending listing old enough to be shown as no answer.
bool timed_out(const CachedListing& cached, Clock::time_point now);

// The grey texts of a menu that shows no entries.
std::string_view grey_text(Shows shows);

// A path on another machine (\\host\share, //host/share, \\?\UNC\...):
// reading it can wait on the network for as long as the server takes, so it
// is read only when the user opens it.
bool is_network_path(std::string_view path);

// The folder followed by the entry's name, with one backslash between them
// unless the folder already ends in a separator.
std::string join_path(std::string_view folder, std::string_view name);

// The child folders of a listing worth reading ahead, in listing order: each
// folder entry's shortcut target, else its path below `folder`; shortcuts to
// the folder itself or above it, and network paths, are left out. At most
// PREFETCH_LIMIT.
std::vector<std::string> prefetch_children(std::string_view folder,
                                           const folder::FolderListing& listing);

}  // namespace foldermenu
