// The program's dialogs as a test reads and works them from its own
// process: found by caption, their controls read and set by id with the
// messages a control answers to (text, list entries and selection, check
// state, visibility), and buttons clicked. Selections made here are told to
// the dialog as a user's would be (CBN_SELCHANGE), since CB_SETCURSEL alone
// raises nothing.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

class DialogProbe {
 public:
  explicit DialogProbe(HWND dialog) : dialog_(dialog) {}
  HWND hwnd() const { return dialog_; }
  HWND item(int id) const { return GetDlgItem(dialog_, id); }
  bool open() const { return IsWindow(dialog_) && IsWindowVisible(dialog_); }

  std::string caption() const;
  std::string text(int id) const;
  // WM_SETTEXT: an edit control tells the dialog as it does for typing.
  void set_text(int id, std::string_view text) const;
  std::vector<std::string> entries(int id) const;
  int selection(int id) const;
  std::string selected_text(int id) const;
  void select(int id, int index) const;
  bool checked(int id) const;
  bool visible(int id) const;
  bool enabled(int id) const;
  // Posted, so that a box the click opens does not hold up the test.
  void click(int id) const;
  // Where the control is on the screen.
  RECT screen_rect(int id) const;
  // Focus leaves the control for the next one, as a Tab press does.
  void leave(int id) const;

 private:
  HWND dialog_;
};

// The process's visible dialog (class #32770) with that caption.
std::optional<DialogProbe> find_dialog(DWORD process_id, std::wstring_view caption);
std::optional<DialogProbe> wait_dialog(DWORD process_id, std::wstring_view caption,
                                       Millis timeout = PATIENCE);
// A visible dialog of the process whose caption is none of those given: one
// whose caption the system chooses, such as the colour chooser.
std::optional<DialogProbe> wait_other_dialog(DWORD process_id,
                                             std::initializer_list<std::wstring_view> known,
                                             Millis timeout = PATIENCE);
bool wait_dialog_closed(const DialogProbe& dialog, Millis timeout = PATIENCE);

}  // namespace e2e
