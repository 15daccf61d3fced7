// Which files are pictures, for every part of the program that asks: the
// picture folder and its listing, the backup, and the open dialogs' filters.
// One list, so that a picture the user may choose is also one the folder
// keeps and the backup carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pictures {

// The picture types the imaging component decodes, by extension, in the
// order the open dialogs show them.
inline constexpr std::array<std::string_view, 7> EXTENSIONS = {"png", "jpg", "jpeg", "bmp",
                                                               "gif", "ico", "webp"};

// The largest picture file read, copied or made into an icon: larger ones
// are refused before a byte of them is read.
inline constexpr std::uint64_t MAX_FILE_BYTES = 64ull * 1024 * 1024;

// True when the text after the name's last "." is one of EXTENSIONS, in any
// ASCII letter case; a name whose only "." is its first character has none.
bool has_picture_extension(std::string_view name);

// The extension of EXTENSIONS for the format whose signature the bytes
// begin with; none for bytes of any other format.
std::optional<std::string_view> extension_of(std::span<const std::uint8_t> bytes);

// The patterns of EXTENSIONS for an open dialog: "*.png;*.jpg;...".
std::string filter_patterns();

// An open dialog's whole filter: "画像 (patterns)", the patterns, then
// "すべてのファイル" with "*.*", each text ended by a zero and the list by a
// second one.
std::string open_dialog_filter();

}  // namespace pictures
