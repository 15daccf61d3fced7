/*
 * Shows a warning box over the owner and does nothing else.
 */
#include "app/dialogs/unbuilt.h"

#include "app/win/util.h"

namespace dialog {

void report_unbuilt(HWND owner) {
  util::message_box(owner, "この画面はまだ使えません。", MB_ICONWARNING);
}

}  // namespace dialog
