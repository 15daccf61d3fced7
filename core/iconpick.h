// Which icons can be chosen by hand and how they are kept: where a tile's
// icon comes from, the distinct icons the tiles use, the icon picker's
// groups of equal-looking icons, and the names and paths of icon files.
// Nothing here touches a window, the shell or the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model.h"

namespace iconpick {

// An icon in a file, as a tile's IconRef can hold it.
struct FileLocation {
  std::string file;  // possibly with %VAR% references
  std::int32_t index = 0;
  bool operator==(const FileLocation&) const = default;
};
// The icon the shell draws for a target; stored only after being made into
// an icon file.
struct ShellLocation {
  model::ItemKind kind = model::ItemKind::file;
  std::string target;
  bool operator==(const ShellLocation&) const = default;
};
// Equal only within one variant, texts byte for byte.
using IconLocation = std::variant<FileLocation, ShellLocation>;

// One distinct icon in use: the first tile found with it, and the names of
// every tile that uses it in the order they were found.
struct IconSource {
  model::Item tile;
  std::vector<std::string> names;
  IconLocation location;
};

// One entry of the icon picker: the hash of the icon's pixels and the
// indexes of the sources whose icons have it, ascending.
struct IconGroup {
  std::uint64_t key = 0;
  std::vector<std::uint64_t> members;
  bool operator==(const IconGroup&) const = default;
};

struct GroupNew {
  std::size_t at = 0;
  bool operator==(const GroupNew&) const = default;
};
struct GroupJoined {
  std::size_t at = 0;
  bool operator==(const GroupJoined&) const = default;
};
// `to` counts the positions after the group was taken out.
struct GroupMoved {
  std::size_t from = 0;
  std::size_t to = 0;
  bool operator==(const GroupMoved&) const = default;
};
// What one insertion did to the list, so that the picker's list view can do
// the same to its items.
using GroupChange = std::variant<GroupNew, GroupJoined, GroupMoved>;

// The tile's own icon, else the one its kind and trimmed target give; none
// for a blank target and for kinds whose icon cannot be offered.
std::optional<IconLocation> icon_location(const model::Item& tile);

// The distinct locations of all tiles, tabs in order and each tab's tiles in
// placement order (row, then column), in the order of their first tile.
std::vector<IconSource> icon_sources(std::span<const model::Tab> tabs);

// Adds a source index under its pixel hash, keeping the groups ordered by
// their smallest member whatever order the indexes arrive in.
GroupChange group_insert(std::vector<IconGroup>& groups, std::uint64_t index, std::uint64_t key);
// Empty for a position out of range.
std::span<const std::uint64_t> group_members(std::span<const IconGroup> groups,
                                             std::size_t position);

// The file name's stem of a path, made fit to name an icon file.
std::string icon_name_from_path(std::string_view path);
// File-name characters replaced, dots and spaces trimmed, "_" after a
// device name such as CON or LPT1 at the start; "icon" when nothing is left.
std::string sanitize_icon_name(std::string_view name);

// The open dialog's patterns of the picture types that can become icons:
// every picture type (pictures::filter_patterns).
std::string picture_extensions();

// True when the path names an .ico file outside the folder or its
// subfolders (separators and letter case do not count), which must then be
// copied in before a tile can keep it.
bool needs_copy(std::string_view path, std::string_view folder);
// True when the path's file name ends in ".ico", in any letter case.
bool is_ico(std::string_view path);

}  // namespace iconpick
