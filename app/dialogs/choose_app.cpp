#include "app/dialogs/choose_app.h"

#include <dwmapi.h>

#include <vector>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_ids.h"
#include "app/win/text.h"
#include "app/window/apps.h"
#include "core/apps.h"
#include "core/text.h"

namespace apps {
namespace {

struct AppDialogState {
  std::vector<AppEntry> entries;
  std::optional<std::string> current;
  std::optional<std::string> result;
};

bool cloaked(HWND window) {
  DWORD value = 0;
  return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &value, sizeof value)) &&
         value != 0;
}

BOOL CALLBACK enum_window_proc(HWND window, LPARAM lparam) {
  auto& found = *reinterpret_cast<std::vector<AppEntry>*>(lparam);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;
  if (cloaked(window)) return TRUE;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id == 0 || process_id == GetCurrentProcessId()) return TRUE;
  wchar_t title[256] = {};
  const int length = InternalGetWindowText(window, title, 256);
  const std::string text =
      win::to_utf8(std::wstring_view(title, static_cast<std::size_t>(std::max(0, length))));
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return TRUE;
  auto exe = exe_name_of_process(process_id);
  if (!exe) return TRUE;
  found.push_back(AppEntry{std::move(*exe), std::string(trimmed)});
  return TRUE;
}

HWND list_box(HWND dialog) { return GetDlgItem(dialog, IDC_APPS_LIST); }

void on_ok(HWND dialog, AppDialogState& state) {
  const LRESULT index = SendMessageW(list_box(dialog), LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= state.entries.size()) return;
  state.result = state.entries[static_cast<std::size_t>(index)].exe;
  dialog::end(dialog, true);
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = dialog::state_of<AppDialogState>(dialog, message, lparam);
  switch (message) {
    case WM_INITDIALOG: {
      if (!state) return TRUE;
      const HWND list = list_box(dialog);
      for (const AppEntry& entry : state->entries) {
        const std::wstring line = win::to_utf16(line_text(entry));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      SendMessageW(list, LB_SETCURSEL, initial_line(state->entries, state->current), 0);
      dialog::focus(dialog, IDC_APPS_LIST);
      return FALSE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      if (LOWORD(wparam) == IDOK ||
          (LOWORD(wparam) == IDC_APPS_LIST && HIWORD(wparam) == LBN_DBLCLK)) {
        on_ok(dialog, *state);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        dialog::end(dialog, false);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> choose_app(HWND owner, const std::optional<std::string>& current) {
  std::vector<AppEntry> windows;
  EnumWindows(enum_window_proc, reinterpret_cast<LPARAM>(&windows));
  AppDialogState state{list_entries(windows, current), current, std::nullopt};
  const INT_PTR ended = dialog::run_modal(owner, IDD_APPS, dlg_proc, state);
  if (ended != IDOK) return std::nullopt;
  return std::move(state.result);
}

}  // namespace apps
