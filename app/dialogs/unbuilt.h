// What a dialog that is not built yet does when it is called anyway. Its
// menu commands are greyed while its BUILT switch is off, so this is never
// reached; should it be, the user is told instead of nothing happening.
#pragma once

#include <windows.h>

namespace dialog {

void report_unbuilt(HWND owner);

}  // namespace dialog
