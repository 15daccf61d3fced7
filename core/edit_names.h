#pragma once

// How new tiles get their kinds and names, and how a typed target is read;
// no file or window is looked at: the caller says whether a path is a folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model.h"

namespace edit {

// What a shell shortcut holds, as read at the Windows edge.
struct ShortcutFields {
  std::string target;
  std::string arguments;
  std::string work_dir;
  std::string description;
  std::int32_t show_cmd = 1;  // SW_SHOWNORMAL
  bool operator==(const ShortcutFields&) const = default;
};

// 0 to 23: the special folder with that index; TARGET_URL; TARGET_OTHER.
using TargetClass = std::uint8_t;
inline constexpr TargetClass TARGET_URL = 24;
inline constexpr TargetClass TARGET_OTHER = 26;

// url for any path holding "://", then folder when is_folder, then app for
// the extensions exe, com, bat and cmd, else file.
model::ItemKind kind_from_path(std::string_view path, bool is_folder);

// A new tile named after the last part of the path (without its extension
// unless it is a folder), with the path as given as its target.
model::Item item_from_path(std::string_view path, bool is_folder);

// A new tile named after the shortcut file, standing for what it points to.
model::Item item_from_link(std::string_view link_path, const ShortcutFields& link, bool is_folder);

// Ends in ".lnk" (any ASCII case) after at least one more byte.
bool is_lnk_path(std::string_view path);

// The text after the last "\" or "/" (a view into `path`); empty when the
// path ends in a separator.
std::string_view file_name_part(std::string_view path);

// The name a tile of that kind gets when the user gives none; empty when the
// target names nothing.
std::string default_name(model::ItemKind kind, std::string_view target);

// The first non-blank line of a text tile, cut to 20 characters and "…".
std::string label_from_text(std::string_view text);

// The non-empty trimmed lines of a name, the third and later ones run
// together into the third line.
std::string limit_name_lines(std::string_view name);

// Runs a multi-line text into one line. A text without a line feed comes back
// unchanged (not even trimmed). Otherwise the lines are trimmed, empty ones
// dropped, and the rest joined; a blank goes between two lines only where an
// ASCII letter or digit meets another, so "Program" and "Files" read
// "Program Files" while Japanese lines run together.
std::string join_lines(std::string_view text);

// A URL, a special folder by its Japanese name, or anything else.
TargetClass classify_target(std::string_view text);

// A pasted path without the blanks and double quotes around it.
std::string clean_target_text(std::string_view text);

// Whether the text may be a file-system path worth probing: not a shell
// namespace path and not a URL scheme such as "mailto:".
bool is_plain_path(std::string_view text);

// The new default name, when the name field still shows no name of the
// user's own (empty, or the previous default); otherwise none.
std::optional<std::string> suggest_name(std::string_view field, std::string_view previous_default,
                                        std::string_view new_default);

}  // namespace edit
