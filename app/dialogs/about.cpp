#include "app/dialogs/about.h"

#include "app/dialogs/unbuilt.h"

namespace about {

void open(HWND owner, std::string_view) { dialog::report_unbuilt(owner); }

}  // namespace about
