// The pop-up menus the program has open, as a user sees them: their items
// with text, id, greyed state and place on the screen. Wine gives no other
// process the items of a menu, so the program (started with the probe's
// variable set) is asked for them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

struct MenuItem {
  unsigned id = 0;
  bool greyed = false;
  bool separator = false;
  bool submenu = false;
  RECT rect{};
  std::string text;
};
using OpenMenu = std::vector<MenuItem>;

// Sets the variable that makes programs started afterwards answer.
void enable_menu_probe();
// The open menus of the window's thread; empty when none is open.
std::vector<OpenMenu> open_menus(HWND main_window);
// Waits for exactly one open menu whose items all have a text or are
// separators (a menu still being built has none).
std::optional<OpenMenu> wait_menu(HWND main_window, Millis timeout = PATIENCE);
bool wait_no_menu(HWND main_window, Millis timeout = PATIENCE);
// The item with that text, or none.
const MenuItem* find_item(const OpenMenu& menu, std::string_view text);
// The rectangles of the menu windows on the screen, as the desktop has
// them: what is shown, whatever the menus hold.
std::vector<RECT> menu_windows();
// Clicks the item through the X server.
bool choose(const MenuItem& item);
// "text|id|greyed" lines of the non-separator items, for failure messages
// and whole-menu comparisons; separators are "-".
std::string describe(const OpenMenu& menu);

}  // namespace e2e
