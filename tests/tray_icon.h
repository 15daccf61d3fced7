// Whether the taskbar holds a window's tray icon, asked the only way Windows
// offers: changing the icon's tip works only for an icon the taskbar has.
#pragma once

#include <windows.h>

#include <shellapi.h>

namespace test {

inline bool tray_has_icon(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_TIP;
  wcscpy_s(data.szTip, L"Vorlapan");
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace test
