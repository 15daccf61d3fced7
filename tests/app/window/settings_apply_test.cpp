// The settings dialog's outcome applied to the running window, with the
// dialog answered by the test: every setting but the view taken over, the
// hook thread told, the hot-key moved, the window sized, the configuration
// saved, and the Run value of start with Windows written or deleted, after
// edited settings and after a restore alike.
#include "app/window/settings_apply.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/backup/backup.h"
#include "app/dialogs/autostart.h"
#include "app/window/hook.h"
#include "app/window/tray.h"
#include "core/options.h"
#include "tests/app/window/answered_modals.h"

namespace {

// The Run value as the registry holds it; none when there is none.
std::optional<std::wstring> run_value() {
  wchar_t data[2048] = {};
  // The size goes in as bytes, 4096 for 2048 characters, because RegGetValueW counts bytes and not
  // characters.
  DWORD size = sizeof data;
  // Only a text is accepted, so a missing value, a value of a numeric type and a text too long for
  // the buffer all come back as none.
  if (RegGetValueW(HKEY_CURRENT_USER, autostart::RUN_KEY, autostart::VALUE_NAME, RRF_RT_REG_SZ,
                   nullptr, data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

// The Run value names the running executable, which here is the test program itself. The quotes
// keep a path with spaces in one piece when Windows starts it.
std::wstring quoted_own_path() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return L"\"" + std::wstring(path) + L"\"";
}

// What this thread, standing in for the hook thread, was sent.
std::vector<std::vector<std::string>> exclusions_posted() {
  // Taking the messages also removes them, so each call tells only what was posted since the last
  // one. A message whose box cannot be taken adds no list, and a test then sees one list too few.
  std::vector<std::vector<std::string>> lists;
  for (const MSG& msg : test::take_thread_messages(hook::WM_APP_HOOK_EXCLUSIONS))
    if (auto list = util::take_boxed<hook::Exclusions>(hook::WM_APP_HOOK_EXCLUSIONS, msg.lParam))
      lists.push_back(*list);
  return lists;
}

// One entry for each message, in the order posted: 0 when the new hot-key is a key combination, 1
// when it is the double Ctrl, as the edit and the restore below show.
std::vector<WPARAM> open_keys_posted() {
  std::vector<WPARAM> posted;
  for (const MSG& msg : test::take_thread_messages(hook::WM_APP_HOOK_OPEN_KEY))
    posted.push_back(msg.wParam);
  return posted;
}

// Serves this thread's messages until the condition holds; false when it
// never does.
bool pump_until(const std::function<bool()>& done) {
  // Twenty seconds is the limit for a condition that never comes true, so a failing test ends
  // instead of hanging.
  const ULONGLONG give_up = GetTickCount64() + 20000;
  while (true) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // The condition is asked only after the queue has been emptied. Even one that holds from the
    // start therefore gets everything already posted served first, which pump_messages relies on.
    if (done()) return true;
    if (GetTickCount64() > give_up) return false;
    // Sleeps until a message arrives, but for 20 ms at most, so that a condition no message
    // announces is still asked again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// What is posted already.
void pump_messages() {
  // The condition holds at once, so the queue is emptied one time and nothing is waited for.
  pump_until([] { return true; });
}

// RegisterHotKey fails for a combination that is held elsewhere on the desktop, so both must be
// free on the machine that runs the tests; F13 and F14 with three modifiers hardly ever are taken.
const model::OpenKeyCombo F13{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F13};
const model::OpenKeyCombo F14{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F14};

// The configuration each test starts from. The tests call this again to check that nothing
// changed, so two calls must give equal results.
model::Config applied_config() {
  model::Config config = model::first_run_config();
  config.settings.open_key = F13;
  config.settings.excluded = {"old.exe"};
  config.library.tabs.push_back(model::Tab{"二", {}, {}, {}, {}});
  config.library.last_tab = 1;
  return config;
}

// An edit that differs from the configuration above in every setting.
settings::SettingsEdit full_edit() {
  // A setting added to SettingsEdit needs a line here with a value unlike the starting one, and an
  // expectation in the first test; otherwise nothing notices when it is not taken over.
  settings::SettingsEdit edit;
  edit.excluded = {"game.exe", "vm.exe"};
  edit.fonts.name = model::FontSpec{"游ゴシック", 12.0f, true, true};
  edit.custom_colors.fill(0x123456);
  edit.background = model::BackgroundColor{0x204060};
  // No outline is a value of its own here: the empty optional has to replace what is held, not to
  // be passed over as nothing to change.
  edit.name_outline = std::nullopt;
  edit.open_key = F14;
  edit.name_line = 1.75f;
  edit.tile_border = 0x010203;
  edit.hover_border = 0x040506;
  edit.tile_look.show_border = false;
  edit.tile_dip = 96;
  edit.close_delay_ms = 750;
  edit.theme = model::Theme::night;
  edit.autostart = true;
  edit.hide_from_capture = true;
  edit.hover_light = 40;
  edit.border_px = 3;
  edit.hover_border_px = 5;
  edit.tile_gap = 10;
  edit.outer_margin = 20;
  return edit;
}

// The test's thread plays the hook thread, hwnd_ holds the hot-key as the running program would,
// and probe_ is a second window that tries to take it. The Run value is the real one of the
// current user and is deleted around each test, so two runs at a time under one user would disturb
// each other.
class SettingsApplied : public test::AnsweredModals {
 protected:
  void SetUp() override {
    start(applied_config());
    // Messages for the hook thread now land in this thread's own queue, where exclusions_posted
    // and open_keys_posted find them.
    state_.hook_thread_id = GetCurrentThreadId();
    // The configuration alone holds no hot-key. It is registered here under the window's own id,
    // so that a later change has something to give up.
    ASSERT_TRUE(RegisterHotKey(hwnd_, window::HOTKEY_OPEN, F13.modifiers | MOD_NOREPEAT, F13.vk));
    ASSERT_TRUE(probe_);
    // A value left by an aborted run would pass for one the test wrote. The result is not looked
    // at, since having nothing to delete is fine.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart::RUN_KEY, autostart::VALUE_NAME);
  }
  void TearDown() override {
    UnregisterHotKey(hwnd_, window::HOTKEY_OPEN);
    DestroyWindow(probe_);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart::RUN_KEY, autostart::VALUE_NAME);
    // The tests share one thread and so one message queue; what is left in it would be counted by
    // the next test.
    exclusions_posted();
    open_keys_posted();
    AnsweredModals::TearDown();
  }

  // Whether another window can have the combination as its hot-key now.
  bool combo_taken(const model::OpenKeyCombo& combo) const {
    // Windows refuses a combination that is already registered, whichever window holds it, so a
    // failed attempt means taken. A successful one is undone at once, so that asking changes
    // nothing; 77 is just an id of the probe's own.
    if (!RegisterHotKey(probe_, 77, combo.modifiers | MOD_NOREPEAT, combo.vk)) return true;
    UnregisterHotKey(probe_, 77);
    return false;
  }

  // The answer has to be in place before run_settings, which asks for it during the call. When
  // this returns, the outcome has been handled and the test can look at its effects.
  void run_settings_answering(settings::SettingsOutcome outcome, std::size_t page = 2) {
    settings_answer_ = std::move(outcome);
    window::run_settings(state_, page);
  }

  HWND probe_ = test::message_window();
};

TEST_F(SettingsApplied, AnEditTakesOverEverySettingAndReachesTheWindow) {
  // A focused cell is set so that its clearing can be seen further down; without it the
  // expectation would hold from the start.
  state_.key_focus = layout::Cell{1, 1};
  // A copy, taken before the call, since the state's configuration is replaced in place.
  const model::Config before = state_.config;
  run_settings_answering(settings::Changed{full_edit()}, 3);

  ASSERT_TRUE(settings_asked_);
  EXPECT_EQ(settings_asked_->first, before) << "the dialog works on a snapshot";
  EXPECT_EQ(settings_asked_->second, 3u);
  const settings::SettingsEdit edit = full_edit();
  const model::Settings& now = state_.config.settings;
  EXPECT_EQ(now.excluded, edit.excluded);
  EXPECT_EQ(now.fonts, edit.fonts);
  // The edit holds a fixed array and the settings a vector, so the sixteen equal colours are
  // written out as a vector to compare.
  EXPECT_EQ(now.custom_colors, std::vector<model::Color>(16, 0x123456));
  EXPECT_EQ(now.background, edit.background);
  EXPECT_EQ(now.name_outline, edit.name_outline);
  EXPECT_EQ(now.open_key, edit.open_key);
  EXPECT_EQ(now.name_line, edit.name_line);
  EXPECT_EQ(now.tile_border, edit.tile_border);
  EXPECT_EQ(now.hover_border, edit.hover_border);
  EXPECT_EQ(now.tile_look, edit.tile_look);
  EXPECT_EQ(now.tile_dip, edit.tile_dip);
  EXPECT_EQ(now.close_delay_ms, edit.close_delay_ms);
  EXPECT_EQ(now.theme, edit.theme);
  EXPECT_EQ(now.autostart, edit.autostart);
  EXPECT_EQ(now.hide_from_capture, edit.hide_from_capture);
  EXPECT_EQ(now.hover_light, edit.hover_light);
  EXPECT_EQ(now.border_px, edit.border_px);
  EXPECT_EQ(now.hover_border_px, edit.hover_border_px);
  EXPECT_EQ(now.tile_gap, edit.tile_gap);
  EXPECT_EQ(now.outer_margin, edit.outer_margin);
  EXPECT_EQ(state_.config.library, before.library);

  // Exactly one message with the whole new list; a second one would fail this as well.
  EXPECT_EQ(exclusions_posted(), (std::vector<std::vector<std::string>>{edit.excluded}));
  EXPECT_EQ(open_keys_posted(), std::vector<WPARAM>{0});
  EXPECT_FALSE(combo_taken(F13)) << "the old hot-key is given up";
  EXPECT_TRUE(combo_taken(F14)) << "the new one is held";
  EXPECT_TRUE(state_.capture_excluded);
  EXPECT_EQ(state_.key_focus, std::nullopt);
  // The left and top of a client rectangle are zero, so right and bottom are its width and height.
  // The expected size is worked out from the state after the edit, and thus from the new cell
  // size, gap and margin.
  RECT client{};
  GetClientRect(hwnd_, &client);
  const layout::Size size = layout::window_size(window::layout_metrics(state_));
  EXPECT_EQ(client.right, size.width) << "sized for the new cells, gap and margin";
  EXPECT_EQ(client.bottom, size.height);
  EXPECT_EQ(*saved(), state_.config);
  EXPECT_EQ(run_value(), quoted_own_path());
  EXPECT_TRUE(boxes_.empty());
  expect_modal_depths_balanced();
}

// A change of the font only: the hot-key stays as it is, but the list still
// goes to the hook thread and the Run value still follows the setting.
TEST_F(SettingsApplied, AnEditOfTheFontAloneStillSendsTheListAndSetsTheRunValue) {
  // The order matters: the second pass finds the Run value the first one wrote, so its absence
  // afterwards proves a deletion. With false first there would be nothing to delete.
  for (const bool autostart : {true, false}) {
    SCOPED_TRACE(autostart ? "starting with Windows" : "not starting with Windows");
    // A fresh edit holds defaults, so each setting that is to stay has to be copied from the
    // running ones; one left out would count as a change.
    settings::SettingsEdit edit;
    const model::Settings& s = state_.config.settings;
    edit.excluded = s.excluded;
    edit.fonts = s.fonts;
    edit.fonts.title.size_pt = 14;
    edit.custom_colors.fill(0xFFFFFF);
    edit.background = s.background;
    edit.name_outline = s.name_outline;
    edit.open_key = s.open_key;
    edit.name_line = s.name_line;
    edit.tile_border = s.tile_border;
    edit.hover_border = s.hover_border;
    edit.tile_look = s.tile_look;
    edit.tile_dip = s.tile_dip;
    edit.close_delay_ms = s.close_delay_ms;
    edit.theme = s.theme;
    edit.autostart = autostart;
    edit.hide_from_capture = s.hide_from_capture;
    edit.hover_light = s.hover_light;
    edit.border_px = s.border_px;
    edit.hover_border_px = s.hover_border_px;
    edit.tile_gap = s.tile_gap;
    edit.outer_margin = s.outer_margin;
    run_settings_answering(settings::Changed{edit});
    EXPECT_EQ(exclusions_posted(), (std::vector<std::vector<std::string>>{{"old.exe"}}));
    // An unchanged combination is not announced again, and F13 stays registered throughout.
    EXPECT_TRUE(open_keys_posted().empty());
    EXPECT_TRUE(combo_taken(F13));
    EXPECT_EQ(run_value().has_value(), autostart);
  }
}

TEST_F(SettingsApplied, CancelledChangesNothing) {
  run_settings_answering(settings::Cancelled{});
  EXPECT_EQ(state_.config, applied_config());
  // No configuration file has been written either.
  EXPECT_FALSE(saved());
  EXPECT_TRUE(exclusions_posted().empty());
  EXPECT_EQ(run_value(), std::nullopt);
  expect_modal_depths_balanced();
}

// The restored configuration says whether the program starts with Windows,
// and the Run value follows it as it follows an edit.
TEST_F(SettingsApplied, ARestoreReplacesTheConfigurationAndItsRunValueFollows) {
  for (const bool autostart : {true, false}) {
    SCOPED_TRACE(autostart ? "restored with start with Windows" : "restored without it");
    // Each pass starts from the opposite state, so the restore has to write the value in the first
    // pass and delete it in the second.
    autostart::set(!autostart);
    // Drops the message of the pass before, so that the list compared below holds this pass's box
    // only.
    boxes_.clear();
    model::Config restored = model::first_run_config();
    restored.settings.autostart = autostart;
    restored.settings.excluded = {"restored.exe"};
    restored.settings.open_key = model::OpenKeyDoubleCtrl{};
    restored.library.tabs = {model::Tab{"a", {}, {}, {}, {}}, model::Tab{"b", {}, {}, {}, {}},
                             model::Tab{"c", {}, {}, {}, {}}};
    // Out of range on purpose: with three tabs the highest index is 2, so 7 has to come out as 2.
    restored.library.last_tab = 7;
    // The selection names places in the library that is about to be replaced, so it must not
    // survive the restore.
    state_.selection = {{0, 0, 0}};
    run_settings_answering(settings::Restored{restored});

    // The tabs are compared apart from last_tab, because the clamping makes the two libraries
    // differ.
    EXPECT_EQ(state_.config.library.tabs, restored.library.tabs);
    EXPECT_EQ(state_.config.library.last_tab, 2u) << "clamped to the last tab";
    EXPECT_EQ(state_.config.settings, restored.settings);
    EXPECT_TRUE(state_.selection.empty());
    EXPECT_EQ(exclusions_posted(), (std::vector<std::vector<std::string>>{{"restored.exe"}}));
    // The clamped configuration is what gets saved: the file says 2, not 7.
    EXPECT_EQ(*saved(), state_.config);
    EXPECT_EQ(run_value().has_value(), autostart);
    EXPECT_EQ(boxes_, std::vector<std::string>{"リストアしました"});
    EXPECT_EQ(box_flags_.back(), static_cast<UINT>(MB_ICONINFORMATION));
    expect_modal_depths_balanced();
    // Sets the configuration back without applying it, so the second pass again sees a change from
    // F13 to the double Ctrl and posts its own message.
    state_.change_config() = applied_config();
  }
  // One message for each of the two passes.
  EXPECT_EQ(open_keys_posted(), (std::vector<WPARAM>{1, 1}));
}

// config.json that is a folder cannot be replaced: the restore is not
// shown as done and the window keeps the configuration it runs on, which
// the next start would also read.
TEST_F(SettingsApplied, ARestoreThatCannotBeSavedTellsWhyAndKeepsTheRunningConfiguration) {
  std::filesystem::create_directories(dir_ / L"config.json");
  // The restored settings differ in the list and the hot-key, so a restore applied in part would
  // show in the messages or in F13 being free.
  model::Config restored = model::first_run_config();
  restored.settings.excluded = {"restored.exe"};
  restored.settings.open_key = model::OpenKeyDoubleCtrl{};
  run_settings_answering(settings::Restored{restored});

  EXPECT_EQ(state_.config, applied_config());
  ASSERT_EQ(boxes_.size(), 1u);
  // Only the beginning is fixed; the reason that follows is left open.
  EXPECT_TRUE(boxes_[0].starts_with("設定を保存できません: ")) << boxes_[0];
  EXPECT_EQ(box_flags_[0], static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(exclusions_posted().empty());
  EXPECT_TRUE(open_keys_posted().empty());
  EXPECT_TRUE(combo_taken(F13)) << "the hot-key of the running configuration stays";
  EXPECT_EQ(run_value(), std::nullopt);
  expect_modal_depths_balanced();
}

// What a backup or restore reports to the window once its dialog has
// closed: each outcome's message, and a restore applied only when no dialog
// or box is up, since an open one works on the configuration it replaces.
TEST_F(SettingsApplied, AWorkerOutcomeThatOutlivedItsDialogIsToldOrAppliedByTheWindow) {
  // One row for each outcome that only needs telling. Files left out turn the success into a
  // warning that lists them, one path to a line.
  const struct {
    backup::BackupDone done;
    const char* text;
    UINT flags;
  } told[] = {
      {backup::BackupOk{}, "バックアップしました", MB_ICONINFORMATION},
      {backup::BackupOk{{"C:\\gone.ico", "C:\\p.png"}},
       "バックアップしました。\n入れられなかったファイル:\nC:\\gone.ico\nC:\\p.png",
       MB_ICONWARNING},
      {backup::BackupFailed{"書けません"}, "書けません", MB_ICONERROR},
      {backup::RestoreResult{std::unexpected(std::string("壊れています"))}, "壊れています",
       MB_ICONERROR},
  };
  for (const auto& c : told) {
    boxes_.clear();
    box_flags_.clear();
    ASSERT_TRUE(util::post_boxed(hwnd_, backup::WM_APP_BACKUP_DONE, c.done));
    pump_messages();
    EXPECT_EQ(boxes_, std::vector<std::string>{c.text});
    EXPECT_EQ(box_flags_, std::vector<UINT>{c.flags});
  }
  // None of the told outcomes, the failed restore included, has touched the configuration.
  EXPECT_EQ(state_.config, applied_config());

  boxes_.clear();
  model::Config restored = model::first_run_config();
  restored.settings.excluded = {"restored.exe"};
  {
    // Counts as an open dialog until the end of this block, so the restore delivered inside it has
    // to wait.
    const window::ModalScope another_dialog(state_);
    ASSERT_TRUE(util::post_boxed(hwnd_, backup::WM_APP_BACKUP_DONE,
                                 backup::BackupDone{backup::RestoreResult{restored}}));
    pump_messages();
    EXPECT_EQ(state_.config, applied_config()) << "not while a dialog is up";
    EXPECT_TRUE(boxes_.empty());
  }
  // The waiting restore is applied while messages are served after the block, not necessarily in
  // the first round, hence the wait for its box.
  ASSERT_TRUE(pump_until([&] { return !boxes_.empty(); }));
  EXPECT_EQ(state_.config.settings, restored.settings);
  EXPECT_EQ(*saved(), state_.config);
  EXPECT_EQ(boxes_, std::vector<std::string>{"リストアしました"});
  // The restore that waited is used up and cannot be applied a second time.
  EXPECT_FALSE(state_.pending_restore);
}

TEST_F(SettingsApplied, CustomColoursChangeOnlyWhenTheSixteenDiffer) {
  dialog::CustomColors colors;
  // Sixteen different values, 0 to 15, so that a colour in the wrong slot would show.
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<model::Color>(i);
  std::vector<model::Color> same(colors.begin(), colors.end());
  std::vector<model::Color> one_differs = same;
  // The difference sits in the last slot, which a comparison that stops early would miss.
  one_differs[15] = 0xFFFFFF;
  std::vector<model::Color> seventeen = same;
  // The first sixteen agree and only the length differs. That counts as a change too, and the held
  // list is cut back to sixteen.
  seventeen.push_back(0);
  const struct {
    const char* what;
    std::vector<model::Color> held;
    bool changed;
  } cases[] = {
      {"the same sixteen", same, false},          {"one differs", one_differs, true},
      {"fewer than sixteen", {0, 1, 2}, true},    {"none", {}, true},
      {"the same and one more", seventeen, true},
  };
  for (const auto& c : cases) {
    state_.change_config().settings.custom_colors = c.held;
    EXPECT_EQ(window::set_custom_colors(state_, colors), c.changed) << c.what;
    EXPECT_EQ(state_.config.settings.custom_colors, same) << c.what;
  }
  EXPECT_FALSE(saved()) << "saving is the caller's";
  // Two held colours fill the first two slots, and the other fourteen come out as 0xFFFFFF.
  state_.change_config().settings.custom_colors = {7, 8};
  dialog::CustomColors padded;
  padded.fill(0xFFFFFF);
  padded[0] = 7;
  padded[1] = 8;
  EXPECT_EQ(window::custom_colors_of(state_.config.settings), padded);
}

// Wine does not exclude windows from capture (the call fails), so only the
// window's own record of it can be seen here.
TEST_F(SettingsApplied, TheCaptureExclusionFollowsTheSettingOnce) {
  // Each value comes twice: the second call finds the window already as wanted and must leave the
  // record as it is.
  for (const bool want : {true, true, false, false}) {
    state_.change_config().settings.hide_from_capture = want;
    window::apply_capture_exclusion(state_);
    EXPECT_EQ(state_.capture_excluded, want);
  }
}

}  // namespace
