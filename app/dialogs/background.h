// The background dialog: none, a colour or a picture for the window or for
// one tab.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/dialogs/custom_colors.h"
#include "core/model.h"

namespace background {

// Off until the dialog is built: タブの背景... is greyed.
inline constexpr bool BUILT = false;

struct Cancelled {};
// The tab's own background is to be unset.
struct FollowGlobal {
  dialog::CustomColors custom_colors;
};
struct Set {
  model::Background background;
  dialog::CustomColors custom_colors;
};
// Every choice but Cancelled comes with the custom colours as the dialog
// left them.
using BackgroundChoice = std::variant<Cancelled, FollowGlobal, Set>;

// `current` unset: the tab follows the global background.
BackgroundChoice open(HWND owner, const std::optional<model::Background>& current,
                      bool follow_global_allowed, const dialog::CustomColors& custom_colors,
                      const std::vector<std::string>& pictures_in_use);

}  // namespace background
