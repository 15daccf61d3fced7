/*
 * Runs the modal settings dialog on a snapshot of the configuration and returns a full set of
 * edits, a restored backup or a cancellation. Fonts, colours and the background are kept in
 * SettingsState and change as the user picks them, while the other values stay in their controls
 * until OK reads and checks them. Backup and restore run in a worker that answers with a posted
 * message, and meanwhile commands other than Cancel are ignored. If the dialog closes first, the
 * answer is redirected to the owner window.
 */
#include "app/dialogs/settings.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backup/backup.h"
#include "app/dialogs/background.h"
#include "app/dialogs/dialog.h"
#include "app/dialogs/settings_ids.h"
#include "app/store.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/background.h"
#include "core/backup.h"
#include "core/options.h"
#include "core/settings_rules.h"

namespace settings {
namespace {

// A new open-key combination is tried out under this id on the dialog, so
// that the window's own hot-key stays registered meanwhile.
constexpr int HOTKEY_TEST_ID = 0x7000;

// Every entry is a control id, the bare numbers included. show_page shows and hides controls by
// these lists alone, so a control missing from its page's list would keep its visibility when the
// page changes.
constexpr int PAGE_0[] = {1230, IDC_SET_TILE_DIP,    1231, IDC_SET_THEME,
                          1232, IDC_SET_CLOSE_DELAY, 1233, IDC_SET_AUTOSTART,
                          1256, IDC_SET_OPEN_KEY,    IDC_SET_HOTKEY, IDC_SET_HIDE_FROM_CAPTURE};
constexpr int PAGE_1[] = {IDC_SET_FONT_TITLE,      IDC_SET_FONT_TITLE_TEXT,
                          IDC_SET_FONT_TAB_ACTIVE, IDC_SET_FONT_TAB_ACTIVE_TEXT,
                          IDC_SET_FONT_TAB,        IDC_SET_FONT_TAB_TEXT,
                          IDC_SET_FONT_NAME,       IDC_SET_FONT_NAME_TEXT,
                          1234,                    IDC_SET_NAME_LINE,
                          1235,                    1252,
                          IDC_SET_OUTLINE_SWATCH,  IDC_SET_OUTLINE_PICK,
                          IDC_SET_OUTLINE_NONE};
constexpr int PAGE_2[] = {1236,
                          IDC_SET_BORDER_SWATCH,
                          IDC_SET_BORDER_PICK,
                          1237,
                          IDC_SET_BORDER_PX,
                          1238,
                          1239,
                          IDC_SET_HOVER_SWATCH,
                          IDC_SET_HOVER_PICK,
                          1240,
                          IDC_SET_HOVER_PX,
                          1241,
                          1242,
                          IDC_SET_HOVER_LIGHT,
                          1243,
                          1244,
                          IDC_SET_GAP,
                          1245,
                          1246,
                          IDC_SET_MARGIN,
                          1247,
                          1248,
                          IDC_SET_BACKGROUND_TEXT,
                          IDC_SET_BACKGROUND,
                          IDC_SET_SHOW_NAME,
                          IDC_SET_SHOW_ICON,
                          IDC_SET_SHOW_BORDER,
                          IDC_SET_SHOW_BG,
                          1263,
                          IDC_SET_TEXT_BAND};
constexpr int PAGE_3[] = {1249, IDC_SET_EXCLUDED, IDC_SET_BACKUP, IDC_SET_RESTORE,
                          IDC_SET_STATUS};
// The position is the page number and also the index of the tab, so the order has to match
// PAGE_NAMES.
constexpr std::array<std::span<const int>, PAGE_COUNT> PAGE_CONTROLS = {PAGE_0, PAGE_1, PAGE_2,
                                                                        PAGE_3};
// Positions in PAGE_CONTROLS of the pages on_ok turns to when it refuses a field; they have to
// move along if the pages are reordered.
constexpr std::size_t PAGE_GENERAL = 0;
constexpr std::size_t PAGE_TILES = 2;

// Entry 1 is the night theme both when fill_lists selects it and when on_ok reads it back.
constexpr std::array<std::string_view, 2> THEMES = {"ライト", "ナイト"};
// The order has to agree with settings_rules::open_key_entry, which selects an entry, and
// OPEN_KEY_COMBO, which is compared with the selection.
constexpr std::array<std::string_view, 3> OPEN_KEYS = {"Ctrl を 2 回", "キーの組み合わせ", "なし"};
// Entry i stands for i + 1 pixels: a width of 3 selects entry 2, and on_ok reads it back as 2 + 1.
constexpr std::array<std::string_view, 5> WIDTHS = {"1", "2", "3", "4", "5"};
// Chosen and read back by position through options::text_band_index and text_band_from_index, so
// the order has to agree with theirs.
constexpr std::array<std::string_view, 6> BANDS = {"なし", "100%", "80%", "60%", "40%", "20%"};

// The font buttons with their labels, in page order.
struct FontSlot {
  int button;
  int label;
  // A pointer to a member of FontSet, so that one loop can read or replace the right font through
  // fonts.*font.
  model::FontSpec model::FontSet::*font;
};
constexpr FontSlot FONT_SLOTS[] = {
    {IDC_SET_FONT_TITLE, IDC_SET_FONT_TITLE_TEXT, &model::FontSet::title},
    {IDC_SET_FONT_TAB_ACTIVE, IDC_SET_FONT_TAB_ACTIVE_TEXT, &model::FontSet::tab_active},
    {IDC_SET_FONT_TAB, IDC_SET_FONT_TAB_TEXT, &model::FontSet::tab},
    {IDC_SET_FONT_NAME, IDC_SET_FONT_NAME_TEXT, &model::FontSet::name},
};

// The working copy of what the user picks. The snapshot is held by reference and has to outlive
// this object, which it does as the parameter of open().
struct SettingsState {
  explicit SettingsState(const model::Config& snapshot) : config(snapshot) {}
  const model::Config& config;
  std::size_t start_page = 0;
  HWND owner = nullptr;
  model::FontSet fonts;
  // None means no outline, which is different from black, a colour with the value 0.
  std::optional<model::Color> name_outline;
  dialog::CustomColors custom_colors{};  // COLORREFs while the dialog is open
  model::Background background;
  model::Color tile_border = 0;
  model::Color hover_border = 0;
  // Stays Cancelled until on_ok or a finished restore puts its own outcome here.
  SettingsOutcome result = Cancelled{};
  // True from the start of a worker until its answer arrives or is handed to the owner.
  bool busy = false;
  // Where the running worker answers; handed to the owner when the dialog
  // closes before the answer came.
  std::shared_ptr<backup::ReplyTo> reply_to;
};

// Null until WM_INITDIALOG has stored the pointer; a dialog gets some messages before that.
SettingsState* state_of(HWND dialog) {
  return reinterpret_cast<SettingsState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Brings a missing selection, -1, to the first entry and one past the end to the last: with n = 5,
// -1 gives 0 and 7 gives 4. n has to be at least 1, as clamp needs an upper bound not below the
// lower.
std::size_t clamped_selection(HWND dialog, int id, std::size_t n) {
  return static_cast<std::size_t>(
      std::clamp(dialog::selection(dialog, id), 0, static_cast<int>(n) - 1));
}

// Only the lower end is bounded here: no selection, -1, becomes entry 0.
std::size_t selection_or_first(HWND dialog, int id) {
  return static_cast<std::size_t>(std::max(dialog::selection(dialog, id), 0));
}

// Keeps the order of the values, so that combo entry i is values[i] and an index is enough to read
// the choice back.
template <class T, std::size_t N, class Format>
std::vector<std::string> texts_of(const std::array<T, N>& values, Format format) {
  std::vector<std::string> texts;
  for (const T& value : values) texts.push_back(format(value));
  return texts;
}

void fill_lists(HWND dialog, const model::Settings& s) {
  dialog::fill_combo(dialog, IDC_SET_THEME, THEMES, s.theme == model::Theme::night ? 1 : 0);
  dialog::fill_combo(dialog, IDC_SET_OPEN_KEY, OPEN_KEYS,
                     static_cast<std::size_t>(settings_rules::open_key_entry(s.open_key)));
  dialog::fill_combo(dialog, IDC_SET_NAME_LINE,
                     texts_of(options::LINE_SPACINGS, options::format_factor),
                     options::line_spacing_index(s.name_line));
  dialog::fill_combo(dialog, IDC_SET_HOVER_LIGHT,
                     texts_of(options::HOVER_LIGHTS,
                              [](std::uint8_t v) { return std::to_string(v); }),
                     options::hover_light_index(s.hover_light));
  // A stored width outside 1 to 5 is shown as the nearest one: 0 selects "1" and 9 selects "5". OK
  // then saves the width shown.
  const auto width_entry = [](std::uint8_t px) {
    return static_cast<std::size_t>(std::clamp<int>(px, 1, 5) - 1);
  };
  dialog::fill_combo(dialog, IDC_SET_BORDER_PX, WIDTHS, width_entry(s.border_px));
  dialog::fill_combo(dialog, IDC_SET_HOVER_PX, WIDTHS, width_entry(s.hover_border_px));
  dialog::fill_combo(dialog, IDC_SET_CLOSE_DELAY,
                     texts_of(options::CLOSE_DELAYS_MS, options::format_seconds),
                     options::close_delay_index(s.close_delay_ms));
  dialog::fill_combo(dialog, IDC_SET_TEXT_BAND, BANDS,
                     options::text_band_index(s.tile_look.text_band));
}

void show_font_labels(HWND dialog, const model::FontSet& fonts) {
  for (const FontSlot& slot : FONT_SLOTS)
    dialog::set_text(dialog, slot.label, options::font_spec_text(fonts.*slot.font));
}

void init_dialog(HWND dialog, SettingsState& state) {
  const model::Settings& s = state.config.settings;
  const HWND tabs = GetDlgItem(dialog, IDC_SET_PAGES);
  for (std::size_t i = 0; i < PAGE_COUNT; ++i) {
    // A local copy, because pszText points to a writable buffer; the tab control copies the text
    // during the call.
    std::wstring name = win::to_utf16(PAGE_NAMES[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = name.data();
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // After the tabs are inserted, because show_page selects one of them.
  show_page(dialog, std::min(state.start_page, PAGE_COUNT - 1));
  dialog::set_text(dialog, IDC_SET_TILE_DIP, std::to_string(s.tile_dip));
  std::string excluded;
  for (const std::string& program : s.excluded) {
    // A multi-line edit field breaks lines at CR LF, not at LF alone. The break goes between
    // programs, so the text does not end with an empty line.
    if (!excluded.empty()) excluded += "\r\n";
    excluded += program;
  }
  dialog::set_text(dialog, IDC_SET_EXCLUDED, excluded);
  fill_lists(dialog, s);
  dialog::check(dialog, IDC_SET_AUTOSTART, s.autostart);
  dialog::check(dialog, IDC_SET_HIDE_FROM_CAPTURE, s.hide_from_capture);
  // The hot-key control takes one word, with the virtual key in the low byte and the modifier
  // flags in the high byte.
  SendDlgItemMessageW(dialog, IDC_SET_HOTKEY, HKM_SETHOTKEY,
                      settings_rules::hotkey_word_of(s.open_key), 0);
  // The field takes input only while a combination is the open key; on_command keeps to this rule
  // when the selection changes.
  dialog::enable(dialog, IDC_SET_HOTKEY,
                 std::holds_alternative<model::OpenKeyCombo>(s.open_key));
  show_font_labels(dialog, state.fonts);
  dialog::set_text(dialog, IDC_SET_GAP, std::to_string(s.tile_gap));
  dialog::set_text(dialog, IDC_SET_MARGIN, std::to_string(s.outer_margin));
  // Taken from the state and not from the settings, as edit_background does after each change.
  dialog::set_text(dialog, IDC_SET_BACKGROUND_TEXT,
                   background::describe(state.background));
  dialog::enable(dialog, IDC_SET_BACKGROUND, background::BUILT);
  dialog::check(dialog, IDC_SET_SHOW_NAME, s.tile_look.show_name);
  dialog::check(dialog, IDC_SET_SHOW_ICON, s.tile_look.show_icon);
  dialog::check(dialog, IDC_SET_SHOW_BORDER, s.tile_look.show_border);
  dialog::check(dialog, IDC_SET_SHOW_BG, s.tile_look.show_bg);
}

// A check that failed: its page, its warning, then the focus in its field.
bool refuse(HWND dialog, std::size_t page, std::string_view text, int field) {
  // The page comes first, so that the field is visible when the focus goes to it.
  show_page(dialog, page);
  util::message_box(dialog, text, MB_ICONWARNING);
  dialog::focus(dialog, field);
  // Returns false in every case, so that on_ok can refuse and return in one statement.
  return false;
}

// Whether no other program holds the combination: registered for a moment
// on the dialog and given up at once.
bool combination_free(HWND dialog, const model::OpenKeyCombo& combo) {
  // This also fails for a combination that this program holds itself, so on_ok tries it only when
  // needs_trial is set.
  if (!RegisterHotKey(dialog, HOTKEY_TEST_ID, combo.modifiers | MOD_NOREPEAT, combo.vk))
    return false;
  UnregisterHotKey(dialog, HOTKEY_TEST_ID);
  return true;
}

// Checks the fields that can be wrong one after another and stops at the first refusal, with
// state.result untouched. Only when all have passed is the edit put together. The return value
// tells on_command whether to close the dialog.
bool on_ok(HWND dialog, SettingsState& state) {
  const std::uint16_t dip =
      settings_rules::parse_cell_size(dialog::get_text(dialog, IDC_SET_TILE_DIP));
  if (const auto checked = options::check_cell_size(dip); !checked)
    return refuse(dialog, PAGE_GENERAL, checked.error(), IDC_SET_TILE_DIP);
  const auto gap = options::parse_tile_gap(dialog::get_text(dialog, IDC_SET_GAP));
  if (!gap) return refuse(dialog, PAGE_TILES, gap.error(), IDC_SET_GAP);
  const auto margin = options::parse_outer_margin(dialog::get_text(dialog, IDC_SET_MARGIN));
  if (!margin) return refuse(dialog, PAGE_TILES, margin.error(), IDC_SET_MARGIN);
  // The hot-key word is in the low 16 bits of the result.
  const auto word = static_cast<std::uint16_t>(
      SendDlgItemMessageW(dialog, IDC_SET_HOTKEY, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
  const auto open_key = settings_rules::check_open_key(
      dialog::selection(dialog, IDC_SET_OPEN_KEY), word, state.config.settings.open_key);
  if (!open_key) return refuse(dialog, PAGE_GENERAL, open_key.error(), IDC_SET_HOTKEY);
  // The trial comes last, after the checks that need only the fields. std::get throws unless the
  // key is a combination, so needs_trial has to imply one.
  if (open_key->needs_trial &&
      !combination_free(dialog, std::get<model::OpenKeyCombo>(open_key->key)))
    return refuse(dialog, PAGE_GENERAL, "このキーの組み合わせはほかのアプリが使っています。",
                  IDC_SET_HOTKEY);

  // Nothing is refused from here on. The edit carries each value whether or not the user changed
  // it.
  SettingsEdit edit;
  edit.tile_dip = dip;
  edit.theme = dialog::selection(dialog, IDC_SET_THEME) == 1 ? model::Theme::night
                                                              : model::Theme::light;
  edit.excluded = options::parse_exe_list(dialog::get_text(dialog, IDC_SET_EXCLUDED));
  edit.autostart = dialog::checked(dialog, IDC_SET_AUTOSTART);
  edit.fonts = state.fonts;
  // Back from COLORREFs to the byte order of the configuration; open() did the opposite swap.
  edit.custom_colors = dialog::swap_rgb16(state.custom_colors);
  edit.name_line = options::line_spacing_at(selection_or_first(dialog, IDC_SET_NAME_LINE));
  edit.tile_border = state.tile_border;
  edit.hover_border = state.hover_border;
  edit.hover_light = options::hover_light_at(selection_or_first(dialog, IDC_SET_HOVER_LIGHT));
  // Clamped before the 1 is added, so the width lies between 1 and 5 even with nothing selected.
  edit.border_px =
      static_cast<std::uint8_t>(clamped_selection(dialog, IDC_SET_BORDER_PX, WIDTHS.size()) + 1);
  edit.hover_border_px =
      static_cast<std::uint8_t>(clamped_selection(dialog, IDC_SET_HOVER_PX, WIDTHS.size()) + 1);
  edit.tile_gap = static_cast<std::uint8_t>(*gap);
  edit.outer_margin = static_cast<std::uint8_t>(*margin);
  edit.close_delay_ms = options::close_delay_at(selection_or_first(dialog, IDC_SET_CLOSE_DELAY));
  edit.background = state.background;
  edit.name_outline = state.name_outline;
  edit.open_key = open_key->key;
  edit.tile_look.show_name = dialog::checked(dialog, IDC_SET_SHOW_NAME);
  edit.tile_look.show_icon = dialog::checked(dialog, IDC_SET_SHOW_ICON);
  edit.tile_look.show_border = dialog::checked(dialog, IDC_SET_SHOW_BORDER);
  edit.tile_look.show_bg = dialog::checked(dialog, IDC_SET_SHOW_BG);
  edit.tile_look.text_band =
      options::text_band_from_index(selection_or_first(dialog, IDC_SET_TEXT_BAND));
  edit.hide_from_capture = dialog::checked(dialog, IDC_SET_HIDE_FROM_CAPTURE);
  state.result = Changed{std::move(edit)};
  return true;
}

// Finds the slot of the button pressed and replaces its font in the state and its label in the
// dialog. Cancelling the chooser changes neither.
void choose_font_for(HWND dialog, SettingsState& state, int button) {
  for (const FontSlot& slot : FONT_SLOTS) {
    if (slot.button != button) continue;
    const auto chosen = dialog::choose_font(dialog, state.fonts.*slot.font, true);
    if (!chosen) return;
    state.fonts.*slot.font = *chosen;
    dialog::set_text(dialog, slot.label, options::font_spec_text(*chosen));
    return;
  }
}

void choose_border_color(HWND dialog, SettingsState& state, bool hover) {
  // A reference into the state, so that the assignment below changes whichever of the two borders
  // was asked for.
  model::Color& color = hover ? state.hover_border : state.tile_border;
  const auto chosen = dialog::choose_color(dialog, state.custom_colors, color);
  if (!chosen) return;
  color = *chosen;
  // The swatch is owner-drawn: invalidating it brings WM_DRAWITEM, and on_draw_item then reads the
  // new colour.
  dialog::invalidate(dialog, hover ? IDC_SET_HOVER_SWATCH : IDC_SET_BORDER_SWATCH);
}

void choose_outline_color(HWND dialog, SettingsState& state) {
  const auto chosen =
      dialog::choose_color(dialog, state.custom_colors, state.name_outline.value_or(0));
  if (!chosen) return;
  state.name_outline = *chosen;
  dialog::invalidate(dialog, IDC_SET_OUTLINE_SWATCH);
}

void edit_background(HWND dialog, SettingsState& state) {
  const model::Background current = state.background;
  std::vector<std::string> in_use = backup::pictures_in_use(state.config);
  // The picture now shown in the dialog may have been picked since it opened and so be absent from
  // the snapshot. Adding it makes it count as in use as well; a path listed twice does no harm to
  // a lookup.
  if (const auto* picture = std::get_if<model::BackgroundImage>(&current))
    in_use.push_back(picture->path);
  const background::BackgroundChoice choice = background::open(
      dialog, current, false, dialog::swap_rgb16(state.custom_colors), in_use);
  const auto* set = std::get_if<background::Set>(&choice);
  // Without a Set both the background and the custom colours stay as they were.
  if (!set) return;
  state.custom_colors = dialog::swap_rgb16(set->custom_colors);
  // Changed in the state alone; the caller of open() sees it only after OK.
  state.background = set->background;
  dialog::set_text(dialog, IDC_SET_BACKGROUND_TEXT,
                   background::describe(state.background));
}

// While a worker runs, OK and both workers' buttons are greyed; キャンセル
// stays, so that a worker that hangs cannot hold the dialog open.
void set_busy(HWND dialog, SettingsState& state, bool busy, std::string_view status) {
  // Greying covers three buttons; on_command reads this flag to ignore the other commands too.
  state.busy = busy;
  for (int id : {IDOK, IDC_SET_BACKUP, IDC_SET_RESTORE}) dialog::enable(dialog, id, !busy);
  dialog::set_text(dialog, IDC_SET_STATUS, status);
}

std::optional<std::filesystem::path> zip_file_dialog(HWND owner, bool save,
                                                     std::string_view initial) {
  // One buffer serves both ways: it holds the proposed name on entry and the chosen path on
  // return. The zero fill ends the proposed name.
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring name = win::to_utf16(initial);
  // Leaves at least one zero at the end, however long the name is.
  std::copy_n(name.begin(), std::min(name.size(), buffer.size() - 1), buffer.begin());
  // Pairs of label and pattern, each ended by a zero. The list needs a second zero at its end,
  // which the literal's own terminator supplies.
  static constexpr wchar_t FILTER[] =
      L"バックアップ (*.zip)\0*.zip\0すべてのファイル\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = FILTER;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  // Added when the user types a name without an extension.
  ofn.lpstrDefExt = L"zip";
  // Saving asks before it replaces a file, and opening accepts only a file that exists.
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST
                   : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // A cancelled dialog and one that failed both count as no choice.
  if (!chosen) return std::nullopt;
  return std::filesystem::path(win::to_utf16(win::to_utf8(buffer.data())));
}

void start_backup(HWND dialog, SettingsState& state) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION zone{};
  const DWORD zone_id = GetTimeZoneInformation(&zone);
  // In minutes, with UTC = local time + bias, so the offset from UTC passed on below is -bias. For
  // Japan a bias of -540 gives +540. For a zone with Bias 300 and DaylightBias -60, summer time
  // gives 240 and so -240.
  const LONG bias = zone.Bias + (zone_id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias
                                                                 : zone.StandardBias);
  const auto destination = zip_file_dialog(
      dialog, true, backup::default_file_name(now.wYear, now.wMonth, now.wDay));
  if (!destination) return;
  // Held by both the request and the state, so that the dialog can still redirect the answer after
  // the worker has started.
  auto reply_to = std::make_shared<backup::ReplyTo>(dialog);
  // The configuration passed is the snapshot, so edits not yet confirmed with OK are not in the
  // backup.
  backup::BackupRequest request{
      state.config, store::config_dir() / L"pictures", *destination,
      backup::created_text(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                           now.wSecond, -bias),
      dialog, reply_to};
  // On failure no answer will come, so the state is left as it was and the dialog stays usable.
  if (!backup::start_backup(std::move(request))) {
    util::message_box(dialog, "バックアップを始められませんでした。", MB_ICONERROR);
    return;
  }
  // Its answer is posted, so it cannot come before this.
  state.reply_to = std::move(reply_to);
  set_busy(dialog, state, true, "バックアップ中…");
}

void start_restore(HWND dialog, SettingsState& state) {
  // Asked before the file dialog opens; "No" here or a cancel there ends the restore before any
  // worker starts.
  if (util::message_box(dialog,
                        "今の設定を、選んだバックアップの内容で置き換えます。よろしいですか?",
                        MB_ICONQUESTION | MB_YESNO) != IDYES)
    return;
  const auto archive = zip_file_dialog(dialog, false, "");
  if (!archive) return;
  auto reply_to = std::make_shared<backup::ReplyTo>(dialog);
  if (!backup::start_restore(backup::RestoreRequest{*archive, store::config_dir(), dialog,
                                                    reply_to})) {
    util::message_box(dialog, "リストアを始められませんでした。", MB_ICONERROR);
    return;
  }
  // Set together with busy, because hand_worker_to_owner needs both to pass the answer on.
  state.reply_to = std::move(reply_to);
  set_busy(dialog, state, true, "リストア中…");
}

// The dialog closes while its worker runs: the answer, also one already
// posted here, goes to the owner instead of being lost with the dialog.
void hand_worker_to_owner(SettingsState& state) {
  // Nothing to hand over unless a worker is still running.
  if (!state.busy || !state.reply_to) return;
  state.reply_to->redirect(state.owner);
  state.busy = false;
}

// Takes the answers of both workers, told apart by the type in the box. Only a successful restore
// closes the dialog; after any other answer it stays open with the user's edits.
void on_backup_done(HWND dialog, SettingsState& state, LPARAM lparam) {
  const auto done = util::take_boxed<backup::BackupDone>(backup::WM_APP_BACKUP_DONE, lparam);
  if (!done) return;
  // Before the answers are told apart, because each of them means that the worker is done.
  set_busy(dialog, state, false, "");
  state.reply_to.reset();
  if (const auto* ok = std::get_if<backup::BackupOk>(done.get())) {
    // Files left out do not make the backup fail, but they turn the notice into a warning that
    // lists them.
    if (ok->skipped.empty()) {
      util::message_box(dialog, "バックアップしました", MB_ICONINFORMATION);
      return;
    }
    std::string text = "バックアップしました。\n入れられなかったファイル:";
    for (const std::string& path : ok->skipped) text += "\n" + path;
    util::message_box(dialog, text, MB_ICONWARNING);
  } else if (const auto* failed = std::get_if<backup::BackupFailed>(done.get())) {
    util::message_box(dialog, failed->error, MB_ICONERROR);
  } else if (auto* restored = std::get_if<backup::RestoreResult>(done.get())) {
    if (!restored->outcome) {
      util::message_box(dialog, restored->outcome.error(), MB_ICONERROR);
      return;
    }
    // Ends the dialog like OK, so that open() returns this outcome. Edits made in the controls are
    // dropped, because on_ok does not run.
    state.result = Restored{std::move(*restored->outcome)};
    dialog::end(dialog, true);
  }
}

bool on_command(HWND dialog, SettingsState& state, int id, int code) {
  // Reported as handled, so that nothing else acts on it. This also stops controls set_busy leaves
  // enabled, such as the font and colour buttons.
  if (state.busy && id != IDCANCEL) return true;
  switch (id) {
    case IDOK:
      // After a refusal the dialog stays open, with the focus in the field at fault.
      if (on_ok(dialog, state)) dialog::end(dialog, true);
      return true;
    case IDCANCEL:
      // Before the dialog ends, while its window can still be told apart from the new receiver of
      // the answer.
      hand_worker_to_owner(state);
      dialog::end(dialog, false);
      return true;
    case IDC_SET_FONT_TITLE:
    case IDC_SET_FONT_TAB_ACTIVE:
    case IDC_SET_FONT_TAB:
    case IDC_SET_FONT_NAME:
      choose_font_for(dialog, state, id);
      return true;
    case IDC_SET_BORDER_PICK:
      choose_border_color(dialog, state, false);
      return true;
    case IDC_SET_HOVER_PICK:
      choose_border_color(dialog, state, true);
      return true;
    case IDC_SET_OUTLINE_PICK:
      choose_outline_color(dialog, state);
      return true;
    case IDC_SET_OUTLINE_NONE:
      state.name_outline.reset();
      dialog::invalidate(dialog, IDC_SET_OUTLINE_SWATCH);
      return true;
    case IDC_SET_BACKGROUND:
      edit_background(dialog, state);
      return true;
    case IDC_SET_BACKUP:
      start_backup(dialog, state);
      return true;
    case IDC_SET_RESTORE:
      start_restore(dialog, state);
      return true;
    case IDC_SET_OPEN_KEY: {
      // The combo box sends other notifications under the same id, such as opening its list; only
      // a changed selection matters here.
      if (code != CBN_SELCHANGE) return false;
      const bool combo =
          dialog::selection(dialog, IDC_SET_OPEN_KEY) == settings_rules::OPEN_KEY_COMBO;
      dialog::enable(dialog, IDC_SET_HOTKEY, combo);
      // Moves on to the field where the combination has to be typed next.
      if (combo) dialog::focus(dialog, IDC_SET_HOTKEY);
      return true;
    }
    default:
      return false;
  }
}

bool on_draw_item(const SettingsState& state, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_SET_BORDER_SWATCH:
      dialog::draw_swatch(item, state.tile_border, "");
      return true;
    case IDC_SET_HOVER_SWATCH:
      dialog::draw_swatch(item, state.hover_border, "");
      return true;
    case IDC_SET_OUTLINE_SWATCH:
      // Unlike the borders, the outline can be none, so the optional itself is passed, with a text
      // to go with it.
      dialog::draw_swatch(item, state.name_outline, "なし");
      return true;
    default:
      return false;
  }
}

INT_PTR CALLBACK dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<SettingsState*>(lparam);
    if (!state) return TRUE;
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
    init_dialog(dialog, *state);
    // Leaves the choice of the first focus to the dialog manager.
    return TRUE;
  }
  SettingsState* state = state_of(dialog);
  switch (message) {
    case WM_COMMAND:
      return state && on_command(dialog, *state, LOWORD(wparam), HIWORD(wparam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!state || !header || header->idFrom != IDC_SET_PAGES ||
          header->code != static_cast<UINT>(TCN_SELCHANGE))
        return FALSE;
      // TCN_SELCHANGE comes after the change, so this is already the new page.
      const LRESULT page = SendDlgItemMessageW(dialog, IDC_SET_PAGES, TCM_GETCURSEL, 0, 0);
      // With no tab selected the result is -1, which would turn into a huge index; page 0 is shown
      // instead.
      show_page(dialog, page < 0 ? 0 : static_cast<std::size_t>(page));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      return state && item && on_draw_item(*state, *item);
    }
    case backup::WM_APP_BACKUP_DONE:
      // Without a state the answer is still taken out of the message, so that its box is freed.
      if (state)
        on_backup_done(dialog, *state, lparam);
      else
        util::take_boxed<backup::BackupDone>(message, lparam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Selects the tab and shows its controls while hiding those of the other pages. A page past the
// end becomes the last one.
void show_page(HWND dialog, std::size_t page) {
  page = std::min(page, PAGE_COUNT - 1);
  // Needed when the call does not come from a click on a tab. The message sends no TCN_SELCHANGE,
  // so the procedure is not entered for it again.
  SendDlgItemMessageW(dialog, IDC_SET_PAGES, TCM_SETCURSEL, page, 0);
  for (std::size_t i = 0; i < PAGE_COUNT; ++i)
    for (int id : PAGE_CONTROLS[i]) dialog::show(dialog, id, i == page);
}

// The snapshot is taken by value and lives until the return, as both s and state.config refer to
// it.
SettingsOutcome open(HWND owner, model::Config snapshot, std::size_t page) {
  const model::Settings& s = snapshot.settings;
  SettingsState state(snapshot);
  state.start_page = page;
  state.owner = owner;
  // Slots the configuration does not fill stay white, and the copy below stops at 16, the size of
  // the target. White is the same in both byte orders.
  state.custom_colors.fill(0xFFFFFF);
  std::copy_n(s.custom_colors.begin(), std::min(s.custom_colors.size(), std::size_t{16}),
              state.custom_colors.begin());
  // To COLORREFs, the order in which the state keeps them while the dialog is open.
  state.custom_colors = dialog::swap_rgb16(state.custom_colors);
  state.fonts = s.fonts;
  state.background = s.background;
  state.name_outline = s.name_outline;
  state.tile_border = s.tile_border;
  state.hover_border = s.hover_border;
  const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS),
                                        owner, dlg_proc, reinterpret_cast<LPARAM>(&state));
  // Also taken when the dialog could not be created, which gives -1. Custom colours mixed before a
  // cancel are dropped with the state.
  if (ended != IDOK) return Cancelled{};
  return std::move(state.result);
}

}  // namespace settings
