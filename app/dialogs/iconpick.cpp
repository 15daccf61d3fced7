#include "app/dialogs/iconpick.h"

#include <commctrl.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <variant>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_link.h"
#include "app/dialogs/iconpick_ids.h"
#include "app/render/icons.h"
#include "app/win/dib.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/iconpick_list.h"

namespace iconpick {
namespace {

constexpr int WORKERS = 3;

// What the workers share: the jobs are read only, each taken by exactly one
// worker through the counter.
struct Work {
  std::vector<model::Item> jobs;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> cancel{false};
  std::uint32_t size = 32;
  dialog::SharedLink link;
};

struct PickerState {
  std::span<const IconSource> candidates;
  std::shared_ptr<Work> work;
  POINT cursor{};
  std::vector<IconGroup> groups;
  std::optional<std::size_t> result;
  std::uint32_t size = 32;
};

PickerState* state_of(HWND dialog) {
  return reinterpret_cast<PickerState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

HWND list_of(HWND dialog) { return GetDlgItem(dialog, IDC_ICONPICK_LIST); }

void icon_thread(std::shared_ptr<Work> work) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  while (!work->cancel.load()) {
    const std::size_t i = work->next.fetch_add(1);
    if (i >= work->jobs.size()) return;
    std::optional<icons::Image> image = icons::item_icon(work->jobs[i], work->size);
    if (!image) continue;
    // A failed post means the dialog is gone.
    if (!work->link->post(WM_APP_PICK_ICON, PickedIcon{i, std::move(*image)})) return;
  }
}

std::uint32_t primary_dpi() {
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_x = 0, dpi_y = 0;
  if (FAILED(GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0)
    return 96;
  return dpi_x;
}

// -2: an entry without a picture.
int add_image(HWND list, const std::vector<std::uint8_t>& pixels, std::uint32_t size) {
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
  const win::UniqueGdi<HBITMAP> bitmap = win::make_dib(pixels, size, size);
  if (!bitmap) return -2;
  const int index = images ? ImageList_Add(images, bitmap.get(), nullptr) : -1;
  return index < 0 ? -2 : index;
}

void insert_item(HWND list, std::size_t at, int image) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = static_cast<int>(at);
  item.iImage = image;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void on_picked(HWND dialog, PickerState& state, LPARAM lparam) {
  const auto picked = util::take_boxed<PickedIcon>(WM_APP_PICK_ICON, lparam);
  if (!picked) return;
  const std::vector<std::uint8_t> pixels = normalize(picked->image, state.size);
  const GroupChange change =
      group_insert(state.groups, picked->index, icon_key(pixels, state.size));
  const HWND list = list_of(dialog);
  if (const auto* made = std::get_if<GroupNew>(&change)) {
    insert_item(list, made->at, add_image(list, pixels, state.size));
  } else if (const auto* moved = std::get_if<GroupMoved>(&change)) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(moved->from);
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SendMessageW(list, LVM_DELETEITEM, moved->from, 0);
    insert_item(list, moved->to, item.iImage);
  }
}

void init(HWND dialog, PickerState& state) {
  util::center_window_on_point(dialog, state.cursor.x, state.cursor.y);
  const HWND list = list_of(dialog);
  const int side = static_cast<int>(state.size);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL,
               reinterpret_cast<LPARAM>(ImageList_Create(side, side, ILC_COLOR32, 16, 16)));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
  const int spacing = side + side / 3;
  SendMessageW(list, LVM_SETICONSPACING, 0, MAKELPARAM(spacing, spacing));

  auto work = std::make_shared<Work>();
  work->jobs = make_jobs(state.candidates);
  work->size = state.size;
  work->link = std::make_shared<dialog::Link>(dialog);
  state.work = work;
  // Fewer workers only draw the icons more slowly; none leaves the list empty.
  for (int i = 0; i < WORKERS; ++i) util::start_detached(icon_thread, work);
  dialog::focus(dialog, IDC_ICONPICK_LIST);
}

void on_ok(HWND dialog, PickerState& state) {
  const int selected = static_cast<int>(
      SendMessageW(list_of(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (selected < 0) return;
  const auto members = group_members(state.groups, static_cast<std::size_t>(selected));
  if (members.empty()) return;
  state.result = static_cast<std::size_t>(members.front());
  EndDialog(dialog, IDOK);
}

bool on_notify(HWND dialog, PickerState& state, const NMHDR& header, LPARAM lparam) {
  if (header.idFrom != IDC_ICONPICK_LIST) return false;
  if (header.code == LVN_GETINFOTIPW) {
    auto& tip = *reinterpret_cast<NMLVGETINFOTIPW*>(lparam);
    if (tip.iItem < 0 || !tip.pszText || tip.cchTextMax < 1) return true;
    const std::wstring text =
        win::to_utf16(info_tip(state.groups, state.candidates, static_cast<std::size_t>(tip.iItem)));
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(tip.cchTextMax) - 1);
    std::copy_n(text.begin(), n, tip.pszText);
    tip.pszText[n] = L'\0';
    return true;
  }
  if (header.code == NM_DBLCLK) {
    on_ok(dialog, state);
    return true;
  }
  return false;
}

void on_destroy(HWND dialog, PickerState& state) {
  if (!state.work) return;
  state.work->cancel = true;
  state.work->link->close();
  dialog::drop_pending<PickedIcon>(dialog, WM_APP_PICK_ICON);
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<PickerState*>(lparam);
    if (!state) return TRUE;
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
    init(dialog, *state);
    return FALSE;  // the focus is set
  }
  PickerState* state = state_of(dialog);
  switch (message) {
    case WM_COMMAND:
      if (!state) return FALSE;
      if (LOWORD(wparam) == IDOK) {
        on_ok(dialog, *state);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      return state && lparam &&
             on_notify(dialog, *state, *reinterpret_cast<const NMHDR*>(lparam), lparam);
    case WM_APP_PICK_ICON:
      if (state)
        on_picked(dialog, *state, lparam);
      else
        (void)util::take_boxed<PickedIcon>(message, lparam);
      return TRUE;
    case WM_DESTROY:
      if (state) on_destroy(dialog, *state);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::vector<model::Item> make_jobs(std::span<const IconSource> candidates) {
  std::vector<model::Item> jobs;
  jobs.reserve(candidates.size());
  for (const IconSource& source : candidates) jobs.push_back(model::clone_item(source.tile));
  return jobs;
}

std::uint32_t icon_size_for_dpi(std::uint32_t dpi) { return (dpi * 32 + 32) / 96; }

std::optional<std::size_t> open(HWND owner, std::span<const IconSource> candidates) {
  PickerState state;
  state.candidates = candidates;
  if (!GetCursorPos(&state.cursor)) state.cursor = POINT{0, 0};
  state.size = icon_size_for_dpi(primary_dpi());
  const INT_PTR ended =
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ICONPICK), owner, dlg_proc,
                      reinterpret_cast<LPARAM>(&state));
  if (state.work) state.work->cancel = true;
  if (ended != IDOK || !state.result || *state.result >= candidates.size()) return std::nullopt;
  return state.result;
}

}  // namespace iconpick
