#include "app/win/menu.h"

#include <string_view>

namespace win {

std::vector<ShownMenu> shown_menus() {
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) == L"#32768" && IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  std::vector<ShownMenu> shown;
  for (HWND window : windows)
    if (const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)))
      shown.push_back(ShownMenu{window, menu});
  return shown;
}

}  // namespace win
