#include "app/dialogs/dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/win/handle.h"
#include "app/win/text.h"
#include "core/render_geometry.h"
#include "core/text.h"

namespace dialog {
namespace {

// The sizes the chooser offers and accepts; it refuses its own OK on a size
// outside them.
constexpr int CHOOSER_MIN_PT = 6;
constexpr int CHOOSER_MAX_PT = 24;

// config.json may hold any float; one beyond the chooser's sizes would
// start it there (or, past what a LONG holds, at a nonsense height).
float chooser_size(float size_pt) {
  const float drawn = render::drawn_font_pt(size_pt, model::default_font_set().name.size_pt);
  return std::clamp(drawn, static_cast<float>(CHOOSER_MIN_PT), static_cast<float>(CHOOSER_MAX_PT));
}

template <class Text>
void fill(HWND dialog, int id, std::span<const Text> texts, std::size_t selected) {
  const HWND combo = GetDlgItem(dialog, id);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const auto& text : texts) {
    const std::wstring wide = win::to_utf16(text);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  SendMessageW(combo, CB_SETCURSEL, selected < texts.size() ? selected : static_cast<WPARAM>(-1),
               0);
}

}  // namespace

CustomColors swap_rgb16(const CustomColors& colors) {
  CustomColors swapped{};
  for (std::size_t i = 0; i < colors.size(); ++i) swapped[i] = swap_rgb(colors[i]);
  return swapped;
}

void fill_combo(HWND dialog, int id, std::span<const std::string> texts, std::size_t selected) {
  fill(dialog, id, texts, selected);
}

void fill_combo(HWND dialog, int id, std::span<const std::string_view> texts,
                std::size_t selected) {
  fill(dialog, id, texts, selected);
}

int selection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void select(HWND dialog, int id, std::size_t index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
}

std::optional<model::Color> choose_color(HWND owner, CustomColors& custom, model::Color initial) {
  COLORREF table[16];
  for (std::size_t i = 0; i < 16; ++i) table[i] = custom[i];
  CHOOSECOLORW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = owner;
  chooser.rgbResult = swap_rgb(initial);
  chooser.lpCustColors = table;
  chooser.Flags = CC_FULLOPEN | CC_RGBINIT;
  const BOOL chosen = ChooseColorW(&chooser);
  // Custom colours made in a cancelled chooser are kept too.
  for (std::size_t i = 0; i < 16; ++i) custom[i] = table[i];
  if (!chosen) return std::nullopt;
  return swap_rgb(chooser.rgbResult);
}

LOGFONTW font_request(const model::FontSpec& font, int pixels_per_inch) {
  LOGFONTW logfont{};
  logfont.lfHeight = -static_cast<LONG>(
      std::round(static_cast<float>(pixels_per_inch) * chooser_size(font.size_pt) / 72.0f));
  logfont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logfont.lfItalic = font.italic ? TRUE : FALSE;
  logfont.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = win::to_utf16(font.face);
  face.copy(logfont.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  return logfont;
}

model::FontSpec font_answer(const LOGFONTW& chosen, int point_tenths, bool with_size,
                            float size_given) {
  std::size_t length = 0;
  while (length < LF_FACESIZE && chosen.lfFaceName[length] != L'\0') ++length;
  model::FontSpec font;
  font.face = win::to_utf8(std::wstring_view(chosen.lfFaceName, length));
  font.size_pt = with_size ? static_cast<float>(point_tenths) / 10.0f : size_given;
  font.bold = chosen.lfWeight >= FW_SEMIBOLD;
  font.italic = chosen.lfItalic != 0;
  return font;
}

std::optional<model::FontSpec> choose_font(HWND owner, const model::FontSpec& font,
                                           bool with_size) {
  int pixels_per_inch = 96;
  if (const HDC screen = GetDC(nullptr)) {
    pixels_per_inch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  LOGFONTW logfont = font_request(font, pixels_per_inch);
  CHOOSEFONTW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = owner;
  chooser.lpLogFont = &logfont;
  chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_FORCEFONTEXIST |
                  CF_TTONLY | CF_NOSCRIPTSEL | CF_NOVERTFONTS;
  if (!with_size) chooser.Flags |= CF_NOSIZESEL;
  chooser.nSizeMin = CHOOSER_MIN_PT;
  chooser.nSizeMax = CHOOSER_MAX_PT;
  if (!ChooseFontW(&chooser)) return std::nullopt;
  return font_answer(logfont, chooser.iPointSize, with_size, font.size_pt);
}

void draw_swatch(const DRAWITEMSTRUCT& item, std::optional<model::Color> color,
                 std::string_view text) {
  RECT rect = item.rcItem;
  if (color) {
    const win::UniqueGdi<HBRUSH> brush(CreateSolidBrush(swap_rgb(*color)));
    if (brush) FillRect(item.hDC, &rect, brush.get());
  } else {
    FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(item.hDC, TRANSPARENT);
    std::wstring wide = win::to_utf16(text);
    DrawTextW(item.hDC, wide.data(), static_cast<int>(wide.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  const win::UniqueGdi<HBRUSH> black(CreateSolidBrush(RGB(0, 0, 0)));
  if (black) FrameRect(item.hDC, &item.rcItem, black.get());
}

void end(HWND dialog, bool ok) { EndDialog(dialog, ok ? IDOK : IDCANCEL); }

void focus(HWND dialog, int id) {
  if (const HWND control = GetDlgItem(dialog, id)) SetFocus(control);
}

void enable(HWND dialog, int id, bool enabled) {
  if (const HWND control = GetDlgItem(dialog, id)) EnableWindow(control, enabled);
}

void show(HWND dialog, int id, bool shown) {
  if (const HWND control = GetDlgItem(dialog, id)) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

void invalidate(HWND dialog, int id) {
  if (const HWND control = GetDlgItem(dialog, id)) InvalidateRect(control, nullptr, TRUE);
}

std::string get_text(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return {};
  const int length = std::max(0, GetWindowTextLengthW(control));
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(control, buffer.data(), length + 1);
  if (copied <= 0) return {};
  return win::to_utf8(std::wstring_view(buffer.data(), static_cast<std::size_t>(copied)));
}

void set_text(HWND dialog, int id, std::string_view text) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return;
  // An edit's limit binds only typing: what the program puts in is cut to it
  // here, so that it holds for what is shown and read back too.
  wchar_t kind[8] = {};
  const bool edit = GetClassNameW(control, kind, 8) > 0 && lstrcmpiW(kind, L"Edit") == 0;
  const auto limit =
      edit ? static_cast<std::size_t>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0)) : 0;
  if (limit > 0)
    SetWindowTextW(control, win::to_utf16(text::take_edit_units(text, limit)).c_str());
  else
    SetWindowTextW(control, win::to_utf16(text).c_str());
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace dialog
