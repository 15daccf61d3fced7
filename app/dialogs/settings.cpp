#include "app/dialogs/settings.h"

#include "app/dialogs/unbuilt.h"

namespace settings {

SettingsOutcome open(HWND owner, model::Config, std::size_t) {
  dialog::report_unbuilt(owner);
  return Cancelled{};
}

}  // namespace settings
