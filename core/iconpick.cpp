/*
 * Works out which icon each tile uses and keeps the picker's groups of equal-looking icons in
 * order. icon_sources asks icon_location about each tile and folds equal locations into one entry,
 * whose position is the index that group_insert files under a pixel hash. group_insert needs
 * groups already sorted by smallest member and leaves them so. The functions on names and paths
 * work on text alone and open no file.
 */
#include "core/iconpick.h"

#include <algorithm>
#include <limits>

#include "core/icons.h"
#include "core/picture_files.h"
#include "core/shell.h"
#include "core/text.h"

namespace iconpick {
namespace {

using model::ItemKind;

std::optional<IconLocation> system_location(std::string_view key) {
  const auto source = icons::system_icon_source(shell::system_action_from_key(key));
  if (!source) return std::nullopt;
  // A system tool whose shell image the tile shows still has its first icon
  // in the file itself, which a tile can keep.
  return FileLocation{std::string(source->file), source->index.value_or(0)};
}

// The groups are made only here and never empty; a hand-made empty one
// sorts last rather than being read past its end.
std::uint64_t smallest(const IconGroup& group) {
  return group.members.empty() ? std::numeric_limits<std::uint64_t>::max() : group.members.front();
}

// Binary search, so the groups must already be ordered by smallest member. With groups starting at
// 0, 4 and 9, index 5 gives position 2; an index above all of them gives the end.
std::size_t position_for(const std::vector<IconGroup>& groups, std::uint64_t index) {
  const auto at = std::partition_point(groups.begin(), groups.end(),
                                       [index](const IconGroup& g) { return smallest(g) < index; });
  return static_cast<std::size_t>(at - groups.begin());
}

std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string backslashed_lower(std::string_view path) {
  std::string out = text::to_lower(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace

std::optional<IconLocation> icon_location(const model::Item& tile) {
  // A tile's own icon wins before the target is looked at, so a tile with a blank target can still
  // have a location.
  if (tile.icon) return FileLocation{tile.icon->file, tile.icon->index};
  const std::string_view target = text::trim(tile.target);
  if (target.empty()) return std::nullopt;
  switch (tile.kind) {
    case ItemKind::app:
      return FileLocation{std::string(target), 0};
    case ItemKind::file:
    case ItemKind::folder:
    case ItemKind::shell_item:
    case ItemKind::control_panel:
    case ItemKind::special_folder:
      return ShellLocation{tile.kind, std::string(target)};
    case ItemKind::system:
      return system_location(target);
    default:
      return std::nullopt;
  }
}

std::vector<IconSource> icon_sources(std::span<const model::Tab> tabs) {
  std::vector<IconSource> sources;
  std::vector<const model::Item*> placed;
  for (const model::Tab& tab : tabs) {
    placed.clear();
    for (const model::Item& tile : tab.items) placed.push_back(&tile);
    // Sorts pointers, so the tab's own list keeps its order; being stable, the sort leaves tiles
    // on the same cell in list order.
    std::stable_sort(placed.begin(), placed.end(), [](const model::Item* a, const model::Item* b) {
      return std::pair(a->row, a->col) < std::pair(b->row, b->col);
    });
    for (const model::Item* tile : placed) {
      auto location = icon_location(*tile);
      if (!location) continue;
      const auto same = std::find_if(sources.begin(), sources.end(),
                                     [&](const IconSource& s) { return s.location == *location; });
      if (same != sources.end()) {
        same->names.push_back(tile->name);
      } else {
        sources.push_back({model::clone_item(*tile), {tile->name}, std::move(*location)});
      }
    }
  }
  return sources;
}

GroupChange group_insert(std::vector<IconGroup>& groups, std::uint64_t index, std::uint64_t key) {
  const auto found = std::find_if(groups.begin(), groups.end(),
                                  [key](const IconGroup& g) { return g.key == key; });
  if (found == groups.end()) {
    const std::size_t at = position_for(groups, index);
    groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(at), IconGroup{key, {index}});
    return GroupNew{at};
  }
  // Both values are taken before the members change: from is the old place, and stays_first must
  // compare with the old smallest member.
  const auto from = static_cast<std::size_t>(found - groups.begin());
  const bool stays_first = smallest(*found) < index;
  auto& members = found->members;
  members.insert(std::lower_bound(members.begin(), members.end(), index), index);
  if (stays_first) return GroupJoined{from};
  // The group is taken out before the search because position_for needs a sorted list. With A [2,
  // 5] and B [3], adding 1 to B makes it [1, 3] and gives from 1, to 0. The two can also be equal,
  // as when the first group gets a new smallest member.
  IconGroup moved = std::move(*found);
  groups.erase(found);
  const std::size_t to = position_for(groups, index);
  groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return GroupMoved{from, to};
}

std::span<const std::uint64_t> group_members(std::span<const IconGroup> groups,
                                             std::size_t position) {
  // The span points into the group's own vector, so it must not be kept across a group_insert.
  if (position >= groups.size()) return {};
  return groups[position].members;
}

std::string icon_name_from_path(std::string_view path) {
  const std::string_view name = file_name(path);
  const std::size_t dot = name.rfind('.');
  std::string_view stem = name;
  // A name that is only an extension, such as ".ico", passes on an empty stem; otherwise the last
  // dot counts, so "a.b.ico" gives "a.b".
  if (dot == 0)
    stem = {};
  else if (dot != std::string_view::npos)
    stem = name.substr(0, dot);
  return sanitize_icon_name(stem);
}

std::string sanitize_icon_name(std::string_view name) {
  const std::string sanitized = text::sanitize_file_name(name);
  const std::string_view trimmed = text::trim_dots_spaces(sanitized);
  return trimmed.empty() ? std::string("icon") : text::without_device_name(trimmed);
}

std::string picture_extensions() { return pictures::filter_patterns(); }

bool needs_copy(std::string_view path, std::string_view folder) {
  if (!is_ico(path)) return false;
  // Exactly one separator ends the prefix, so that only whole folder names match: for the folder
  // C:\icons, C:\icons2\a.ico still needs a copy. Only text is compared, so both paths must be
  // written in the same form.
  std::string inside = backslashed_lower(folder);
  while (!inside.empty() && inside.back() == '\\') inside.pop_back();
  inside += '\\';
  return !backslashed_lower(path).starts_with(inside);
}

bool is_ico(std::string_view path) { return text::to_lower(file_name(path)).ends_with(".ico"); }

}  // namespace iconpick
