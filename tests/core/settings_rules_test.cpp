/*
 * Runs the settings_rules functions over tables of inputs and expected results, with no state
 * shared between the tests. The first table covers typed cell sizes, the second the exchange of
 * modifier bits and control flags. The last covers the check that turns a list selection, a
 * control word and the stored key into a new key or a warning. That check relies on the word
 * layout pinned by the second test: flags in the high byte, key in the low byte.
 */
#include "core/settings_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using settings_rules::check_open_key;

// White space around the number is dropped, U+3000 included, and one plus sign or leading zeros
// are accepted. The rest must be ASCII digits alone, so "6 4" and full-width digits give 0. A
// number too big for 16 bits also gives 0 and is neither wrapped nor clamped: 65535 stays, 65536
// becomes 0.
TEST(SettingsCellSize, TakesTheTypedNumberAndCountsEverythingElseAsZero) {
  const struct {
    const char* typed;
    std::uint16_t dip;
  } cases[] = {
      {" 64 ", 64},     {"+64", 64},    {"0128", 128},     {"\u3000" "96\u3000", 96},
      {"\t48\n", 48},   {"", 0},        {"   ", 0},        {"-5", 0},
      {"abc", 0},       {"6 4", 0},     {"++64", 0},       {"+", 0},
      {"65535", 65535}, {"65536", 0},   {"99999999999", 0}, {"６４", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(settings_rules::parse_cell_size(c.typed), c.dip) << c.typed;
}

// In modifiers Alt is 1, Ctrl 2 and Shift 4; in the control's flags Shift is 1, Ctrl 2 and Alt 4.
// Alt+Shift, 1 | 4, therefore maps to itself.
TEST(SettingsHotKeyFlags, ExchangeAltAndShiftAndDropWhatTheOtherSideLacks) {
  const struct {
    std::uint32_t modifiers;
    std::uint8_t flags;
  } both_ways[] = {
      {0, 0}, {1, 4}, {2, 2}, {4, 1}, {1 | 2 | 4, 1 | 2 | 4}, {1 | 4, 4 | 1},
  };
  for (const auto& c : both_ways) {
    EXPECT_EQ(settings_rules::hotkey_flags_of(c.modifiers), c.flags) << c.modifiers;
    EXPECT_EQ(settings_rules::modifiers_of(c.flags), c.modifiers) << int(c.flags);
  }
  // Bit 8 means the Windows key on one side and an extended key on the other, so it must be masked
  // out both ways or one would turn into the other.
  EXPECT_EQ(settings_rules::hotkey_flags_of(8 | 2), 2) << "the Windows key is not shown";
  EXPECT_EQ(settings_rules::modifiers_of(8 | 2), 2u) << "the extended-key flag is no modifier";
  EXPECT_EQ(settings_rules::hotkey_word_of(model::OpenKeyCombo{8 | 2, 0x74}), 0x0274);
  // Alt becomes flag 4 and 0x14B is cut to 0x4B. Without the cut, the key's bit 0x100 would run
  // into the flags and give 0x054B.
  EXPECT_EQ(settings_rules::hotkey_word_of(model::OpenKeyCombo{1, 0x14B}), 0x044B)
      << "the control holds one byte of key";
  EXPECT_EQ(settings_rules::hotkey_word_of(model::OpenKeyDoubleCtrl{}), 0);
  EXPECT_EQ(settings_rules::hotkey_word_of(model::OpenKeyOff{}), 0);
}

TEST(SettingsOpenKey, EachListEntryAndControlWordGivesItsKeyOrItsWarning) {
  const std::string NO_KEY = "開くキーの組み合わせを入力してください。";
  const std::string NO_MODIFIER =
      "Ctrl・Alt・Shift のどれかと組み合わせてください(F1〜F24 は単独でも使えます)。";
  // Its control word is 0x0274, the same as for plain Ctrl+F5. The check needs the stored key to
  // tell an untouched control from a new choice, and must then return the stored key with its
  // Windows bit.
  const model::OpenKey win_ctrl_f5 = model::OpenKeyCombo{8 | 2, 0x74};
  const model::OpenKey ctrl_alt_k = model::OpenKeyCombo{2 | 1, 'K'};
  const model::OpenKey ctrl_alt_home = model::OpenKeyCombo{2 | 1, 0x24};
  const struct {
    const char* what;
    int selection;
    std::uint16_t word;
    model::OpenKey stored;
    std::expected<settings_rules::CheckedOpenKey, std::string> checked;
  } cases[] = {
      {"double Ctrl", 0, 0x0641, ctrl_alt_k, settings_rules::CheckedOpenKey{model::OpenKeyDoubleCtrl{}}},
      {"no selection", -1, 0, ctrl_alt_k, settings_rules::CheckedOpenKey{model::OpenKeyDoubleCtrl{}}},
      {"off with a combination still shown", 2, 0x0641, ctrl_alt_k,
       settings_rules::CheckedOpenKey{model::OpenKeyOff{}}},
      {"empty control", 1, 0, ctrl_alt_k, std::unexpected(NO_KEY)},
      {"flags but no key", 1, 0x0200, ctrl_alt_k, std::unexpected(NO_KEY)},
      {"A alone", 1, 'A', model::OpenKeyOff{}, std::unexpected(NO_MODIFIER)},
      {"F5 alone", 1, 0x74, model::OpenKeyOff{},
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{0, 0x74}, true}},
      {"F24 alone", 1, 0x87, model::OpenKeyOff{},
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{0, 0x87}, true}},
      {"F25 is no function key", 1, 0x88, model::OpenKeyOff{}, std::unexpected(NO_MODIFIER)},
      {"Shift+Alt+L, new", 1, 0x0500 | 'L', ctrl_alt_k,
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{4 | 1, 'L'}, true}},
      {"extended flag ignored", 1, 0x0A00 | 'L', ctrl_alt_k,
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{2, 'L'}, true}},
      {"the stored combination, untouched", 1, 0x0600 | 'K', ctrl_alt_k,
       settings_rules::CheckedOpenKey{ctrl_alt_k, false}},
      {"the stored Ctrl+Alt+Home retyped, the extended flag set", 1, 0x0E24, ctrl_alt_home,
       settings_rules::CheckedOpenKey{ctrl_alt_home, false}},
      {"Ctrl+Alt+Home with the extended flag, new", 1, 0x0E24, ctrl_alt_k,
       settings_rules::CheckedOpenKey{ctrl_alt_home, true}},
      {"a Windows-key combination shown as it was", 1, 0x0274, win_ctrl_f5,
       settings_rules::CheckedOpenKey{win_ctrl_f5, false}},
      {"a Windows-key combination changed", 1, 0x0275, win_ctrl_f5,
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{2, 0x75}, true}},
      {"the control's word of another kind's stored key", 1, 0x0274, model::OpenKeyDoubleCtrl{},
       settings_rules::CheckedOpenKey{model::OpenKeyCombo{2, 0x74}, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto checked = check_open_key(c.selection, c.word, c.stored);
    // Stops the test on a mismatch, because the lines below read the value or the error of both
    // sides, and each may be read only when it is present.
    ASSERT_EQ(checked.has_value(), c.checked.has_value());
    if (!checked) {
      EXPECT_EQ(checked.error(), c.checked.error());
      continue;
    }
    EXPECT_EQ(checked->key, c.checked->key);
    EXPECT_EQ(checked->needs_trial, c.checked->needs_trial);
    // Only combinations that need a trial are looked at, since an untouched stored key may rightly
    // keep its Windows bit.
    if (const auto* combo = std::get_if<model::OpenKeyCombo>(&checked->key);
        combo && c.checked->needs_trial) {
      EXPECT_EQ(combo->modifiers & 8u, 0u) << "a read combination never has the Windows key";
    }
  }
}

}  // namespace
