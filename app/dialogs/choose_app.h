// The app assignment dialog: which program, while its window is in front,
// opens a tab.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace apps {

inline constexpr bool CHOOSE_APP_BUILT = true;

// Lists the programs that have a main window open now (and the current
// assignment when it is not running); the chosen executable's file name, or
// none on キャンセル.
std::optional<std::string> choose_app(HWND owner, const std::optional<std::string>& current);

}  // namespace apps
