/*
 * Runs a modal one-line prompt and returns the trimmed answer. The state lives on the stack of
 * ask(), reaches the dialog procedure as the creation parameter and is kept in the window's user
 * data for later messages. OK writes the answer into it before the dialog ends.
 */
#include "app/dialogs/prompt.h"

#include "app/dialogs/dialog.h"
#include "app/dialogs/prompt_ids.h"
#include "app/win/text.h"
#include "core/text.h"

namespace prompt {
namespace {

// The views point at the caller's texts, which outlive the dialog because ask() returns only after
// it has closed.
struct PromptState {
  std::string_view title;
  std::string_view label;
  std::string_view initial;
  std::string answer;
};

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<PromptState*>(lparam);
      if (!state) return TRUE;
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
      SetWindowTextW(dialog, win::to_utf16(state->title).c_str());
      dialog::set_text(dialog, IDC_PROMPT_LABEL, state->label);
      dialog::set_text(dialog, IDC_PROMPT_TEXT, state->initial);
      // Selected, so that typing replaces the proposal.
      SendDlgItemMessageW(dialog, IDC_PROMPT_TEXT, EM_SETSEL, 0, -1);
      dialog::focus(dialog, IDC_PROMPT_TEXT);
      // FALSE keeps the focus just set; TRUE would hand it to the dialog manager's choice.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          if (state)
            state->answer = std::string(text::trim(dialog::get_text(dialog, IDC_PROMPT_TEXT)));
          dialog::end(dialog, true);
          return TRUE;
        case IDCANCEL:
          dialog::end(dialog, false);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> ask(HWND owner, std::string_view title, std::string_view label,
                               std::string_view initial) {
  PromptState state{title, label, initial, {}};
  const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROMPT),
                                        owner, dlg_proc, reinterpret_cast<LPARAM>(&state));
  // A dialog that cannot be created returns -1 and so counts as cancelled.
  if (ended != IDOK || state.answer.empty()) return std::nullopt;
  return std::move(state.answer);
}

}  // namespace prompt
