// The modal loops the window opens over itself (pop-up menus, message boxes
// and dialogs) as one table of calls, so that a test can answer them in the
// user's place, and do what the window's other messages do meanwhile. A
// dialog not built yet has no call here; its commands are shown greyed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/about.h"
#include "app/dialogs/background.h"
#include "app/dialogs/choose_app.h"
#include "app/dialogs/prompt.h"
#include "app/dialogs/settings.h"
#include "app/props/props.h"
#include "app/win/util.h"
#include "app/window/menu.h"

namespace window {

// The call when its dialog is built, else none.
template <bool Built, class Call>
std::function<Call> if_built(Call* call) {
  if constexpr (Built)
    return call;
  else
    return nullptr;
}

struct Modals {
  std::function<unsigned(HWND, int, int, std::span<const menu::MenuEntry>)> track_popup =
      menu::track_popup;
  std::function<int(HWND, std::string_view, UINT)> message_box = util::message_box;
  std::function<props::PropsResult(HWND, const model::Item&, const props::PropsContext&)> props =
      if_built<props::BUILT>(&props::open);
  std::function<settings::SettingsOutcome(HWND, model::Config, std::size_t)> settings =
      if_built<settings::BUILT>(&settings::open);
  std::function<background::BackgroundChoice(HWND, const std::optional<model::Background>&, bool,
                                             const dialog::CustomColors&,
                                             const std::vector<std::string>&)>
      background = if_built<background::BUILT>(&background::open);
  std::function<std::optional<std::string>(HWND, const std::optional<std::string>&)> choose_app =
      if_built<apps::CHOOSE_APP_BUILT>(&apps::choose_app);
  std::function<void(HWND, std::string_view)> about = if_built<about::BUILT>(&about::open);
  std::function<std::optional<std::string>(HWND, std::string_view, std::string_view,
                                           std::string_view)>
      prompt = if_built<prompt::BUILT>(&prompt::ask);
};

}  // namespace window
