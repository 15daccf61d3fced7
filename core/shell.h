#pragma once

// The special shell folders and Windows functions a tile can stand for.
// The configuration stores an entry's key; the rest of the program works
// with its index, which is why the order of the rows never changes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// Index into the special-folder table, or NO_SPECIAL_FOLDER.
using SpecialFolder = std::uint8_t;
// Index into the Windows-function table, or NO_SYSTEM_ACTION.
using SystemAction = std::uint8_t;

inline constexpr SpecialFolder NO_SPECIAL_FOLDER = 255;
inline constexpr SystemAction NO_SYSTEM_ACTION = 255;

inline constexpr std::size_t SPECIAL_FOLDER_COUNT = 24;

// The control panel's parsing name, also what a control-panel tile opens.
inline constexpr std::string_view CONTROL_PANEL_PATH =
    "shell:::{21EC2020-3AEA-1069-A2DD-08002B30309D}";
inline constexpr std::size_t SYSTEM_ACTION_COUNT = 12;

// The key must match exactly, byte for byte.
SpecialFolder special_folder_from_key(std::string_view key);

// Matches a display name as the user typed it: white space and letter case
// do not count, and "コントロールパネル" also names the control panel.
SpecialFolder special_folder_from_name(std::string_view typed);

// Recognises the empty id list (the desktop) and a single root-folder item
// whose CLSID names one of the special folders.
SpecialFolder special_folder_from_pidl(std::span<const std::uint8_t> id_list);

// The key must match exactly, byte for byte.
SystemAction system_action_from_key(std::string_view key);

// Same as system_action_from_key; the name under which the window, the
// launcher and the icon pipeline look up a system tile's target.
SystemAction system_action_index(std::string_view key);

// Key and Japanese display name of an entry; empty for an index out of range
// (NO_SPECIAL_FOLDER, NO_SYSTEM_ACTION included).
std::string_view special_folder_key(SpecialFolder folder);
std::string_view special_folder_display_name(SpecialFolder folder);
// The shell's parsing name of a special folder: what the launcher opens and
// what the icon pipeline asks the shell's image of.
std::string_view special_folder_path(SpecialFolder folder);
std::string_view system_action_key(SystemAction action);
std::string_view system_action_display_name(SystemAction action);

}  // namespace shell
