/*
 * Shows a folder's pictures as thumbnails in a modal dialog and returns the path of the chosen
 * one. The dialog thread owns the state and the list view, while detached threads list the folder,
 * decode thumbnails and delete files, then answer with boxed messages that the dialog procedure
 * unpacks. The listing is posted before the thumbnail workers start, so a thumbnail finds its item
 * already there. Thumbnails and deletions name their picture by path, because item indices shift
 * when a picture goes. A shared stop flag ends the thumbnail workers early once the dialog closes.
 */
#include "app/dialogs/picturepick.h"

#include <commctrl.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_ids.h"
#include "app/render/icons.h"
#include "app/render/pictures.h"
#include "app/win/util.h"
#include "app/win/dib.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/backup.h"
#include "core/picturepick.h"

namespace picturepick {
namespace {

namespace fs = std::filesystem;

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Lives on the stack of open() for the modal run. The thread functions take what they need by
// value, and only the stop flag is shared with them.
struct PicturePickState {
  fs::path folder;
  std::vector<std::string> in_use;
  std::uint32_t side = 96;
  POINT cursor{};
  std::vector<std::string> paths;  // item i shows paths[i]
  std::optional<std::string> result;
  // Shared ownership, so that a worker still decoding after open() has returned can go on reading
  // the flag.
  StopFlag stop = std::make_shared<std::atomic<bool>>(false);
};

struct PicturesListed {
  std::vector<std::string> paths;
};
// One finished thumbnail. It carries the path and not an index, since a deletion may move the
// items while the picture is being decoded.
struct PictureThumb {
  std::string path;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct PictureDeleted {
  std::string path;
  bool success = false;
};

// What the thumbnail workers share: the listing, read only, and the next
// index, each taken by exactly one worker.
struct ThumbnailJob {
  std::vector<fs::path> paths;
  std::atomic<std::size_t> next{0};
  StopFlag stop;
  HWND dialog = nullptr;
  std::uint32_t side = 96;
  model::Color backdrop = 0xFFFFFF;
};

constexpr int WORKERS = 3;

// The base is 96 pixels at 96 dpi, so the side follows the dpi: at 144 dpi it is (96 * 144 + 32) /
// 96 = 144. When the dpi cannot be read, the side stays 96.
std::uint32_t thumbnail_side() {
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (FAILED(GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) return 96;
  return (96 * dpi_x + 32) / 96;
}

// Takes indices off the shared counter until the listing is used up, the stop flag is set or a
// post fails. Thumbnails therefore arrive in no fixed order.
void thumbnail_thread(std::shared_ptr<ThumbnailJob> job) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (;;) {
    // Checked once per picture, so a stop takes effect only after the decode in hand.
    if (job->stop->load()) return;
    const std::size_t i = job->next.fetch_add(1);
    // The counter runs past the end, once for each worker: with 10 paths, three workers draw 10,
    // 11 and 12 and finish.
    if (i >= job->paths.size()) return;
    const auto image = icons::decode_image_file(job->paths[i], job->side);
    // A picture that does not decode is passed over; its item stays in the list without an image
    // and can still be chosen.
    if (!image) continue;
    // The size sent is the full square, not the decoded size, to match the image list, which
    // init_dialog creates with the same side.
    PictureThumb thumb{win::to_utf8(job->paths[i].wstring()),
                       make_thumbnail(image->pixels, image->width, image->height, job->side,
                                      job->backdrop),
                       job->side, job->side};
    if (!util::post_boxed(job->dialog, WM_APP_THUMBNAIL, std::move(thumb))) return;
  }
}

void list_thread(fs::path folder, HWND dialog, StopFlag stop, std::uint32_t side,
                 model::Color backdrop) {
  // Runs before the listing, so that whatever it puts into the folder is listed too.
  pictures::install_builtins(folder);
  auto job = std::make_shared<ThumbnailJob>();
  job->paths = pictures::list(folder);
  job->stop = std::move(stop);
  job->dialog = dialog;
  job->side = side;
  job->backdrop = backdrop;
  PicturesListed listed;
  // The same conversion as in thumbnail_thread, because index_of matches a thumbnail to its item
  // by equal strings.
  for (const fs::path& path : job->paths) listed.paths.push_back(win::to_utf8(path.wstring()));
  // Has to come before the workers start: a thumbnail handled ahead of the listing would find no
  // path in the state and be dropped.
  if (!util::post_boxed(dialog, WM_APP_PICTURES_LISTED, std::move(listed))) return;
  for (int i = 0; i < WORKERS; ++i) util::start_detached(thumbnail_thread, job);
}

void delete_thread(std::string path, HWND dialog) {
  // Kept in a variable first, since the next line moves the path away.
  const bool success = pictures::delete_to_recycle_bin(fs::path(win::to_utf16(path)));
  util::post_boxed(dialog, WM_APP_PICTURE_DELETED, PictureDeleted{std::move(path), success});
}

HWND list_view(HWND dialog) { return GetDlgItem(dialog, IDC_PICTURES_LIST); }

struct Selected {
  std::size_t index;
  std::string path;
};
// The item index doubles as the index into state.paths. Anything outside that range counts as no
// selection, such as an empty list before the listing has come.
std::optional<Selected> selected_index(HWND dialog, const PicturePickState& state) {
  const auto index = static_cast<int>(
      SendMessageW(list_view(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (index < 0 || static_cast<std::size_t>(index) >= state.paths.size()) return std::nullopt;
  return Selected{static_cast<std::size_t>(index), state.paths[static_cast<std::size_t>(index)]};
}

void select_item(HWND dialog, std::size_t index) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list_view(dialog), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list_view(dialog), LVM_ENSUREVISIBLE, index, FALSE);
}

// An exact comparison; none means that the picture is not, or no longer, in the list.
std::optional<std::size_t> index_of(const PicturePickState& state, std::string_view path) {
  const auto found = std::find(state.paths.begin(), state.paths.end(), path);
  if (found == state.paths.end()) return std::nullopt;
  return static_cast<std::size_t>(found - state.paths.begin());
}

void on_ok(HWND dialog, PicturePickState& state) {
  const auto selected = selected_index(dialog, state);
  // With nothing selected the dialog stays open; a double-click comes through here as well.
  if (!selected) return;
  state.result = selected->path;
  dialog::end(dialog, true);
}

// Refuses built-in pictures and those in use, asks, then leaves the work to delete_thread. The
// item stays in the list until on_deleted hears of success.
void on_delete(HWND dialog, const PicturePickState& state) {
  const auto selected = selected_index(dialog, state);
  if (!selected) return;
  if (pictures::builtin_by_name(selected->path)) {
    util::message_box(dialog, "この画像は最初から用意された画像なので、削除できません。",
                      MB_ICONINFORMATION);
    return;
  }
  if (backup::any_path_matches(selected->path, state.in_use)) {
    util::message_box(dialog, "この画像は背景に使っているので、削除できません。",
                      MB_ICONINFORMATION);
    return;
  }
  const std::string question =
      "「" + std::string(item_text(selected->path)) + "」をごみ箱へ移しますか?";
  // "No" is the default button, so a stray Enter deletes nothing.
  if (util::message_box(dialog, question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // Off until on_deleted turns it on again, which keeps it to one deletion at a time.
  dialog::enable(dialog, IDC_PICTURES_DELETE, false);
  if (!util::start_detached(delete_thread, selected->path, dialog)) {
    // Without a thread no answer will come, so the button has to be turned on here.
    dialog::enable(dialog, IDC_PICTURES_DELETE, true);
    util::message_box(dialog, "削除できませんでした。", MB_ICONWARNING);
  }
}

void init_dialog(HWND dialog, PicturePickState& state) {
  util::center_window_on_point(dialog, state.cursor.x, state.cursor.y);
  const HWND list = list_view(dialog);
  const auto side = static_cast<int>(state.side);
  // Starts empty and grows as thumbnails arrive. An image's index follows the order of arrival,
  // not the order of the items.
  if (const HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR32, 16, 16))
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
  // Counted from one icon to the next, the icon included: a side of 96 gives 108, a gap of 12
  // pixels.
  const int spacing = side + side / 8;
  SendMessageW(list, LVM_SETICONSPACING, 0, MAKELPARAM(spacing, spacing));
  // GetSysColor returns a COLORREF with red in the low byte; the swap brings it to the order of
  // model::Color.
  const model::Color backdrop = dialog::swap_rgb(GetSysColor(COLOR_WINDOW));
  util::start_detached(list_thread, state.folder, dialog, state.stop, state.side, backdrop);
  dialog::focus(dialog, IDC_PICTURES_LIST);
}

void on_listed(HWND dialog, PicturePickState& state, PicturesListed& listed) {
  const HWND list = list_view(dialog);
  // Drawn again after each insertion, a folder of 2,000 pictures took the
  // list half a minute under Wine, and the dialog took no input meanwhile;
  // drawn once when all are in, it takes a blink.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (std::size_t i = 0; i < listed.paths.size(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    // Without this the item would refer to image 0 and show whichever thumbnail happened to arrive
    // first.
    item.iImage = I_IMAGENONE;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Turning redrawing on again does not repaint what was changed meanwhile, so the list is
  // invalidated.
  InvalidateRect(list, nullptr, TRUE);
  // From here on item i and paths[i] belong together; on_deleted keeps them so by removing from
  // both.
  state.paths = std::move(listed.paths);
  if (!state.paths.empty()) select_item(dialog, 0);
}

void on_thumbnail(HWND dialog, const PicturePickState& state, const PictureThumb& thumb) {
  const auto index = index_of(state, thumb.path);
  // The picture may have been deleted while its thumbnail was being made.
  if (!index) return;
  const win::UniqueGdi<HBITMAP> bitmap = win::make_dib(thumb.pixels, thumb.width, thumb.height);
  if (!bitmap) return;
  const HWND list = list_view(dialog);
  const auto images =
      reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
  if (!images) return;
  // The image list copies the bitmap, so the handle may be freed at the end of this function.
  const int image = ImageList_Add(images, bitmap.get(), nullptr);
  if (image < 0) return;
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = static_cast<int>(*index);
  item.iImage = image;
  SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void on_deleted(HWND dialog, PicturePickState& state, const PictureDeleted& deleted) {
  // Before the success check, because either answer ends the running deletion.
  dialog::enable(dialog, IDC_PICTURES_DELETE, true);
  if (!deleted.success) {
    util::message_box(dialog, "削除できませんでした。", MB_ICONWARNING);
    return;
  }
  const auto index = index_of(state, deleted.path);
  if (!index) return;
  // Taken before the erase, so that selection_after_delete gets the old index along with the old
  // count. The deleted picture's image stays in the image list, where removing it would shift the
  // indices other items use.
  const std::size_t count = state.paths.size();
  state.paths.erase(state.paths.begin() + static_cast<std::ptrdiff_t>(*index));
  SendMessageW(list_view(dialog), LVM_DELETEITEM, *index, 0);
  if (const auto next = selection_after_delete(*index, count)) select_item(dialog, *next);
}

void on_info_tip(const PicturePickState& state, NMLVGETINFOTIPW& tip) {
  if (tip.iItem < 0 || static_cast<std::size_t>(tip.iItem) >= state.paths.size()) return;
  if (!tip.pszText || tip.cchTextMax <= 0) return;
  const std::wstring text =
      win::to_utf16(item_text(state.paths[static_cast<std::size_t>(tip.iItem)]));
  // One unit is kept for the terminator, which copy() does not write: a buffer of 5 takes at most
  // 4 units of text.
  const std::size_t units = std::min<std::size_t>(text.size(), tip.cchTextMax - 1);
  text.copy(tip.pszText, units);
  tip.pszText[units] = L'\0';
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages that arrive before WM_INITDIALOG, hence the checks in the cases below.
  auto* state = dialog::state_of<PicturePickState>(dialog, message, lparam);
  switch (message) {
    case WM_INITDIALOG:
      if (!state) return TRUE;
      init_dialog(dialog, *state);
      // FALSE, because init_dialog has set the focus; TRUE would let the dialog manager choose it.
      return FALSE;
    case WM_APP_PICTURES_LISTED:
      // The box is taken out of the message even without a state, so that its contents are freed.
      if (auto listed = util::take_boxed<PicturesListed>(message, lparam); listed && state)
        on_listed(dialog, *state, *listed);
      return TRUE;
    case WM_APP_THUMBNAIL:
      if (auto thumb = util::take_boxed<PictureThumb>(message, lparam); thumb && state)
        on_thumbnail(dialog, *state, *thumb);
      return TRUE;
    case WM_APP_PICTURE_DELETED:
      if (auto deleted = util::take_boxed<PictureDeleted>(message, lparam); deleted && state)
        on_deleted(dialog, *state, *deleted);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!state || !header || header->idFrom != IDC_PICTURES_LIST) return FALSE;
      if (header->code == LVN_GETINFOTIPW)
        on_info_tip(*state, *reinterpret_cast<NMLVGETINFOTIPW*>(lparam));
      else if (header->code == NM_DBLCLK)
        on_ok(dialog, *state);
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      switch (LOWORD(wparam)) {
        case IDOK:
          on_ok(dialog, *state);
          return TRUE;
        case IDCANCEL:
          dialog::end(dialog, false);
          return TRUE;
        case IDC_PICTURES_DELETE:
          on_delete(dialog, *state);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      if (state) state->stop->store(true);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> open(HWND owner, const fs::path& folder,
                                std::span<const std::string> in_use) {
  PicturePickState state;
  if (!GetCursorPos(&state.cursor)) state.cursor = POINT{0, 0};
  state.side = thumbnail_side();
  state.folder = folder;
  state.in_use.assign(in_use.begin(), in_use.end());
  const INT_PTR ended = dialog::run_modal(owner, IDD_PICTURES, dlg_proc, state);
  // Set once more for a run that ended without WM_DESTROY reaching the state, such as a dialog
  // that could not be created.
  state.stop->store(true);
  if (ended != IDOK) return std::nullopt;
  return std::move(state.result);
}

}  // namespace picturepick
