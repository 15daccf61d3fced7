// The background dialog: none, a colour or a picture for the window or for
// one tab, with a preview of the picture at its opacity over the page grey.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/dialogs/custom_colors.h"
#include "core/background.h"
#include "core/model.h"

namespace background {

inline constexpr bool BUILT = true;

inline constexpr UINT WM_APP_BG_PREVIEW = WM_APP + 41;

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
