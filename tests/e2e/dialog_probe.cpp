/*
 * Finds another process's dialog boxes and works their controls by window messages. The public
 * find and wait functions differ only in the caption test and timeout they hand to wait_for, which
 * polls the top-level windows through match. The DialogProbe that comes back holds nothing but the
 * window handle, so each call asks the live dialog anew and no state is cached. Apart from click,
 * the methods that change something send their message and return once the dialog has handled it.
 */
#include "tests/e2e/dialog_probe.h"

#include <algorithm>
#include <functional>

namespace e2e {
namespace {

std::wstring window_text(HWND window) {
  wchar_t buffer[4096] = {};
  // Sent as a message because GetWindowTextW does not fetch the text of a control in another
  // process. Texts are cut at 4095 characters.
  const LRESULT length =
      SendMessageW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
}

struct Search {
  DWORD process_id = 0;
  std::function<bool(const std::wstring&)> caption_fits;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the topmost fitting window wins.
BOOL CALLBACK match(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t cls[16] = {};
  GetClassNameW(window, cls, static_cast<int>(std::size(cls)));
  // The caption test comes last: it sends a message, which would wait on a hung window, so only
  // visible boxes of the wanted process are asked.
  if (owner != search.process_id || std::wstring_view(cls) != BOX_CLASS ||
      !IsWindowVisible(window) || !search.caption_fits(window_text(window)))
    return TRUE;
  search.found = window;
  return FALSE;
}

std::optional<DialogProbe> wait_for(DWORD process_id,
                                    std::function<bool(const std::wstring&)> caption_fits,
                                    Millis timeout) {
  Search search{process_id, std::move(caption_fits), nullptr};
  wait_until(
      [&] {
        // EnumWindows also returns FALSE when match stops it, so the outcome is read from
        // search.found.
        EnumWindows(match, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  if (!search.found) return std::nullopt;
  return DialogProbe(search.found);
}

}  // namespace

std::string DialogProbe::caption() const { return to_utf8(window_text(dialog_)); }

// A missing control and an empty one both give an empty string.
std::string DialogProbe::text(int id) const {
  const HWND control = item(id);
  return control ? to_utf8(window_text(control)) : std::string();
}

void DialogProbe::set_text(int id, std::string_view text) const {
  const std::wstring wide = to_utf16(text);
  SendMessageW(item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

std::vector<std::string> DialogProbe::entries(int id) const {
  std::vector<std::string> texts;
  const LRESULT count = SendMessageW(item(id), CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t buffer[512] = {};
    const LRESULT length = SendMessageW(item(id), CB_GETLBTEXT, static_cast<WPARAM>(i),
                                        reinterpret_cast<LPARAM>(buffer));
    // A failed read adds an empty text, which keeps positions in the result equal to the list's
    // indices.
    texts.push_back(
        to_utf8(std::wstring_view(buffer, static_cast<std::size_t>(std::max<LRESULT>(length, 0)))));
  }
  return texts;
}

// Gives -1 (CB_ERR) when nothing is selected.
int DialogProbe::selection(int id) const {
  return static_cast<int>(SendMessageW(item(id), CB_GETCURSEL, 0, 0));
}

std::string DialogProbe::selected_text(int id) const {
  const int at = selection(id);
  const std::vector<std::string> all = entries(id);
  return at >= 0 && static_cast<std::size_t>(at) < all.size() ? all[static_cast<std::size_t>(at)]
                                                              : std::string();
}

// The index is set first, so the dialog's handler already reads the new selection.
void DialogProbe::select(int id, int index) const {
  SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(item(id)));
}

bool DialogProbe::checked(int id) const {
  // The indeterminate third state counts as not checked.
  return SendMessageW(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// False for a control of a hidden dialog too, whatever the control's own state.
bool DialogProbe::visible(int id) const { return IsWindowVisible(item(id)) != FALSE; }
bool DialogProbe::enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }

// The click may still be pending on return, so wait for its effect.
void DialogProbe::click(int id) const { PostMessageW(item(id), BM_CLICK, 0, 0); }

RECT DialogProbe::screen_rect(int id) const {
  RECT r{};
  GetWindowRect(item(id), &r);
  return r;
}

// Sends only the notification; the keyboard focus itself does not move.
void DialogProbe::leave(int id) const {
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
               reinterpret_cast<LPARAM>(item(id)));
}

std::optional<DialogProbe> find_dialog(DWORD process_id, std::wstring_view caption) {
  return wait_for(
      process_id, [caption](const std::wstring& text) { return text == caption; }, Millis(0));
}

std::optional<DialogProbe> wait_dialog(DWORD process_id, std::wstring_view caption,
                                       Millis timeout) {
  return wait_for(
      process_id, [caption](const std::wstring& text) { return text == caption; }, timeout);
}

// Boxes with an empty caption are passed over, and polling goes on.
std::optional<DialogProbe> wait_other_dialog(DWORD process_id,
                                             std::initializer_list<std::wstring_view> known,
                                             Millis timeout) {
  const std::vector<std::wstring> captions(known.begin(), known.end());
  return wait_for(
      process_id,
      [captions](const std::wstring& text) {
        return !text.empty() && std::find(captions.begin(), captions.end(), text) == captions.end();
      },
      timeout);
}

// A dialog that is merely hidden counts as closed.
bool wait_dialog_closed(const DialogProbe& dialog, Millis timeout) {
  return wait_until([&] { return !dialog.open(); }, timeout);
}

}  // namespace e2e
