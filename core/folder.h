#pragma once

// What a folder tile's pop-up menu shows of a folder: which entries, in what
// order, how many, under which text, and which shortcuts to folders must stay
// plain commands so that a menu never opens itself again as a submenu.
// The listing thread reads the folder; everything here is pure.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folder {

// The most entries one menu level shows; a longer menu would no longer fit
// on the screen and would take long to build.
inline constexpr std::size_t FOLDER_LIST_LIMIT = 300;

// The Win32 attribute bits the rules look at, under names of their own so
// that this header does not clash with the macros of <windows.h>.
inline constexpr std::uint32_t ATTRIBUTE_HIDDEN = 0x2;
inline constexpr std::uint32_t ATTRIBUTE_SYSTEM = 0x4;
inline constexpr std::uint32_t ATTRIBUTE_DIRECTORY = 0x10;

// One entry as the listing thread read it from the folder.
struct RawFolderEntry {
  std::string name;  // file name only, not a path
  std::uint32_t attributes = 0;
  // For a ".lnk" shortcut that points to a folder: that folder's path.
  std::optional<std::string> folder_target;
};

// One entry of a finished listing.
struct FolderEntry {
  std::string name;
  std::optional<std::string> folder_target;
  // Opens as a folder: a directory, or a shortcut to one.
  bool is_folder = false;

  bool operator==(const FolderEntry&) const = default;
};

struct FolderListing {
  std::vector<FolderEntry> entries;  // in display order, at most FOLDER_LIST_LIMIT
  // Entries that passed the filter but did not fit under the limit.
  std::size_t dropped = 0;
};

// Drops hidden and system entries, and in folders-only mode every entry that
// does not open as a folder.
std::optional<FolderEntry> keep_entry(RawFolderEntry raw, bool folders_only);

// Folders first, then by name without letter case, then in read order, so
// entries whose names differ only in case keep the order of the folder.
struct SortKey {
  bool is_file = false;
  std::string name;  // Unicode lower case of the name without ".lnk"
  std::size_t position = 0;

  // Names compare byte by byte as UTF-8, which is code point order.
  auto operator<=>(const SortKey&) const = default;
};

// One key for each entry; position is the entry's index in `entries`.
std::vector<SortKey> sort_keys(std::span<const FolderEntry> entries);

// Filters, sorts and cuts a folder's raw entries to the listing a menu shows.
FolderListing sort_listing(std::vector<RawFolderEntry> raw, bool folders_only);

// The name without a trailing ".lnk" in any ASCII letter case; a name that is
// nothing but ".lnk" stays as it is. A view into `name`.
std::string_view strip_lnk(std::string_view name);

// Every "&" doubled, so a menu shows it instead of underlining the next
// character.
std::string escape_ampersands(std::string_view text);

// The grey last line of a menu whose listing was cut.
std::string more_line(std::size_t dropped);

// True when `path` names one of `chain`'s folders or a folder above one of
// them, without regard to letter case or trailing backslashes. An empty path
// (or backslashes only) counts as above everything.
bool is_same_or_ancestor(std::string_view path, std::span<const std::string> chain);

}  // namespace folder
