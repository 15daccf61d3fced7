/*
 * Shows a modal box whose state lives on the stack of open and reaches the dialog procedure
 * through dialog::state_of. Initialising fills in the texts, the title font and the logo, which is
 * painted later on the owner-draw message. The link and the licence button each start a detached
 * thread that asks the shell to open the target. Only a failure is posted back, with the target in
 * wParam, and that picks the error text.
 */
#include "app/dialogs/about.h"

#include <commctrl.h>
#include <shellapi.h>

#include <span>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_ids.h"
#include "app/render/icons.h"
#include "app/win/util.h"
#include "app/win/dib.h"
#include "app/win/handle.h"
#include "app/win/program_path.h"
#include "app/win/text.h"
#include "core/options.h"

namespace about {
namespace {

// Travels as a wParam to the opening thread and back in the failure message. Whatever is not
// NOTICES_TARGET is handled as the web page.
enum Target : WPARAM { WEB_PAGE_TARGET = 0, NOTICES_TARGET = 1 };

struct Logo {
  win::UniqueGdi<HBITMAP> bitmap;
  int width = 0;
  int height = 0;
};

// The title font has to live as long as the dialog, since WM_SETFONT does not hand its ownership
// to the control.
struct AboutState {
  std::string version;
  POINT cursor{};
  win::UniqueGdi<HFONT> title_font;
  std::optional<Logo> logo;
};

// The span points into the module's own resource data, so there is nothing to free and it holds
// while the program runs. A missing resource gives an empty span.
std::span<const std::uint8_t> logo_bytes() {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_ABOUT_LOGO), RT_RCDATA);
  if (!found) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

std::optional<Logo> make_logo(HWND dialog) {
  RECT r{};
  GetClientRect(GetDlgItem(dialog, IDC_ABOUT_LOGO), &r);
  // The shorter side of the control counts, and never less than 1: a control of 96 by 64 gives 64,
  // and one without an area gives 1.
  const int side = std::max<int>(1, std::min(r.right - r.left, r.bottom - r.top));
  const auto image = icons::decode_image_bytes(logo_bytes(), static_cast<std::uint32_t>(side));
  // A logo that cannot be made is no error; the box opens without it and draw_logo paints only the
  // background.
  if (!image || image->width == 0 || image->height == 0) return std::nullopt;
  win::UniqueGdi<HBITMAP> bitmap = win::make_dib(image->pixels, image->width, image->height);
  if (!bitmap) return std::nullopt;
  return Logo{std::move(bitmap), static_cast<int>(image->width), static_cast<int>(image->height)};
}

void set_title_font(HWND dialog, AboutState& state) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW logfont{};
  if (!font || !GetObjectW(font, sizeof logfont, &logfont)) return;
  // Scaling keeps the sign that tells character height from cell height: -12 becomes -18.
  // Multiplying first loses less to rounding: -15 gives -22, where dividing first would give -21.
  logfont.lfHeight = logfont.lfHeight * 3 / 2;
  logfont.lfWeight = FW_BOLD;
  state.title_font.reset(CreateFontIndirectW(&logfont));
  if (state.title_font)
    SendDlgItemMessageW(dialog, IDC_ABOUT_NAME, WM_SETFONT,
                        reinterpret_cast<WPARAM>(state.title_font.get()), TRUE);
}

void init_dialog(HWND dialog, AboutState& state) {
  util::center_window_on_point(dialog, state.cursor.x, state.cursor.y);
  dialog::set_text(dialog, IDC_ABOUT_NAME, "Vorlapan");
  dialog::set_text(dialog, IDC_ABOUT_VERSION, options::version_text(state.version));
  dialog::set_text(dialog, IDC_ABOUT_PROVIDER, "提供: ベルモラ(Velmora)");
  // The anchor carries no target of its own; the notification handler opens WEB_PAGE.
  dialog::set_text(dialog, IDC_ABOUT_LINK, "<a>" + std::string(WEB_PAGE) + "</a>");
  set_title_font(dialog, state);
  state.logo = make_logo(dialog);
  dialog::focus(dialog, IDOK);
}

void draw_logo(const DRAWITEMSTRUCT& item, const AboutState& state) {
  RECT r = item.rcItem;
  // The background comes first because the logo is blended over it and shows it through its
  // transparent parts.
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (!state.logo) return;
  const HDC memory = CreateCompatibleDC(item.hDC);
  if (!memory) return;
  const HGDIOBJ old = SelectObject(memory, state.logo->bitmap.get());
  // A constant alpha of 255 leaves the blending to each pixel's own alpha. AC_SRC_ALPHA takes the
  // colours as premultiplied.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(item.hDC, r.left, r.top, state.logo->width, state.logo->height, memory, 0, 0,
             state.logo->width, state.logo->height, blend);
  // The logo must be out of the device context before that is deleted, so that the bitmap can be
  // selected again at the next paint and deleted at the end.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void open_thread(HWND box, WPARAM which) {
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::optional<std::wstring> target =
      which == NOTICES_TARGET ? notices_path() : std::optional(win::to_utf16(WEB_PAGE));
  // ShellExecuteW reports success as a value above 32; a missing file, for example, gives 2. An
  // unknown target counts as a failure without asking the shell.
  const bool opened =
      target && reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target->c_str(), nullptr,
                                                        nullptr, SW_SHOWNORMAL)) > 32;
  if (!opened) PostMessageW(box, WM_APP_ABOUT_OPEN_FAILED, which, 0);
}

// A thread that cannot be started is reported with the same message as a failed opening, so
// show_open_failure handles both.
void open_link(HWND box, WPARAM which) {
  // The shell may take its time; the box does not wait for it.
  if (!util::start_detached(open_thread, box, which))
    PostMessageW(box, WM_APP_ABOUT_OPEN_FAILED, which, 0);
}

void show_open_failure(HWND box, WPARAM which) {
  // Anything on the desktop can post this message, any number of times.
  const util::BoxOpen one_box(box);
  // MessageBoxW runs a message loop of its own, so more failures can arrive while it is up; they
  // are dropped here instead of stacking boxes.
  if (!one_box) return;
  std::string text;
  if (which == NOTICES_TARGET) {
    const auto path = notices_path();
    // Without a known program path the bare file name is shown.
    text = "ライセンスの一覧を開けませんでした。\n" + win::to_utf8(path.value_or(NOTICES_NAME));
  } else {
    text = "ブラウザーを開けませんでした。\n" + std::string(WEB_PAGE);
  }
  MessageBoxW(box, win::to_utf16(text).c_str(), L"バージョン情報", MB_ICONWARNING);
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = dialog::state_of<AboutState>(dialog, message, lparam);
  switch (message) {
    case WM_INITDIALOG:
      if (!state) return TRUE;
      init_dialog(dialog, *state);
      // FALSE keeps the focus that init_dialog put on OK; TRUE would let the system set its
      // default focus.
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!state || !item || item->CtlID != IDC_ABOUT_LOGO) return FALSE;
      draw_logo(*item, *state);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // A mouse click and the Enter key arrive as two different codes.
      if (header && header->idFrom == IDC_ABOUT_LINK &&
          (header->code == NM_CLICK || header->code == NM_RETURN))
        open_link(dialog, WEB_PAGE_TARGET);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_ABOUT_LICENSES:
          open_link(dialog, NOTICES_TARGET);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wparam));
          return TRUE;
        default:
          return FALSE;
      }
    case WM_APP_ABOUT_OPEN_FAILED:
      show_open_failure(dialog, wparam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::wstring> notices_path_beside(const std::optional<std::wstring>& program) {
  const std::size_t slash = program ? program->find_last_of(L"\\/") : std::wstring::npos;
  if (slash == std::wstring::npos) return std::nullopt;
  // The slash is kept: C:\Apps\v.exe gives C:\Apps\THIRD-PARTY-NOTICES.txt. A path without a slash
  // has already given none.
  return program->substr(0, slash + 1) + NOTICES_NAME;
}

std::optional<std::wstring> notices_path() {
  const auto program = win::program_path();
  return notices_path_beside(program ? std::optional(*program) : std::nullopt);
}

void open(HWND owner, std::string_view version) {
  // run_modal returns only after the dialog has ended, so the procedure can work on this local
  // state.
  AboutState state;
  state.version = std::string(version);
  if (!GetCursorPos(&state.cursor)) state.cursor = POINT{0, 0};
  dialog::run_modal(owner, IDD_ABOUT, dlg_proc, state);
  // The font and the logo go with the state, after the dialog has ended.
}

}  // namespace about
