// A hook that reads the launcher's open pop-up menu from inside its process:
// menus cannot be read from another process under Wine. The tests install
// it on the thread of the menu window ("#32768") and send that window the
// registered message "VorlapanMenuProbe"; the hook then writes the menu's
// items to %TEMP%\vorlapan-menu-<process id>.txt, one line each: G or -
// (grey), S or - (opens a submenu), the item's rectangle on the screen
// (left top right bottom), a space and the text in UTF-8; an item that
// opens a submenu is followed by a tab and the text of the submenu's first
// item.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);
  return out;
}

std::string item_text(HMENU menu, int at) {
  wchar_t text[1024] = {};
  GetMenuStringW(menu, static_cast<UINT>(at), text, 1024, MF_BYPOSITION);
  return utf8(text);
}

void write_menu(HMENU menu) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path =
      std::wstring(folder) + L"vorlapan-menu-" + std::to_wstring(GetCurrentProcessId()) + L".part";
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[1024] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 1024;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    RECT rect{};
    if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &rect)) rect = RECT{};
    std::string line = utf8(text);
    if (info.hSubMenu) line += "\t" + item_text(info.hSubMenu, 0);
    std::fprintf(out, "%c%c%ld %ld %ld %ld %s\n", (info.fState & MFS_GRAYED) ? 'G' : '-',
                 info.hSubMenu ? 'S' : '-', rect.left, rect.top, rect.right, rect.bottom,
                 line.c_str());
  }
  std::fclose(out);
  // Whole or not at all for the reader.
  std::wstring done = path.substr(0, path.size() - 5) + L".txt";
  MoveFileExW(path.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK menu_probe_hook(int code, WPARAM wparam,
                                                                  LPARAM lparam) {
  static const UINT probe = RegisterWindowMessageW(L"VorlapanMenuProbe");
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent && sent->message == probe) {
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(sent->hwnd, MN_GETHMENU, 0, 0));
    if (menu) write_menu(menu);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
