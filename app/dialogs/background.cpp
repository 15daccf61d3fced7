#include "app/dialogs/background.h"

#include "app/dialogs/unbuilt.h"

namespace background {

BackgroundChoice open(HWND owner, const std::optional<model::Background>&, bool,
                      const dialog::CustomColors&, const std::vector<std::string>&) {
  dialog::report_unbuilt(owner);
  return Cancelled{};
}

}  // namespace background
