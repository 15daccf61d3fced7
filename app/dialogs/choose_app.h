// The program-assignment dialog: which program's windows open a tab.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace apps {

// Off until the dialog is built: アプリの割り当て... is greyed.
inline constexpr bool CHOOSE_APP_BUILT = false;

// Lists the programs of the visible top-level windows (and the current
// assignment when it is not running); the chosen program's path, or none on
// Cancel.
std::optional<std::string> choose_app(HWND owner, const std::optional<std::string>& current);

}  // namespace apps
