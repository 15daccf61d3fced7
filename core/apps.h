#pragma once

// The rules of the app assignment dialog that need no window: a program is
// known by its executable's file name, listed once with the title of its
// first window, in name order, and a current assignment whose program is
// not running stays choosable at the top.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apps {

struct AppEntry {
  std::string exe;
  std::string title;  // empty: the current assignment, not running
  bool operator==(const AppEntry&) const = default;
};

// The part of a full path after its last "\" or "/".
std::string_view exe_file_name(std::string_view path);

// The windows' entries in enumeration order made into the dialog's lines:
// the first window of each program (ASCII case ignored), sorted by the
// lower-cased names, and the current assignment in front when none of them
// is its program.
std::vector<AppEntry> list_entries(std::span<const AppEntry> windows,
                                   const std::optional<std::string>& current);

// "exe — title", or "exe(実行していません)" for a program not running.
std::string line_text(const AppEntry& entry);

// The line selected at opening: the current assignment's, else the first.
std::size_t initial_line(std::span<const AppEntry> entries,
                         const std::optional<std::string>& current);

}  // namespace apps
