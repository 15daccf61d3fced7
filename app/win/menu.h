// A pop-up menu owned by one scope, destroyed with its submenus.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace win {

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

}  // namespace win
