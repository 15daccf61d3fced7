#include "app/window/menu_probe.h"

#include "app/win/menu.h"
#include "app/win/text.h"

namespace menu {
namespace {

std::string item_flags(const MENUITEMINFOW& info) {
  std::string flags;
  if (info.fType & MFT_SEPARATOR) flags += 's';
  if (info.fState & MFS_GRAYED) flags += 'g';
  if (info.hSubMenu) flags += 'p';
  return flags.empty() ? "-" : flags;
}

void describe_item(std::string& out, HWND window, HMENU menu, int position) {
  wchar_t text[512] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
  info.dwTypeData = text;
  info.cch = 512;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return;
  RECT rect{};
  GetMenuItemRect(window, menu, static_cast<UINT>(position), &rect);
  out += std::to_string(info.wID) + "\t" + item_flags(info) + "\t" + std::to_string(rect.left) +
         " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
         std::to_string(rect.bottom) + "\t" + win::to_utf8(text) + "\n";
}

}  // namespace

UINT probe_message() {
  if (GetEnvironmentVariableW(PROBE_VARIABLE, nullptr, 0) == 0) return 0;
  return RegisterWindowMessageW(PROBE_MESSAGE);
}

std::string describe_open_menus() {
  std::string out;
  for (const auto& [window, menu] : win::shown_menus()) {
    out += "menu\n";
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) describe_item(out, window, menu, i);
  }
  return out;
}

void answer_probe(HWND from, HWND asker) {
  const std::string text = describe_open_menus();
  COPYDATASTRUCT data{};
  data.dwData = PROBE_ANSWER;
  data.cbData = static_cast<DWORD>(text.size());
  data.lpData = const_cast<char*>(text.data());
  SendMessageTimeoutW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                      reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, nullptr);
}

}  // namespace menu
