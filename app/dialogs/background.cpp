/*
 * Lets the user pick no background, a colour, a picture or the global setting, and turns that into
 * a BackgroundChoice. The modal dialog works on a BackgroundState on the stack of open, and the
 * caller gets a choice only after OK has stored a result. Previews are decoded on detached threads
 * that get the path and a generation number and never touch the state. Their answers return as
 * boxed messages to the dialog's thread, which drops those whose generation is no longer current.
 */
#include "app/dialogs/background.h"

#include <commdlg.h>

#include <cstdint>
#include <vector>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_ids.h"
#include "app/dialogs/picturepick.h"
#include "app/render/icons.h"
#include "app/render/pictures.h"
#include "app/store.h"
#include "app/win/util.h"
#include "app/win/dib.h"
#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/palette.h"
#include "core/text.h"
#include "core/tint.h"

namespace background {
namespace {

// The value none means there is no path to show; loading lasts until the answer of the current
// generation arrives; ready goes together with filled preview pixels.
enum class PreviewStatus : std::uint8_t { none, loading, unreadable, ready };

struct Pixels {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Belongs to the dialog's thread. The preview, its path, its status and the generation change
// together: refresh_preview starts a new round and on_preview completes it.
struct BackgroundState {
  std::vector<std::string> in_use;
  std::optional<model::Background> current;
  dialog::CustomColors custom_colors{};  // COLORREF form while open
  // Filled by on_ok only, so it stays empty when the dialog is cancelled.
  std::optional<std::variant<FollowGlobal, model::Background>> result;
  std::optional<Pixels> preview;
  std::string preview_path;
  // Also the swatch's colour when the dialog opens on something other than a colour.
  model::Color color = render::EMPTY_PAGE;
  std::uint32_t generation = 0;
  bool allow_follow = false;
  PreviewStatus preview_status = PreviewStatus::none;
  std::uint8_t opacity = 100;
};

struct BgPreview {
  std::uint32_t generation = 0;
  std::optional<std::vector<std::uint8_t>> pixels;  // none: cannot be read
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The picture's own premultiplied pixels: the dialog puts them over the page
// grey once, at the chosen opacity, as the window does.
void preview_thread(std::string path, std::uint32_t generation, HWND dialog) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Starts out as unreadable, so a picture that fails to decode still gets an answer and ends the
  // loading state.
  BgPreview answer{generation, std::nullopt, 0, 0};
  if (auto image = icons::decode_image_file(std::filesystem::path(win::to_utf16(path)), 512)) {
    answer.pixels = std::move(image->pixels);
    answer.width = image->width;
    answer.height = image->height;
  }
  util::post_boxed(dialog, WM_APP_BG_PREVIEW, std::move(answer));
}

std::string path_text(HWND dialog) {
  return std::string(text::trim(dialog::get_text(dialog, IDC_BACK_PATH)));
}

// Enables only the controls of the checked kind; with no background or the global setting checked,
// both groups are off.
void update_enabled(HWND dialog) {
  dialog::enable(dialog, IDC_BACK_CHOOSE, dialog::checked(dialog, IDC_BACK_COLOR));
  const bool picture = dialog::checked(dialog, IDC_BACK_PICTURE);
  for (const int id : {IDC_BACK_PATH, IDC_BACK_BROWSE, IDC_BACK_LIST, IDC_BACK_FIT, IDC_BACK_OPACITY})
    dialog::enable(dialog, id, picture);
}

void refresh_preview(HWND dialog, BackgroundState& state) {
  const std::string path = path_text(dialog);
  // The same picture is not read twice.
  if (path == state.preview_path && state.preview_status != PreviewStatus::none) return;
  state.preview_path = path;
  // Raised before the new thread starts, so that answers still on their way become stale. This
  // holds for an empty path too; otherwise a late answer would bring back a picture whose path has
  // been cleared.
  ++state.generation;
  state.preview.reset();
  if (path.empty()) {
    state.preview_status = PreviewStatus::none;
    dialog::invalidate(dialog, IDC_BACK_PREVIEW);
    return;
  }
  state.preview_status = PreviewStatus::loading;
  dialog::invalidate(dialog, IDC_BACK_PREVIEW);
  // Without its thread the preview stays at 読み込み中… until the path
  // changes, as when its answer is lost.
  util::start_detached(preview_thread, path, state.generation, dialog);
}

void browse_picture(HWND dialog) {
  // Large enough for the longest path Windows accepts. The zeros matter: a null first character
  // tells the file dialog that no name is preset.
  std::vector<wchar_t> buffer(32768, L'\0');
  // Labels and patterns alternate, each ended by a null. The literal's own terminator adds the
  // second null that closes the list.
  static constexpr wchar_t FILTER[] =
      L"画像 (*.png;*.jpg;*.jpeg;*.bmp;*.gif)\0*.png;*.jpg;*.jpeg;*.bmp;*.gif\0"
      L"すべてのファイル\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = FILTER;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  // Cancelling and failing both leave the path field as it was.
  if (!GetOpenFileNameW(&ofn)) return;
  dialog::set_text(dialog, IDC_BACK_PATH, win::to_utf8(std::wstring_view(buffer.data())));
}

void pick_imported_picture(HWND dialog, const BackgroundState& state) {
  // A copy, so that the typed path counts as in use for this one call without entering the state's
  // list.
  std::vector<std::string> in_use = state.in_use;
  if (std::string typed = path_text(dialog); !typed.empty()) in_use.push_back(std::move(typed));
  const auto chosen = picturepick::open(dialog, store::config_dir() / L"pictures", in_use);
  if (!chosen) return;
  dialog::set_text(dialog, IDC_BACK_PATH, *chosen);
  // A built-in picture brings the fit it is meant for, which is preselected and can still be
  // changed before OK. For other pictures the fit stays as it is.
  if (const auto builtin = pictures::builtin_by_name(*chosen))
    dialog::select(dialog, IDC_BACK_FIT, static_cast<std::size_t>(builtin->fit));
}

// False when the dialog stays open.
bool on_ok(HWND dialog, BackgroundState& state) {
  if (dialog::checked(dialog, IDC_BACK_FOLLOW)) {
    state.result = FollowGlobal{};
  } else if (dialog::checked(dialog, IDC_BACK_COLOR)) {
    state.result = model::Background{model::BackgroundColor{state.color}};
  } else if (dialog::checked(dialog, IDC_BACK_PICTURE)) {
    std::string path = path_text(dialog);
    // Only an empty path holds the dialog open. Whether the picture can be decoded is not asked
    // here, so OK need not wait for the preview.
    if (path.empty()) {
      util::message_box(dialog, "画像ファイルを選択してください", MB_ICONWARNING);
      dialog::focus(dialog, IDC_BACK_PATH);
      return false;
    }
    // The opacity comes from the state, which follows each change of selection for the preview's
    // sake. The fit has no part in the preview and is read from its list only now.
    state.result = model::Background{model::BackgroundImage{
        std::move(path), fit_of_entry(dialog::selection(dialog, IDC_BACK_FIT)), state.opacity}};
  } else {
    state.result = model::Background{model::BackgroundNone{}};
  }
  return true;
}

void init_dialog(HWND dialog, BackgroundState& state) {
  dialog::show(dialog, IDC_BACK_FOLLOW, state.allow_follow);
  int checked = IDC_BACK_NONE;
  // Without a current background the global setting is checked where it is allowed, and no
  // background otherwise. A current BackgroundNone also keeps the default set above.
  if (!state.current) {
    if (state.allow_follow) checked = IDC_BACK_FOLLOW;
  } else if (std::holds_alternative<model::BackgroundColor>(*state.current)) {
    checked = IDC_BACK_COLOR;
  } else if (std::holds_alternative<model::BackgroundImage>(*state.current)) {
    checked = IDC_BACK_PICTURE;
  }
  // Clears every button whose id lies between the first two and checks one, so the ids of the four
  // buttons must lie in that range.
  CheckRadioButton(dialog, IDC_BACK_FOLLOW, IDC_BACK_PICTURE, checked);
  // Stands for the picture settings when the current background is not a picture, so that
  // switching to a picture starts with an empty path, fill and an opacity of 100.
  model::BackgroundImage picture{"", model::Fit::fill, 100};
  if (state.current) {
    if (const auto* image = std::get_if<model::BackgroundImage>(&*state.current)) picture = *image;
  }
  dialog::set_text(dialog, IDC_BACK_PATH, picture.path);
  dialog::fill_combo(dialog, IDC_BACK_FIT, FIT_LABELS,
                     std::min<std::size_t>(static_cast<std::size_t>(picture.fit), 2));
  // The state takes the value of the selected entry and not the stored opacity, so the list, the
  // preview and the result agree from the start.
  const std::size_t step = opacity_index(picture.opacity);
  dialog::fill_combo(dialog, IDC_BACK_OPACITY, OPACITY_LABELS, step);
  state.opacity = OPACITY_VALUES[step];
  // These two read the radio buttons and the path back from the controls, so they must come after
  // both are set.
  update_enabled(dialog);
  refresh_preview(dialog, state);
}

void draw_centred(HDC dc, RECT& r, const wchar_t* text) {
  SetBkMode(dc, TRANSPARENT);
  // DT_VCENTER works only together with DT_SINGLELINE.
  DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void draw_unreadable(HWND control, HDC dc, RECT& r) {
  // Freed on return, by when the old font is back in the device context. If no bold font can be
  // made, the text is drawn with the font already selected.
  win::UniqueGdi<HFONT> bold;
  LOGFONTW logfont{};
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (font && GetObjectW(font, sizeof logfont, &logfont)) {
    logfont.lfWeight = FW_BOLD;
    bold.reset(CreateFontIndirectW(&logfont));
  }
  const HGDIOBJ old = bold ? SelectObject(dc, bold.get()) : nullptr;
  const COLORREF old_color = SetTextColor(dc, RGB(192, 0, 0));
  draw_centred(dc, r, L"画像を読み込めません");
  SetTextColor(dc, old_color);
  if (old) SelectObject(dc, old);
}

void draw_picture(HDC dc, const RECT& r, const BackgroundState& state) {
  // draw_preview calls this only when the preview is there.
  const Pixels& preview = *state.preview;
  // Transparent parts show the page grey, as in the window.
  const std::vector<std::uint8_t> pixels =
      pictures::blend_over_color(preview.bytes, state.opacity, render::EMPTY_PAGE);
  const auto at = preview_rect(r.right - r.left, r.bottom - r.top, preview.width, preview.height);
  // StretchDIBits reads four bytes for each pixel, so a shorter buffer must not reach it: 512 by
  // 256 pixels need 524288 bytes.
  if (!at || pixels.size() < static_cast<std::size_t>(preview.width) * preview.height * 4) return;
  const BITMAPINFO info = win::top_down_info(preview.width, preview.height);
  SetStretchBltMode(dc, HALFTONE);
  // Windows asks for the brush origin to be set again after HALFTONE is chosen, or brushes may
  // come out misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, r.left + at->left, r.top + at->top, at->width, at->height, 0, 0,
                static_cast<int>(preview.width), static_cast<int>(preview.height), pixels.data(),
                &info, DIB_RGB_COLORS, SRCCOPY);
}

void draw_preview(const DRAWITEMSTRUCT& item, const BackgroundState& state) {
  RECT r = item.rcItem;
  // Background and frame are painted for every status, so without a path an empty frame remains.
  // The texts and the picture go on top.
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (const win::UniqueGdi<HBRUSH> frame(CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0))); frame)
    FrameRect(item.hDC, &r, frame.get());
  switch (state.preview_status) {
    case PreviewStatus::none:
      return;
    case PreviewStatus::loading:
      return draw_centred(item.hDC, r, L"読み込み中…");
    case PreviewStatus::unreadable:
      return draw_unreadable(item.hwndItem, item.hDC, r);
    case PreviewStatus::ready:
      if (state.preview) draw_picture(item.hDC, r, state);
      return;
  }
}

void draw_swatch(const DRAWITEMSTRUCT& item, model::Color color) {
  RECT r = item.rcItem;
  // A COLORREF has red in its lowest byte, so the model's colour is converted first. A brush that
  // cannot be made only leaves its part of the swatch undrawn.
  if (const win::UniqueGdi<HBRUSH> brush(CreateSolidBrush(dialog::swap_rgb(color))); brush)
    FillRect(item.hDC, &r, brush.get());
  if (const win::UniqueGdi<HBRUSH> black(CreateSolidBrush(RGB(0, 0, 0))); black)
    FrameRect(item.hDC, &r, black.get());
}

void on_preview(HWND dialog, BackgroundState& state, BgPreview& answer) {
  // Say path A started generation 1 and path B generation 2: a slow answer for A still carries 1
  // and is dropped, where it would otherwise replace B's picture.
  if (answer.generation != state.generation) return;
  if (answer.pixels) {
    state.preview_status = PreviewStatus::ready;
    state.preview = Pixels{std::move(*answer.pixels), answer.width, answer.height};
  } else {
    // The path stays in preview_path, so leaving the field unchanged does not try the same
    // unreadable picture again.
    state.preview_status = PreviewStatus::unreadable;
    state.preview.reset();
  }
  dialog::invalidate(dialog, IDC_BACK_PREVIEW);
}

bool on_command(HWND dialog, BackgroundState& state, int id, int code) {
  switch (id) {
    case IDOK:
      // When on_ok refuses, the dialog stays open, but the command still counts as handled.
      if (on_ok(dialog, state)) dialog::end(dialog, true);
      return true;
    case IDCANCEL:
      dialog::end(dialog, false);
      return true;
    case IDC_BACK_FOLLOW:
    case IDC_BACK_NONE:
    case IDC_BACK_COLOR:
    case IDC_BACK_PICTURE:
      update_enabled(dialog);
      return true;
    case IDC_BACK_CHOOSE:
      if (const auto chosen = dialog::choose_color(dialog, state.custom_colors, state.color)) {
        state.color = *chosen;
        dialog::invalidate(dialog, IDC_BACK_SWATCH);
      }
      return true;
    case IDC_BACK_PATH:
      // The path is looked at when it is left, not while it is typed.
      if (code == EN_KILLFOCUS) refresh_preview(dialog, state);
      return true;
    case IDC_BACK_BROWSE:
      browse_picture(dialog);
      // Text set from code sends no EN_KILLFOCUS, so the preview is refreshed here. After a
      // cancelled file dialog the path is unchanged and a picture already shown is not read again.
      refresh_preview(dialog, state);
      return true;
    case IDC_BACK_OPACITY:
      if (code == CBN_SELCHANGE) {
        // The stored pixels do not depend on the opacity, which is blended in at each paint, so a
        // repaint is enough and nothing is decoded again.
        state.opacity = opacity_of_entry(dialog::selection(dialog, IDC_BACK_OPACITY));
        dialog::invalidate(dialog, IDC_BACK_PREVIEW);
      }
      return true;
    case IDC_BACK_LIST:
      pick_imported_picture(dialog, state);
      refresh_preview(dialog, state);
      return true;
    default:
      return false;
  }
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = dialog::state_of<BackgroundState>(dialog, message, lparam);
  switch (message) {
    case WM_INITDIALOG:
      if (!state) return TRUE;
      init_dialog(dialog, *state);
      return TRUE;
    case WM_APP_BG_PREVIEW:
      // Without a state the dialog is ending; the answer is freed all the same.
      if (auto answer = util::take_boxed<BgPreview>(message, lparam); answer && state)
        on_preview(dialog, *state, *answer);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!state || !item) return FALSE;
      // Both owner-drawn controls send this message to the dialog, and the control id tells them
      // apart.
      if (item->CtlID == IDC_BACK_SWATCH) {
        draw_swatch(*item, state->color);
        return TRUE;
      }
      if (item->CtlID == IDC_BACK_PREVIEW) {
        draw_preview(*item, *state);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      return on_command(dialog, *state, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BackgroundChoice open(HWND owner, const std::optional<model::Background>& current,
                      bool follow_global_allowed, const dialog::CustomColors& custom_colors,
                      const std::vector<std::string>& pictures_in_use) {
  BackgroundState state;
  state.in_use = pictures_in_use;
  state.current = current;
  if (current) {
    // Only a colour is taken over here; init_dialog reads the settings of a picture from the
    // current background.
    if (const auto* color = std::get_if<model::BackgroundColor>(&*current))
      state.color = color->color;
  }
  // The colour picker works with COLORREF values. The same swap turns them back after the dialog,
  // since doing it twice restores the original.
  state.custom_colors = dialog::swap_rgb16(custom_colors);
  state.allow_follow = follow_global_allowed;
  const INT_PTR ended = dialog::run_modal(owner, IDD_BACKGROUND, dlg_proc, state);
  // Leaving by any way other than OK discards the custom colours too, as they go back only with
  // Set and FollowGlobal.
  if (ended != IDOK || !state.result) return Cancelled{};
  const dialog::CustomColors colors = dialog::swap_rgb16(state.custom_colors);
  if (const auto* chosen = std::get_if<model::Background>(&*state.result))
    return Set{*chosen, colors};
  return FollowGlobal{colors};
}

}  // namespace background
