// The background dialog run in the test's own process, worked by a second
// thread as a user would: what it opens with for each kind of background,
// with and without the follow-the-global choice, and what OK and キャンセル
// hand back.
#include "app/dialogs/background.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialog_ids.h"

namespace {

// The visible dialog of this process with that caption, once it is up.
HWND wait_dialog(const wchar_t* caption) {
  // 500 tries 10 ms apart give the dialog about five seconds; after that null tells the caller
  // that none came up.
  for (int i = 0; i < 500; ++i) {
    // #32770 is the system's window class for dialogs. A window can be found before it is shown,
    // so visibility is asked for as well.
    if (const HWND found = FindWindowW(L"#32770", caption); found && IsWindowVisible(found))
      return found;
    Sleep(10);
  }
  return nullptr;
}

// Opens the dialog on this thread while another reads and works it; the
// choice it hands back.
background::BackgroundChoice run(const std::optional<model::Background>& current, bool follow,
                                 const dialog::CustomColors& colors,
                                 const std::function<void(HWND)>& work) {
  // The jthread joins when run returns, so what work captured by reference outlives the thread and
  // its writes are complete for the caller. The work has to end by closing the dialog, here with
  // OK or Cancel, or open does not come back.
  std::jthread user([&] {
    const HWND dialog = wait_dialog(L"背景");
    if (!dialog) return ADD_FAILURE() << "the dialog did not open";
    work(dialog);
  });
  return background::open(nullptr, current, follow, colors, {});
}

// Posted rather than sent: the user thread does not wait while the dialog closes, and the command
// is handled from the dialog's own message loop.
void press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Needs the ids from IDC_BACK_FOLLOW to IDC_BACK_PICTURE to be consecutive; 0 means that no choice
// is checked.
int checked_choice(HWND dialog) {
  for (int id = IDC_BACK_FOLLOW; id <= IDC_BACK_PICTURE; ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
  return 0;
}

// Entry i is i times 0x102030, so entry 2 is 0x204060. Red and blue differ in the entries after
// the first, so a swap of the two that is not undone shows in a comparison.
dialog::CustomColors some_colors() {
  dialog::CustomColors colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = 0x102030u * static_cast<unsigned>(i);
  return colors;
}

TEST(BackgroundDialog, OpensAtTheCurrentChoiceAndOkHandsItBack) {
  const model::Background picture =
      model::BackgroundImage{"C:\\nowhere\\絵.png", model::Fit::stretch, 50};
  struct Case {
    const char* what;
    std::optional<model::Background> current;
    bool follow;
    int checked;
    bool follow_shown;
    background::BackgroundChoice handed_back;
  };
  // No row touches a control before OK, so each shows what the dialog makes of its input alone. A
  // missing background checks the follow choice where that is offered, and "none" where it is not.
  const Case cases[] = {
      {"a tab that follows", std::nullopt, true, IDC_BACK_FOLLOW, true,
       background::FollowGlobal{some_colors()}},
      {"the global background, none", std::nullopt, false, IDC_BACK_NONE, false,
       background::Set{model::BackgroundNone{}, some_colors()}},
      {"a grey page", model::BackgroundNone{}, true, IDC_BACK_NONE, true,
       background::Set{model::BackgroundNone{}, some_colors()}},
      {"a colour", model::BackgroundColor{0x123456}, false, IDC_BACK_COLOR, false,
       background::Set{model::BackgroundColor{0x123456}, some_colors()}},
      {"a picture at 50 % comes back at 60 %", picture, true, IDC_BACK_PICTURE, true,
       background::Set{model::BackgroundImage{"C:\\nowhere\\絵.png", model::Fit::stretch, 60},
                       some_colors()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written on the user thread and read only after run has joined it, so neither variable needs
    // a lock.
    int checked = 0;
    bool follow_shown = false;
    const auto choice = run(c.current, c.follow, some_colors(), [&](HWND dialog) {
      checked = checked_choice(dialog);
      follow_shown = IsWindowVisible(GetDlgItem(dialog, IDC_BACK_FOLLOW)) != FALSE;
      press(dialog, IDOK);
    });
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(follow_shown, c.follow_shown);
    EXPECT_EQ(choice.index(), c.handed_back.index());
    if (const auto* set = std::get_if<background::Set>(&choice)) {
      EXPECT_EQ(set->background, std::get<background::Set>(c.handed_back).background);
      EXPECT_EQ(set->custom_colors, some_colors()) << "the custom colours as they came";
    }
  }
}

TEST(BackgroundDialog, TheChoiceMadeIsWhatOkHandsBack) {
  const auto choice = run(model::BackgroundColor{0x123456}, true, some_colors(), [](HWND dialog) {
    // The two leading spaces and the trailing ideographic space U+3000 must be gone from the path
    // handed back.
    dialog::set_text(dialog, IDC_BACK_PATH, "  D:\\絵\\空.jpg\u3000");
    SendDlgItemMessageW(dialog, IDC_BACK_PICTURE, BM_CLICK, 0, 0);
    // Entry 2 of the fit list comes back as tile, and entry 4 of the opacity list as 20.
    dialog::select(dialog, IDC_BACK_FIT, 2);
    dialog::select(dialog, IDC_BACK_OPACITY, 4);
    // A combo box whose selection is set by message does not notify its parent, so the
    // notification a user's pick would cause is sent by hand. Being sent, it is handled before OK
    // is posted.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BACK_OPACITY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_BACK_OPACITY)));
    press(dialog, IDOK);
  });
  const auto* set = std::get_if<background::Set>(&choice);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->background,
            (model::Background{model::BackgroundImage{"D:\\絵\\空.jpg", model::Fit::tile, 20}}));
}

TEST(BackgroundDialog, CancelHandsBackNothing) {
  const auto choice = run(model::BackgroundColor{0x123456}, true, some_colors(),
                          [](HWND dialog) { press(dialog, IDCANCEL); });
  EXPECT_TRUE(std::holds_alternative<background::Cancelled>(choice));
}

}  // namespace
