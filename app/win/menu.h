// A pop-up menu owned by one scope, destroyed with its submenus; and the
// menus the thread has on the screen.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace win {

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// A pop-up menu window of the calling thread that is visible, and the menu
// it shows.
struct ShownMenu {
  HWND window = nullptr;
  HMENU menu = nullptr;
};
std::vector<ShownMenu> shown_menus();

}  // namespace win
