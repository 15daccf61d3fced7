#pragma once

// How new tiles get their kinds and names; no file or window is looked at.

#include <string>
#include <string_view>

namespace edit {

// Runs a multi-line text into one line. A text without a line feed comes back
// unchanged (not even trimmed). Otherwise the lines are trimmed, empty ones
// dropped, and the rest joined; a blank goes between two lines only where an
// ASCII letter or digit meets another, so "Program" and "Files" read
// "Program Files" while Japanese lines run together.
std::string join_lines(std::string_view text);

}  // namespace edit
