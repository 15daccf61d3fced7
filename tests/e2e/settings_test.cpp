// The settings dialog as a user works it: opened from the caption menu on
// the page its entry names, its pages read and switched, its fields filled
// and OK pressed, each refused field's warning read back from its box, and
// what the program then saved and shows at the next summon.
#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/dialog_ids.h"
#include "app/dialogs/settings_ids.h"
#include "core/backup.h"
#include "core/options.h"
#include "tests/core/zip_craft.h"
#include "tests/e2e/dialog_probe.h"
#include "tests/e2e/launcher_fixture.h"

#include <commctrl.h>

namespace e2e {
namespace {

// One control of each page, which shows only with its page.
constexpr int PAGE_MARKS[] = {IDC_SET_TILE_DIP, IDC_SET_FONT_TITLE, IDC_SET_BORDER_SWATCH,
                              IDC_SET_EXCLUDED};
constexpr const char* PAGE_ENTRIES[] = {"全般の設定...", "文字の設定...", "タイルの設定...",
                                        "詳細の設定..."};

// The name field of the system's file dialogs (cmb13).
constexpr int FILE_NAME_FIELD = 1148;
constexpr std::string_view RESTORE_QUESTION =
    "今の設定を、選んだバックアップの内容で置き換えます。よろしいですか?";

// The red field of the colour picker; green and blue follow it.
constexpr int COLOUR_RED_FIELD = 706;

// The font picker's face and size fields (cmb1, cmb3).
constexpr int FONT_FACE_FIELD = 1136;
constexpr int FONT_SIZE_FIELD = 1138;

// HOTKEYF_* in the high byte of the hot-key control's word.
constexpr WORD hotkey_word(BYTE flags, BYTE vk) { return static_cast<WORD>(flags << 8 | vk); }

model::Config settings_config() {
  model::Config config = model::first_run_config();
  config.library.cols = 3;
  config.library.rows = 2;
  model::Settings& s = config.settings;
  s.tile_dip = 72;
  s.excluded = {"game.exe", "vm.exe"};
  s.open_key = model::OpenKeyCombo{MOD_CONTROL | MOD_ALT, VK_F11};
  s.border_px = 0;
  s.hover_border_px = 9;
  s.name_line = 1.62f;
  s.close_delay_ms = 625;
  s.hover_light = 27;
  s.tile_gap = 7;
  s.outer_margin = 13;
  s.tile_look.text_band = 55;
  s.tile_look.show_icon = false;
  s.fonts.title = model::FontSpec{"Tahoma", 9.75f, true, false};
  s.background = model::BackgroundColor{0x8E8E8E};
  s.hide_from_capture = true;
  s.autostart = false;
  return config;
}

class E2eSettings : public MenuLauncherTest {
 protected:
  void SetUp() override {
    MenuLauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = settings_config();
    start_shown();
  }

  // The caption menu of the top bar, and its entry for the page.
  std::optional<DialogProbe> open_settings(std::size_t page) {
    const layout::Rect bar = layout::frame_rects(metrics())[0];
    const auto menu =
        menu_at(POINT{origin_.x + bar.left + 40, origin_.y + (bar.top + bar.bottom) / 2});
    if (!menu) return std::nullopt;
    choose_item(*menu, PAGE_ENTRIES[page]);
    return wait_dialog(program_->id(), L"設定");
  }

  // The page whose controls show; -1 when none or more than one do.
  static int shown_page(const DialogProbe& dialog) {
    int shown = -1;
    for (int page = 0; page < 4; ++page) {
      if (!dialog.visible(PAGE_MARKS[page])) continue;
      if (shown >= 0) return -1;
      shown = page;
    }
    return shown;
  }

  // The system's file dialog over the settings dialog: a box of the
  // process with a file name field.
  std::optional<DialogProbe> wait_file_dialog(Millis timeout = PATIENCE) {
    std::optional<DialogProbe> found;
    wait_until(
        [&] {
          for (const MessageBoxInfo& box : message_boxes(program_->id()))
            if (GetDlgItem(box.hwnd, FILE_NAME_FIELD)) found = DialogProbe(box.hwnd);
          return found.has_value();
        },
        timeout);
    return found;
  }

  static HWND file_name_edit(const DialogProbe& files) {
    HWND field = FindWindowExW(files.item(FILE_NAME_FIELD), nullptr, L"ComboBox", nullptr);
    return FindWindowExW(field ? field : files.item(FILE_NAME_FIELD), nullptr, L"Edit", nullptr);
  }

  // Types the path into the file dialog and confirms it.
  bool choose_file(const std::filesystem::path& path) {
    const auto files = wait_file_dialog();
    if (!files) return false;
    const HWND field = file_name_edit(*files);
    if (!field) return false;
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.wstring().c_str()));
    PostMessageW(files->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return wait_dialog_closed(*files);
  }

  // The box the program shows over its dialog (the dialog is a box of the
  // same class): its text once the button given has closed it.
  std::optional<std::string> answer_box(int button) {
    std::optional<MessageBoxInfo> found;
    wait_until([&] {
      for (MessageBoxInfo& box : message_boxes(program_->id()))
        if (box.caption == "Vorlapan" && !box.text.empty()) found = std::move(box);
      return found.has_value();
    });
    if (!found) return std::nullopt;
    PostMessageW(found->hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    if (!wait_until([&] { return !IsWindow(found->hwnd); })) return std::nullopt;
    return found->text;
  }
  std::optional<std::string> take_box() { return answer_box(IDOK); }

  static HWND focused(const DialogProbe& dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog.hwnd(), nullptr), &info);
    return info.hwndFocus;
  }

  static WORD hotkey(const DialogProbe& dialog) {
    return static_cast<WORD>(SendMessageW(dialog.item(IDC_SET_HOTKEY), HKM_GETHOTKEY, 0, 0));
  }
  static void set_hotkey(const DialogProbe& dialog, WORD word) {
    SendMessageW(dialog.item(IDC_SET_HOTKEY), HKM_SETHOTKEY, word, 0);
  }
};

TEST_F(E2eSettings, EachMenuEntryOpensItsPageWithOnlyThatPagesControls) {
  for (std::size_t page = 0; page < 4; ++page) {
    SCOPED_TRACE(PAGE_ENTRIES[page]);
    const auto dialog = open_settings(page);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(shown_page(*dialog), static_cast<int>(page));
    EXPECT_EQ(SendMessageW(dialog->item(IDC_SET_PAGES), TCM_GETCURSEL, 0, 0),
              static_cast<LRESULT>(page));
    for (int id : {IDOK, IDCANCEL, IDC_SET_PAGES}) EXPECT_TRUE(dialog->visible(id)) << id;
    dialog->click(IDCANCEL);
    ASSERT_TRUE(wait_dialog_closed(*dialog));
  }
  expect_unsaved();
}

// A click on the first tab, then the arrow keys, as a user goes through the
// pages.
TEST_F(E2eSettings, TheTabsSwitchThePages) {
  const auto dialog = open_settings(2);
  ASSERT_TRUE(dialog);
  const RECT tabs = dialog->screen_rect(IDC_SET_PAGES);
  ASSERT_TRUE(click(POINT{tabs.left + 12, tabs.top + 8}));
  EXPECT_TRUE(wait_until([&] { return shown_page(*dialog) == 0; }));
  for (int page = 1; page < 4; ++page) {
    ASSERT_TRUE(xdotool("key Right"));
    EXPECT_TRUE(wait_until([&] { return shown_page(*dialog) == page; })) << page;
  }
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
}

TEST_F(E2eSettings, EveryPageShowsTheStoredSettings) {
  const auto dialog = open_settings(0);
  ASSERT_TRUE(dialog);
  // 全般
  EXPECT_EQ(dialog->text(IDC_SET_TILE_DIP), "72");
  EXPECT_EQ(dialog->entries(IDC_SET_THEME), (std::vector<std::string>{"ライト", "ナイト"}));
  EXPECT_EQ(dialog->selection(IDC_SET_THEME), 0);
  EXPECT_EQ(dialog->entries(IDC_SET_CLOSE_DELAY),
            (std::vector<std::string>{"0", "0.2", "0.3", "0.5", "0.75", "1.0"}));
  EXPECT_EQ(dialog->selected_text(IDC_SET_CLOSE_DELAY), "0.5") << "625 is as near 0.75";
  EXPECT_FALSE(dialog->checked(IDC_SET_AUTOSTART));
  EXPECT_TRUE(dialog->checked(IDC_SET_HIDE_FROM_CAPTURE));
  EXPECT_EQ(dialog->entries(IDC_SET_OPEN_KEY),
            (std::vector<std::string>{"Ctrl を 2 回", "キーの組み合わせ", "なし"}));
  EXPECT_EQ(dialog->selection(IDC_SET_OPEN_KEY), 1);
  EXPECT_EQ(hotkey(*dialog), hotkey_word(HOTKEYF_CONTROL | HOTKEYF_ALT, VK_F11));
  EXPECT_TRUE(dialog->enabled(IDC_SET_HOTKEY));
  // 文字
  EXPECT_EQ(dialog->text(IDC_SET_FONT_TITLE_TEXT),
            options::font_spec_text(config_.settings.fonts.title));
  EXPECT_EQ(dialog->text(IDC_SET_FONT_NAME_TEXT),
            options::font_spec_text(config_.settings.fonts.name));
  EXPECT_EQ(dialog->entries(IDC_SET_NAME_LINE),
            (std::vector<std::string>{"0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5",
                                      "1.75", "2.0"}));
  EXPECT_EQ(dialog->selected_text(IDC_SET_NAME_LINE), "1.5");
  // タイル
  EXPECT_EQ(dialog->selected_text(IDC_SET_BORDER_PX), "1") << "0 is shown as the thinnest";
  EXPECT_EQ(dialog->selected_text(IDC_SET_HOVER_PX), "5") << "9 as the thickest";
  EXPECT_EQ(dialog->entries(IDC_SET_HOVER_LIGHT),
            (std::vector<std::string>{"10", "15", "20", "25", "30", "40"}));
  EXPECT_EQ(dialog->selected_text(IDC_SET_HOVER_LIGHT), "25");
  EXPECT_EQ(dialog->text(IDC_SET_GAP), "7");
  EXPECT_EQ(dialog->text(IDC_SET_MARGIN), "13");
  EXPECT_EQ(dialog->text(IDC_SET_BACKGROUND_TEXT), "色 #8E8E8E");
  EXPECT_TRUE(dialog->checked(IDC_SET_SHOW_NAME));
  EXPECT_FALSE(dialog->checked(IDC_SET_SHOW_ICON));
  EXPECT_TRUE(dialog->checked(IDC_SET_SHOW_BORDER));
  EXPECT_TRUE(dialog->checked(IDC_SET_SHOW_BG));
  EXPECT_EQ(dialog->entries(IDC_SET_TEXT_BAND),
            (std::vector<std::string>{"なし", "100%", "80%", "60%", "40%", "20%"}));
  EXPECT_EQ(dialog->selected_text(IDC_SET_TEXT_BAND), "60%");
  // 詳細
  EXPECT_EQ(dialog->text(IDC_SET_EXCLUDED), "game.exe\r\nvm.exe");
  EXPECT_EQ(dialog->text(IDC_SET_STATUS), "");
  EXPECT_TRUE(dialog->enabled(IDC_SET_BACKUP));
  EXPECT_TRUE(dialog->enabled(IDC_SET_RESTORE));

  dialog->select(IDC_SET_OPEN_KEY, 2);
  EXPECT_FALSE(dialog->enabled(IDC_SET_HOTKEY)) << "off greys the key";
  EXPECT_EQ(hotkey(*dialog), hotkey_word(HOTKEYF_CONTROL | HOTKEYF_ALT, VK_F11)) << "and keeps it";
  dialog->select(IDC_SET_OPEN_KEY, 1);
  EXPECT_TRUE(dialog->enabled(IDC_SET_HOTKEY));
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  expect_unsaved();
}

// Each wrong field in turn: OK shows the page of the field, its warning,
// then puts the caret in it, and the dialog stays open. The first check
// that fails is the only one told.
TEST_F(E2eSettings, EachRefusedFieldIsToldOnItsPageWithTheFocusInIt) {
  // Another program holds this combination.
  const OwnWindow other;
  ASSERT_TRUE(RegisterHotKey(other.hwnd(), 5, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_F7));
  struct Case {
    const char* what;
    std::string dip, gap, margin;
    int open_key;
    WORD key;
    int page;
    std::string text;
    int focus;
  };
  const WORD kept = hotkey_word(HOTKEYF_CONTROL | HOTKEYF_ALT, VK_F11);
  const std::string SIZE = "マスの大きさは 48〜128 です";
  const std::string GAP = "タイルの間隔は 0〜20 です";
  const std::string MARGIN = "外側の余白は 0〜40 です";
  const Case cases[] = {
      {"cell size empty", "", "7", "13", 1, kept, 0, SIZE, IDC_SET_TILE_DIP},
      {"cell size negative", "-5", "7", "13", 1, kept, 0, SIZE, IDC_SET_TILE_DIP},
      {"cell size 129", "129", "7", "13", 1, kept, 0, SIZE, IDC_SET_TILE_DIP},
      {"cell size beyond 16 bits", "65600", "7", "13", 1, kept, 0, SIZE, IDC_SET_TILE_DIP},
      {"cell size and gap wrong", "47", "21", "13", 1, kept, 0, SIZE, IDC_SET_TILE_DIP},
      {"gap 21", "64", "21", "13", 1, kept, 2, GAP, IDC_SET_GAP},
      {"gap empty", "64", "", "13", 1, kept, 2, GAP, IDC_SET_GAP},
      {"margin 41", "64", "20", "41", 1, kept, 2, MARGIN, IDC_SET_MARGIN},
      {"no key", "64", "7", "40", 1, 0, 0, "開くキーの組み合わせを入力してください。",
       IDC_SET_HOTKEY},
      {"A alone", "64", "7", "13", 1, 'A', 0,
       "Ctrl・Alt・Shift のどれかと組み合わせてください(F1〜F24 は単独でも使えます)。",
       IDC_SET_HOTKEY},
      {"held by another program", "64", "7", "13", 1,
       hotkey_word(HOTKEYF_CONTROL | HOTKEYF_SHIFT, VK_F7), 0,
       "このキーの組み合わせはほかのアプリが使っています。", IDC_SET_HOTKEY},
  };
  const auto dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog->set_text(IDC_SET_TILE_DIP, c.dip);
    dialog->set_text(IDC_SET_GAP, c.gap);
    dialog->set_text(IDC_SET_MARGIN, c.margin);
    dialog->select(IDC_SET_OPEN_KEY, c.open_key);
    set_hotkey(*dialog, c.key);
    dialog->click(IDOK);
    EXPECT_EQ(take_box(), c.text);
    EXPECT_TRUE(wait_until([&] { return focused(*dialog) == dialog->item(c.focus); }));
    EXPECT_EQ(shown_page(*dialog), c.page);
    EXPECT_TRUE(dialog->open());
  }
  UnregisterHotKey(other.hwnd(), 5);
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  expect_unsaved();
}

// Every page's fields changed and OK pressed: config.json holds them, and
// the window summoned with the new open key has the new cells and theme.
TEST_F(E2eSettings, OkSavesEveryPageAndTheNextSummonShowsIt) {
  const auto dialog = open_settings(0);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_SET_TILE_DIP, " +96 ");
  dialog->select(IDC_SET_THEME, 1);
  dialog->select(IDC_SET_CLOSE_DELAY, 5);
  dialog->click(IDC_SET_HIDE_FROM_CAPTURE);
  ASSERT_TRUE(wait_until([&] { return !dialog->checked(IDC_SET_HIDE_FROM_CAPTURE); }));
  dialog->select(IDC_SET_OPEN_KEY, 1);
  set_hotkey(*dialog, hotkey_word(HOTKEYF_CONTROL | HOTKEYF_SHIFT, VK_F9));
  dialog->select(IDC_SET_NAME_LINE, 8);
  dialog->click(IDC_SET_OUTLINE_NONE);
  dialog->select(IDC_SET_BORDER_PX, 2);
  dialog->select(IDC_SET_HOVER_PX, 0);
  dialog->select(IDC_SET_HOVER_LIGHT, 5);
  dialog->set_text(IDC_SET_GAP, "0");
  dialog->set_text(IDC_SET_MARGIN, "40");
  dialog->click(IDC_SET_SHOW_NAME);
  ASSERT_TRUE(wait_until([&] { return !dialog->checked(IDC_SET_SHOW_NAME); }));
  dialog->select(IDC_SET_TEXT_BAND, 0);
  dialog->set_text(IDC_SET_EXCLUDED, " a.exe \r\n\r\nB.EXE\r\nb.exe\r\n");
  const auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  const model::Settings& s = saved->settings;
  EXPECT_EQ(s.tile_dip, 96);
  EXPECT_EQ(s.theme, model::Theme::night);
  EXPECT_EQ(s.close_delay_ms, 1000);
  EXPECT_FALSE(s.hide_from_capture);
  EXPECT_EQ(s.open_key, model::OpenKey(model::OpenKeyCombo{MOD_CONTROL | MOD_SHIFT, VK_F9}));
  EXPECT_EQ(s.name_line, 1.75f);
  EXPECT_EQ(s.name_outline, std::nullopt);
  EXPECT_EQ(s.border_px, 3);
  EXPECT_EQ(s.hover_border_px, 1);
  EXPECT_EQ(s.hover_light, 40);
  EXPECT_EQ(s.tile_gap, 0);
  EXPECT_EQ(s.outer_margin, 40);
  EXPECT_FALSE(s.tile_look.show_name);
  EXPECT_FALSE(s.tile_look.show_icon);
  EXPECT_EQ(s.tile_look.text_band, std::nullopt);
  EXPECT_EQ(s.excluded, (std::vector<std::string>{"a.exe", "B.EXE"}));
  EXPECT_EQ(s.fonts, settings_config().settings.fonts);
  EXPECT_EQ(s.background, settings_config().settings.background);
  EXPECT_EQ(s.custom_colors.size(), 16u);
  EXPECT_EQ(saved->library, settings_config().library);

  ASSERT_TRUE(sync_with(window_));
  if (is_visible(window_)) {
    ASSERT_TRUE(toggle_to(window_, false));
  }
  ASSERT_TRUE(xdotool("key ctrl+shift+F9"));
  ASSERT_TRUE(wait_visible(window_, true)) << "the new open key summons the window";
  EXPECT_TRUE(wait_painted_in_front(window_, model::Theme::night));
  const auto info = window_info(window_);
  ASSERT_TRUE(info);
  const layout::Size size = layout::window_size(metrics());
  EXPECT_EQ(info->width(), size.width) << "cells of 96 with no gap and a margin of 40";
  EXPECT_EQ(info->height(), size.height);
  ASSERT_TRUE(toggle_to(window_, false));
  ASSERT_TRUE(xdotool("key ctrl+alt+F11"));
  pump_for(500ms);
  EXPECT_FALSE(is_visible(window_)) << "the old open key is given up";
}

// The window shown in the bottom-right corner of the work area, given larger
// cells: it grows where it stands as far as the work area lets it, then
// moves in, and its last row and column stay in reach.
TEST_F(E2eSettings, ALargerCellSizeKeepsTheWindowInsideTheWorkArea) {
  const RECT area = work_area();
  ASSERT_TRUE(toggle_to(window_, false));
  ASSERT_TRUE(toggle_at_to(window_, area.right - 1, area.bottom - 1, true));
  ASSERT_TRUE(wait_painted_in_front(window_, config_.settings.theme));
  const auto before = window_info(window_);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->rect.right, area.right) << "shown in the corner";
  ASSERT_EQ(before->rect.bottom, area.bottom);
  origin_ = POINT{before->rect.left, before->rect.top};

  const auto dialog = open_settings(0);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_SET_TILE_DIP, "128");
  const auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->settings.tile_dip, 128);

  const layout::Size size = layout::window_size(metrics());
  ASSERT_GT(size.width, before->width());
  std::optional<WindowInfo> after;
  EXPECT_TRUE(wait_until([&] {
    after = window_info(window_);
    return after && after->width() == size.width && after->height() == size.height;
  })) << "the window takes the size of the larger cells";
  ASSERT_TRUE(after);
  EXPECT_EQ(after->rect.right, area.right) << "past the right edge of the work area";
  EXPECT_EQ(after->rect.bottom, area.bottom) << "past the bottom edge, into the taskbar";
  EXPECT_GE(after->rect.left, area.left);
  EXPECT_GE(after->rect.top, area.top);
}

// The colour picker as a user fills it: red, green and blue typed into its
// fields, then OK.
bool pick_colour(DWORD process_id, model::Color colour) {
  std::optional<DialogProbe> picker;
  wait_until([&] {
    for (const MessageBoxInfo& box : message_boxes(process_id))
      if (GetDlgItem(box.hwnd, COLOUR_RED_FIELD)) picker = DialogProbe(box.hwnd);
    return picker.has_value();
  });
  if (!picker) return false;
  for (int i = 0; i < 3; ++i)
    picker->set_text(COLOUR_RED_FIELD + i, std::to_string(colour >> (16 - 8 * i) & 0xFF));
  PostMessageW(picker->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return wait_dialog_closed(*picker);
}

// The three swatches of the dialog take the colours picked and show them;
// the outline's なし shows its text again; OK saves the colours.
TEST_F(E2eSettings, ColoursPickedShowInTheirSwatchesAndAreSaved) {
  config_.settings.name_outline = 0x000000;
  start_shown();
  const auto dialog = open_settings(2);
  ASSERT_TRUE(dialog);
  // Inside the frame, clear of a text in the middle.
  const auto swatch_shows = [&](const DialogProbe& on, int id, model::Color colour) {
    const RECT r = on.screen_rect(id);
    return wait_until([&] { return near_colour(screen_pixel(r.left + 3, r.top + 3), colour, 2); });
  };
  dialog->click(IDC_SET_BORDER_PICK);
  ASSERT_TRUE(pick_colour(program_->id(), 0x123456));
  EXPECT_TRUE(swatch_shows(*dialog, IDC_SET_BORDER_SWATCH, 0x123456));
  dialog->click(IDC_SET_HOVER_PICK);
  ASSERT_TRUE(pick_colour(program_->id(), 0xC08040));
  EXPECT_TRUE(swatch_shows(*dialog, IDC_SET_HOVER_SWATCH, 0xC08040));

  ASSERT_TRUE(click(POINT{dialog->screen_rect(IDC_SET_PAGES).left + 12,
                          dialog->screen_rect(IDC_SET_PAGES).top + 8}));
  ASSERT_TRUE(xdotool("key Right"));
  ASSERT_TRUE(wait_until([&] { return dialog->visible(IDC_SET_OUTLINE_SWATCH); }));
  dialog->click(IDC_SET_OUTLINE_PICK);
  ASSERT_TRUE(pick_colour(program_->id(), 0x20E0A0));
  EXPECT_TRUE(swatch_shows(*dialog, IDC_SET_OUTLINE_SWATCH, 0x20E0A0));
  auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.tile_border, 0x123456u);
  EXPECT_EQ(saved->settings.hover_border, 0xC08040u);
  EXPECT_EQ(saved->settings.name_outline, 0x20E0A0u);

  const auto again = open_settings(1);
  ASSERT_TRUE(again);
  again->click(IDC_SET_OUTLINE_NONE);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_TRUE(swatch_shows(*again, IDC_SET_OUTLINE_SWATCH,
                           GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face)))
      << "the dialog's face behind なし";
  saved = press_ok(*again);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.name_outline, std::nullopt);
}

// 設定... of the background opens the background dialog on the working
// background; a cancelled one changes nothing, a chosen colour shows in the
// label and is saved.
TEST_F(E2eSettings, TheBackgroundChosenInItsDialogShowsInTheLabelAndIsSaved) {
  const auto dialog = open_settings(2);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(dialog->enabled(IDC_SET_BACKGROUND));
  dialog->click(IDC_SET_BACKGROUND);
  auto chooser = wait_dialog(program_->id(), L"背景");
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->checked(IDC_BACK_COLOR));
  EXPECT_FALSE(chooser->enabled(IDC_BACK_FOLLOW) && chooser->visible(IDC_BACK_FOLLOW))
      << "the global background follows nothing";
  chooser->click(IDC_BACK_NONE);
  chooser->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*chooser));
  EXPECT_EQ(dialog->text(IDC_SET_BACKGROUND_TEXT), "色 #8E8E8E");

  dialog->click(IDC_SET_BACKGROUND);
  chooser = wait_dialog(program_->id(), L"背景");
  ASSERT_TRUE(chooser);
  chooser->click(IDC_BACK_CHOOSE);
  ASSERT_TRUE(pick_colour(program_->id(), 0x204060));
  chooser->click(IDOK);
  ASSERT_TRUE(wait_dialog_closed(*chooser));
  EXPECT_EQ(dialog->text(IDC_SET_BACKGROUND_TEXT), "色 #204060");
  const auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.background, model::Background(model::BackgroundColor{0x204060}));
}

// A font button opens the font picker on the slot's font; the size chosen
// there shows in the slot's label and is saved; a cancelled picker changes
// nothing.
TEST_F(E2eSettings, AFontPickedShowsInItsLabelAndIsSaved) {
  const auto dialog = open_settings(1);
  ASSERT_TRUE(dialog);
  const auto wait_picker = [&] {
    std::optional<DialogProbe> picker;
    wait_until([&] {
      for (const MessageBoxInfo& box : message_boxes(program_->id()))
        if (GetDlgItem(box.hwnd, FONT_SIZE_FIELD)) picker = DialogProbe(box.hwnd);
      return picker.has_value();
    });
    return picker;
  };
  dialog->click(IDC_SET_FONT_TAB);
  auto picker = wait_picker();
  ASSERT_TRUE(picker);
  PostMessageW(picker->hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(wait_dialog_closed(*picker));
  EXPECT_EQ(dialog->text(IDC_SET_FONT_TAB_TEXT), options::font_spec_text(config_.settings.fonts.tab));

  dialog->click(IDC_SET_FONT_TITLE);
  picker = wait_picker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->text(FONT_FACE_FIELD), "Tahoma");
  const std::vector<std::string> sizes = picker->entries(FONT_SIZE_FIELD);
  const auto twelve = std::find(sizes.begin(), sizes.end(), "12");
  ASSERT_NE(twelve, sizes.end());
  picker->select(FONT_SIZE_FIELD, static_cast<int>(twelve - sizes.begin()));
  PostMessageW(picker->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(wait_dialog_closed(*picker));
  model::FontSpec picked{"Tahoma", 12.0f, true, false};
  EXPECT_EQ(dialog->text(IDC_SET_FONT_TITLE_TEXT), options::font_spec_text(picked));
  const auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.fonts.title, picked);
  EXPECT_EQ(saved->settings.fonts.tab, settings_config().settings.fonts.tab);
}

// The key field knows no Windows key: an open key with it is shown without
// it, and an OK that leaves the field as shown keeps the stored key whole.
TEST_F(E2eSettings, AnOpenKeyWithTheWindowsKeySurvivesAnOkThatLeftItAlone) {
  const model::OpenKey with_win = model::OpenKeyCombo{MOD_WIN | MOD_CONTROL, VK_F5};
  config_.settings.open_key = with_win;
  start_shown();
  auto dialog = open_settings(0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->selected_text(IDC_SET_OPEN_KEY), "キーの組み合わせ");
  EXPECT_EQ(hotkey(*dialog), hotkey_word(HOTKEYF_CONTROL, VK_F5));
  dialog->set_text(IDC_SET_GAP, "8");
  auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.tile_gap, 8);
  EXPECT_EQ(saved->settings.open_key, with_win);

  // Typed anew, the field's combination is what it shows.
  dialog = open_settings(0);
  ASSERT_TRUE(dialog);
  set_hotkey(*dialog, hotkey_word(HOTKEYF_CONTROL, VK_F6));
  saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings.open_key, model::OpenKey(model::OpenKeyCombo{MOD_CONTROL, VK_F6}));
}

class E2eSettingsBackup : public E2eSettings {
 protected:
  void TearDown() override {
    std::error_code ignored;
    for (const auto& path : made_) std::filesystem::remove(path, ignored);
    E2eSettings::TearDown();
  }
  std::filesystem::path temp_file(const wchar_t* name) {
    made_.push_back(std::filesystem::temp_directory_path() / name);
    std::filesystem::remove(made_.back());
    return made_.back();
  }
  std::vector<std::filesystem::path> made_;
};

// A backup made from the 詳細 page, the configuration changed, and the
// backup restored from the same page: the dialog closes, the window says so
// and config.json is the configuration backed up.
TEST_F(E2eSettingsBackup, ABackupMadeFromTheDialogIsRestoredFromIt) {
  config_.library.tabs[0].items.push_back(tile(model::ItemKind::url, "例", "https://example.invalid/", 0, 0));
  start_shown();
  const model::Config backed_up = config_;
  const std::filesystem::path archive = temp_file(L"vorlapan-settings-backup.zip");
  auto dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  dialog->click(IDC_SET_BACKUP);
  const auto files = wait_file_dialog();
  ASSERT_TRUE(files);
  SYSTEMTIME today{};
  GetLocalTime(&today);
  wchar_t proposed[MAX_PATH] = {};
  SendMessageW(file_name_edit(*files), WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(proposed));
  EXPECT_EQ(to_utf8(proposed), backup::default_file_name(today.wYear, today.wMonth, today.wDay));
  ASSERT_TRUE(choose_file(archive));
  EXPECT_EQ(take_box(), "バックアップしました");
  EXPECT_TRUE(wait_until([&] { return dialog->enabled(IDC_SET_BACKUP); }));
  EXPECT_TRUE(dialog->enabled(IDOK));
  EXPECT_EQ(dialog->text(IDC_SET_STATUS), "");
  const auto bytes = read_file(archive);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->starts_with("PK\x03\x04"));

  dialog->set_text(IDC_SET_GAP, "9");
  auto saved = press_ok(*dialog);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->settings.tile_gap, 9);

  dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_SET_MARGIN, "30");
  dialog->click(IDC_SET_RESTORE);
  EXPECT_EQ(answer_box(IDYES), RESTORE_QUESTION);
  ASSERT_TRUE(choose_file(archive));
  EXPECT_TRUE(wait_dialog_closed(*dialog)) << "a finished restore closes the dialog";
  EXPECT_EQ(take_box(), "リストアしました");
  saved = saved_change();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->settings, backed_up.settings) << "neither the gap saved since nor the margin typed";
  EXPECT_EQ(saved->library, backed_up.library);
  EXPECT_TRUE(path_exists(data_file(L"config.before-restore.json")));
}

// Two backups on one day under the proposed name: the file dialog asks
// before the first is replaced, and once that is answered Yes the archive
// is the second backup, of the configuration as saved since.
TEST_F(E2eSettingsBackup, ASecondBackupOfTheDayReplacesTheFirstOnceAskedAndAnswered) {
  const std::filesystem::path archive = temp_file(L"vorlapan-twice.zip");
  auto dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  dialog->click(IDC_SET_BACKUP);
  ASSERT_TRUE(choose_file(archive));
  EXPECT_EQ(take_box(), "バックアップしました");
  ASSERT_TRUE(wait_until([&] { return dialog->enabled(IDOK); }));
  dialog->set_text(IDC_SET_GAP, "9");
  ASSERT_TRUE(press_ok(*dialog));

  dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  dialog->click(IDC_SET_BACKUP);
  const auto files = wait_file_dialog();
  ASSERT_TRUE(files);
  SendMessageW(file_name_edit(*files), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(archive.wstring().c_str()));
  PostMessageW(files->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // The system's question, over the file dialog.
  std::optional<MessageBoxInfo> question;
  wait_until([&] {
    for (MessageBoxInfo& box : message_boxes(program_->id()))
      if (box.hwnd != files->hwnd() && GetDlgItem(box.hwnd, IDYES)) question = std::move(box);
    return question.has_value();
  });
  ASSERT_TRUE(question) << "no question before the file is replaced";
  PostMessageW(question->hwnd, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
  ASSERT_TRUE(wait_dialog_closed(*files));
  EXPECT_EQ(take_box(), "バックアップしました");

  const auto bytes = read_file(archive);
  ASSERT_TRUE(bytes);
  test::MemoryArchive source(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  auto read = zip::Archive::open(source);
  ASSERT_TRUE(read);
  const auto text = read->read("config.json");
  ASSERT_TRUE(text);
  const auto backed_up = model::config_from_json(std::string(text->begin(), text->end()));
  ASSERT_TRUE(backed_up) << backed_up.error();
  EXPECT_EQ(backed_up->settings.tile_gap, 9) << "the archive is the second backup";
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
}

// Archives that are no backup of this program: each is refused with its
// text over the dialog, which stays open with its edits, and config.json is
// untouched. Answering No to the question opens no file dialog.
TEST_F(E2eSettingsBackup, HostileArchivesAreRefusedWithTheirMessages) {
  const auto archive_of = [&](const wchar_t* name, const backup::Manifest& manifest) {
    const std::filesystem::path path = temp_file(name);
    const std::vector<std::uint8_t> zip = test::craft_zip(
        {test::CraftedEntry::deflated("manifest.json",
                                      test::bytes_of(backup::manifest_to_json(manifest))),
         test::CraftedEntry::deflated("config.json",
                                      test::bytes_of(model::config_to_json(config_)))});
    EXPECT_TRUE(write_file(path, std::string(zip.begin(), zip.end())));
    return path;
  };
  backup::Manifest other{1, "Other", "1.0", "2026-12-26T09:05:07+09:00", {}, {}};
  backup::Manifest newer{2, "Vorlapan", "9.0", "2026-12-26T09:05:07+09:00", {}, {}};
  const std::filesystem::path not_zip = temp_file(L"vorlapan-not-a-zip.zip");
  ASSERT_TRUE(write_file(not_zip, "PK\x05\x06 is no archive"));
  const struct {
    std::filesystem::path archive;
    std::string text;
  } cases[] = {
      {not_zip, std::string(backup::NOT_A_BACKUP)},
      {archive_of(L"vorlapan-other.zip", other), std::string(backup::NOT_A_BACKUP)},
      {archive_of(L"vorlapan-newer.zip", newer),
       "新しい版の Vorlapan で作られたバックアップです(形式 2)"},
  };

  const auto dialog = open_settings(3);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_SET_GAP, "11");
  dialog->click(IDC_SET_RESTORE);
  EXPECT_EQ(answer_box(IDNO), RESTORE_QUESTION);
  EXPECT_FALSE(wait_file_dialog(1s)) << "no file dialog after No";
  for (const auto& c : cases) {
    SCOPED_TRACE(to_utf8(c.archive.wstring()));
    dialog->click(IDC_SET_RESTORE);
    EXPECT_EQ(answer_box(IDYES), RESTORE_QUESTION);
    ASSERT_TRUE(choose_file(c.archive));
    EXPECT_EQ(take_box(), c.text);
    EXPECT_TRUE(dialog->open());
    EXPECT_TRUE(wait_until([&] { return dialog->enabled(IDC_SET_RESTORE); }));
    EXPECT_EQ(dialog->text(IDC_SET_GAP), "11");
  }
  expect_unsaved();
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  expect_unsaved();
}

}  // namespace
}  // namespace e2e
