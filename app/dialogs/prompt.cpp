#include "app/dialogs/prompt.h"

#include "app/dialogs/unbuilt.h"

namespace prompt {

std::optional<std::string> ask(HWND owner, std::string_view, std::string_view, std::string_view) {
  dialog::report_unbuilt(owner);
  return std::nullopt;
}

}  // namespace prompt
