// How the end-to-end tests read the pop-up menus the program has open. Wine
// gives no other process the items of a menu, so a test asks the program,
// which reads its own open menus and sends them back as WM_COPYDATA. Only a
// program started with PROBE_VARIABLE set answers.
#pragma once

#include <windows.h>

#include <string>

namespace menu {

inline constexpr wchar_t PROBE_VARIABLE[] = L"VORLAPAN_TEST_MENU_PROBE";
// Registered; wParam is the window that takes the answer.
inline constexpr wchar_t PROBE_MESSAGE[] = L"Vorlapan_TestMenuProbe";
// The answer's dwData.
inline constexpr ULONG_PTR PROBE_ANSWER = 0x554E454D;

// The probe's message number when the program was started for the tests,
// else 0.
UINT probe_message();
// Every visible pop-up menu window of the calling thread, as UTF-8 lines:
// "menu" before each menu, then one line per item, "id<TAB>flags<TAB>left
// top right bottom<TAB>text", flags being "g" greyed, "s" separator, "p"
// submenu or "-"; the rectangle in screen coordinates.
std::string describe_open_menus();
void answer_probe(HWND from, HWND asker);

}  // namespace menu
