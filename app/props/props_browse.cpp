// The buttons beside the target and work-folder fields: files and folders
// picked in the system's dialogs, a picked shortcut read into the fields,
// and a URL tile's page asked for its title and icon.
#include <windows.h>

#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

#include "app/dialogs/dialog.h"
#include "app/props/props_ids.h"
#include "app/props/props_state.h"
#include "app/win/util.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/edit_names.h"
#include "core/props_rules.h"
#include "core/text.h"
#include "core/web_url.h"

namespace props {
namespace {

using model::ItemKind;

// The literal's own NUL ends the list.
constexpr wchar_t ALL_FILES_FILTER[] = L"すべてのファイル\0*.*\0";
// Windows paths can reach about 32767 units plus the NUL, so a path longer than MAX_PATH still
// fits.
constexpr std::size_t FILE_BUFFER_UNITS = 32768;

// The target text and the kind are written first, because the preview request at the end reads
// both back from the controls. A path whose kind has no place in the list leaves the selected kind
// as it is. For example, a picked folder arrives here with is_folder true, so its kind is not
// judged by the name alone.
void put_target(HWND dialog, PropsState& state, const std::string& path, bool is_folder) {
  dialog::set_text(dialog, IDC_TARGET, path);
  if (const auto index = kind_index(edit::kind_from_path(path, is_folder)))
    dialog::select(dialog, IDC_KIND, *index);
  update_rows(dialog, state);
  request_preview_icon(dialog, state);
}

}  // namespace

// A cancel and a failed dialog look the same to the caller: both give nullopt.
std::optional<std::string> open_file(HWND owner, std::wstring_view filter) {
  // The copy keeps the NULs inside the filter and adds one at its end, which a string_view does
  // not promise.
  const std::wstring pairs(filter);
  std::vector<wchar_t> file(FILE_BUFFER_UNITS, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = pairs.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // OFN_NODEREFERENCELINKS makes the dialog return the .lnk itself. Without it browse_target would
  // get the file the shortcut points to and never start shortcut_thread.
  ofn.Flags = OFN_NODEREFERENCELINKS | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  // The view is built from the pointer, so it ends at the first NUL and the unused rest of the
  // buffer is left out.
  return win::to_utf8(std::wstring_view(file.data()));
}

// The calling thread must have COM initialised; otherwise CoCreateInstance fails and the result is
// nullopt, as for a cancel.
std::optional<std::string> pick_folder(HWND owner) {
  win::ComPtr<IFileOpenDialog> picker;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(picker.GetAddressOf()))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  // The picker's default options are read first and kept, with FOS_PICKFOLDERS added to them.
  if (FAILED(picker->GetOptions(&options)) || FAILED(picker->SetOptions(options | FOS_PICKFOLDERS)))
    return std::nullopt;
  (void)picker->SetTitle(L"フォルダの選択");
  // Show also returns a failure code when the user cancels, so a cancel leaves here.
  if (FAILED(picker->Show(owner))) return std::nullopt;
  win::ComPtr<IShellItem> chosen;
  if (FAILED(picker->GetResult(chosen.GetAddressOf()))) return std::nullopt;
  PWSTR path = nullptr;
  // Some shell items have no file system path; for these the call fails and nothing is picked.
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::string result = win::to_utf8(std::wstring_view(path));
  // The string from GetDisplayName belongs to the caller. It is freed only after the UTF-8 copy
  // has been made.
  CoTaskMemFree(path);
  return result;
}

// Only a tile whose kind may change and now stands at folder gets the folder picker. Every other
// tile gets the file dialog.
void browse_target(HWND dialog, PropsState& state) {
  if (!is_fixed_kind(state.item.kind) &&
      effective_kind(dialog, state) == ItemKind::folder) {
    if (const auto folder = pick_folder(dialog)) put_target(dialog, state, *folder, true);
    return;
  }
  // std::size counts the literal's last NUL too. A view made from the bare pointer would stop
  // after the display text and lose the pattern.
  const auto file = open_file(dialog, std::wstring_view(ALL_FILES_FILTER, std::size(ALL_FILES_FILTER)));
  if (!file) return;
  if (edit::is_lnk_path(*file)) {
    // Raised before the worker starts, so that the answer for a shortcut picked earlier no longer
    // matches. The fields stay as they are until on_item_resolved fills them.
    ++state.resolve_gen;
    util::start_detached(shortcut_thread, *file, state.files_folder, state.link,
                         state.resolve_gen);
    return;
  }
  // The picked file exists: no probe.
  put_target(dialog, state, *file, false);
}

void browse_dir(HWND dialog) {
  if (const auto folder = pick_folder(dialog)) dialog::set_text(dialog, IDC_DIR, *folder);
}

void on_item_resolved(HWND dialog, PropsState& state, LPARAM lparam) {
  const auto answer = util::take_boxed<ItemResolved>(WM_APP_PROPS_ITEM_RESOLVED, lparam);
  if (!answer) return;
  // Noted before the generation is compared: a dropped answer may also have brought an icon file,
  // which must be deleted at the dialog's end.
  note_made_icon(state, *answer);
  if (answer->generation != state.resolve_gen) return;
  const model::Item& tile = answer->item;
  const std::string_view typed = text::trim(dialog::get_text(dialog, IDC_NAME));
  const bool replace_name = typed.empty() || typed == state.last_auto_name;
  dialog::set_text(dialog, IDC_TARGET, tile.target);
  if (const auto index = kind_index(tile.kind)) dialog::select(dialog, IDC_KIND, *index);
  // A target that is still the .lnk is a shortcut that could not be read.
  if (!edit::is_lnk_path(tile.target)) {
    dialog::set_text(dialog, IDC_PARAMS, tile.params);
    dialog::set_text(dialog, IDC_DIR, tile.dir);
    // The enum's value serves as the list index, so the entries of IDC_SHOW must stand in the
    // order of the enum.
    dialog::select(dialog, IDC_SHOW, static_cast<std::size_t>(tile.show));
    dialog::set_text(dialog, IDC_TIP, tile.tip);
    // A shortcut that brings no icon leaves the icon chosen before in place.
    if (tile.icon) {
      // Stored directly and not through set_icon, which would request a preview before the rows
      // are updated; the one request at the end covers all the changes.
      state.icon = tile.icon;
      dialog::set_text(dialog, IDC_ICON_LABEL, icon_label(state.icon));
    }
  }
  if (replace_name) {
    state.last_auto_name = tile.name;
    put_name(dialog, tile.name);
  }
  update_rows(dialog, state);
  request_preview_icon(dialog, state);
}

void fetch_page_info(HWND dialog, PropsState& state) {
  // The button is greyed meanwhile, but a click can still be posted.
  if (state.fetching) return;
  // The trimmed text goes to the worker as typed; normalize_url only decides whether it is
  // accepted. on_page_info later compares this same text with the field.
  const std::string url(text::trim(dialog::get_text(dialog, IDC_TARGET)));
  if (!web::normalize_url(url)) {
    util::message_box(dialog, "http:// か https:// の URL を入力してください", MB_ICONWARNING);
    return;
  }
  ++state.page_gen;
  // The fetching flag is set only once the worker runs. If it were set after a failed start, no
  // answer would ever come to clear it.
  if (!util::start_detached(page_info_thread, url, state.files_folder, state.link,
                            state.page_gen))
    return;
  state.fetching = true;
  update_rows(dialog, state);
}

void on_page_info(HWND dialog, PropsState& state, LPARAM lparam) {
  const auto answer = util::take_boxed<PageInfoAnswer>(WM_APP_PROPS_PAGE_INFO, lparam);
  if (!answer) return;
  note_made_icon(state, *answer);
  if (answer->generation != state.page_gen) return;
  // Cleared before the checks below, so that the button comes back even when the answer no longer
  // fits the fields.
  state.fetching = false;
  update_rows(dialog, state);
  // The user changed the kind or the address meanwhile.
  if (is_fixed_kind(state.item.kind) || effective_kind(dialog, state) != ItemKind::url ||
      text::trim(dialog::get_text(dialog, IDC_TARGET)) != answer->url)
    return;
  // With neither title nor icon, one message is enough; the return keeps the page_loaded message
  // below from following it.
  if (!answer->title && !answer->icon_file) {
    util::message_box(dialog, "ページの情報を取得できませんでした", MB_ICONWARNING);
    return;
  }
  if (answer->title) {
    // With no automatic name on record, the title is not taken for one later and counts like a
    // name the user typed.
    state.last_auto_name.clear();
    put_name(dialog, edit::limit_name_lines(*answer->title));
  }
  if (answer->icon_file) set_icon(dialog, state, model::IconRef{*answer->icon_file, 0});
  if (!answer->page_loaded)
    util::message_box(dialog, "ページを読み込めませんでした。URL を確かめてください。",
                      MB_ICONWARNING);
}

}  // namespace props
