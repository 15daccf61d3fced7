#include "app/dialogs/choose_app.h"

#include "app/dialogs/unbuilt.h"

namespace apps {

std::optional<std::string> choose_app(HWND owner, const std::optional<std::string>&) {
  dialog::report_unbuilt(owner);
  return std::nullopt;
}

}  // namespace apps
