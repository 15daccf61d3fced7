/*
 * Turns the raw entries of one folder into the ordered, capped listing a menu shows, and tests
 * whether a path equals or lies above a folder in a given chain. In sort_listing, keep_entry
 * filters, sort_keys builds one key for each entry kept, and only the keys are sorted before the
 * entries are moved out in that order. The path test works on lower-cased paths without trailing
 * backslashes. Nothing is remembered between calls.
 */
#include "core/folder.h"

#include <algorithm>
#include <utility>

#include "core/text.h"

namespace folder {

namespace {

constexpr std::string_view LNK_ENDING = ".lnk";

bool has_attribute(std::uint32_t attributes, std::uint32_t bit) { return (attributes & bit) != 0; }

std::string_view without_trailing_backslashes(std::string_view path) {
  const std::size_t end = path.find_last_not_of('\\');
  return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}

std::string path_key(std::string_view path) {
  return text::to_lower(without_trailing_backslashes(path));
}

// Both arguments must come from path_key, as the comparison is exact. The backslash check keeps
// "c:\work" from counting as above "c:\workshop".
bool same_or_below(std::string_view folder, std::string_view member) {
  if (!member.starts_with(folder)) return false;
  return member.size() == folder.size() || member[folder.size()] == '\\';
}

}  // namespace

std::optional<FolderEntry> keep_entry(RawFolderEntry raw, bool folders_only) {
  if (has_attribute(raw.attributes, ATTRIBUTE_HIDDEN | ATTRIBUTE_SYSTEM)) return std::nullopt;
  // A shortcut is itself a plain file without the directory bit, so its target decides.
  const bool is_folder =
      has_attribute(raw.attributes, ATTRIBUTE_DIRECTORY) || raw.folder_target.has_value();
  if (folders_only && !is_folder) return std::nullopt;
  return FolderEntry{std::move(raw.name), std::move(raw.folder_target), is_folder};
}

std::vector<SortKey> sort_keys(std::span<const FolderEntry> entries) {
  std::vector<SortKey> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The first field is negated because false sorts before true, which puts folders first.
    keys.push_back({!entries[i].is_folder, text::to_lower(strip_lnk(entries[i].name)), i});
  }
  return keys;
}

FolderListing sort_listing(std::vector<RawFolderEntry> raw, bool folders_only) {
  std::vector<FolderEntry> kept;
  kept.reserve(raw.size());
  for (RawFolderEntry& entry : raw) {
    if (auto entry_kept = keep_entry(std::move(entry), folders_only)) {
      kept.push_back(std::move(*entry_kept));
    }
  }
  raw = {};

  // Only the first FOLDER_LIST_LIMIT are ever shown, so a huge folder is
  // ordered only as far as needed; the keys are total, so this gives the
  // same entries as a full sort.
  std::vector<SortKey> keys = sort_keys(kept);
  const std::size_t shown = std::min(keys.size(), FOLDER_LIST_LIMIT);
  std::ranges::partial_sort(keys, keys.begin() + static_cast<std::ptrdiff_t>(shown));

  FolderListing listing;
  // Counts only entries that passed the filter: 320 kept gives 20 dropped, however many were
  // hidden.
  listing.dropped = kept.size() - shown;
  listing.entries.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    // Positions are indexes into `kept`, so it must stay in its own order until here.
    listing.entries.push_back(std::move(kept[keys[i].position]));
  }
  return listing;
}

std::string_view strip_lnk(std::string_view name) {
  if (name.size() <= LNK_ENDING.size()) return name;
  const std::size_t stem = name.size() - LNK_ENDING.size();
  if (!text::equals_ignoring_ascii_case(name.substr(stem), LNK_ENDING)) return name;
  return name.substr(0, stem);
}

std::string escape_ampersands(std::string_view text) {
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(std::ranges::count(text, '&')));
  for (char c : text) {
    if (c == '&') out.push_back('&');
    out.push_back(c);
  }
  return out;
}

std::string more_line(std::size_t dropped) { return "…ほか " + std::to_string(dropped) + " 件"; }

bool is_same_or_ancestor(std::string_view path, std::span<const std::string> chain) {
  const std::string folder = path_key(path);
  // Needs its own answer: same_or_below would look for a backslash at the start of each member.
  if (folder.empty()) return true;
  return std::ranges::any_of(chain, [&folder](const std::string& member) {
    return same_or_below(folder, path_key(member));
  });
}

}  // namespace folder
