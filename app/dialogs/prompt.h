// The one-line prompt: a caption, a label and an edit field with a proposed
// text; the tab menu asks tab names with it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace prompt {

inline constexpr bool BUILT = true;

// The text, trimmed, when the user pressed OK with something in the field;
// none on Cancel or an empty field.
std::optional<std::string> ask(HWND owner, std::string_view title, std::string_view label,
                               std::string_view initial);

}  // namespace prompt
