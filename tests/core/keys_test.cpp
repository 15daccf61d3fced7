#include "core/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using keys::KeyCombo;
using keys::KeyStroke;
using Codes = std::vector<keys::Modifier>;
using Strokes = std::vector<KeyStroke>;

constexpr KeyStroke key(std::uint16_t vk) { return {vk, false}; }
constexpr KeyStroke ext(std::uint16_t vk) { return {vk, true}; }

// What a parse gave, in the words the user would see: the display text of a
// combination or of an error.
std::string outcome(const std::expected<KeyCombo, keys::KeyError>& parsed) {
  return parsed ? "ok: " + keys::combo_text(*parsed) : keys::key_error_text(parsed.error());
}

// --- The key-name table ------------------------------------------------------

TEST(KeyNames, GroupsHoldTheirRowsInTableOrder) {
  struct GroupCase {
    std::uint8_t group;
    std::size_t first_position;  // the key picker's command id minus one
    std::size_t rows;
    std::string_view first;
    std::string_view last;
  };
  const GroupCase cases[] = {
      {0, 0, 26, "A", "Z"},
      {1, 26, 10, "0", "9"},
      {2, 36, 24, "F1", "F24"},
      {3, 60, 15, "Enter", "Right"},
      {4, 75, 12, ";", "vkE2"},
      {5, 87, 16, "Numpad0", "NumpadEnter"},
      {6, 103, 7, "Browser_Back", "Browser_Home"},
      {7, 110, 7, "Volume_Mute", "Media_Play_Pause"},
      {8, 117, 4, "Launch_Mail", "Launch_App2"},
      {9, 121, 12, "vk1C", "Sleep"},
  };
  for (const GroupCase& c : cases) {
    const std::size_t last_position = c.first_position + c.rows - 1;
    ASSERT_LT(last_position, keys::KEY_NAMES.size());
    for (std::size_t i = c.first_position; i <= last_position; ++i) {
      EXPECT_EQ(keys::KEY_NAMES[i].group, c.group) << keys::KEY_NAMES[i].name;
    }
    EXPECT_EQ(keys::KEY_NAMES[c.first_position].name, c.first);
    EXPECT_EQ(keys::KEY_NAMES[last_position].name, c.last);
  }
  EXPECT_EQ(keys::KEY_GROUP_CAPTIONS[0], "A〜Z");
  EXPECT_EQ(keys::KEY_GROUP_CAPTIONS[9], "IME・その他");
}

// Key tiles send these codes to other programs, so each row is checked
// against the list written out here rather than against the table itself.
TEST(KeyNames, EveryRowHasItsVirtualKeyAndExtendedFlag) {
  struct Row {
    std::string_view name;
    std::uint16_t vk;
    bool extended;
  };
  constexpr bool E = true;
  constexpr bool N = false;
  const Row rows[] = {
      {"A", 0x41, N}, {"B", 0x42, N}, {"C", 0x43, N}, {"D", 0x44, N}, {"E", 0x45, N},
      {"F", 0x46, N}, {"G", 0x47, N}, {"H", 0x48, N}, {"I", 0x49, N}, {"J", 0x4A, N},
      {"K", 0x4B, N}, {"L", 0x4C, N}, {"M", 0x4D, N}, {"N", 0x4E, N}, {"O", 0x4F, N},
      {"P", 0x50, N}, {"Q", 0x51, N}, {"R", 0x52, N}, {"S", 0x53, N}, {"T", 0x54, N},
      {"U", 0x55, N}, {"V", 0x56, N}, {"W", 0x57, N}, {"X", 0x58, N}, {"Y", 0x59, N},
      {"Z", 0x5A, N},
      {"0", 0x30, N}, {"1", 0x31, N}, {"2", 0x32, N}, {"3", 0x33, N}, {"4", 0x34, N},
      {"5", 0x35, N}, {"6", 0x36, N}, {"7", 0x37, N}, {"8", 0x38, N}, {"9", 0x39, N},
      {"F1", 0x70, N}, {"F2", 0x71, N}, {"F3", 0x72, N}, {"F4", 0x73, N}, {"F5", 0x74, N},
      {"F6", 0x75, N}, {"F7", 0x76, N}, {"F8", 0x77, N}, {"F9", 0x78, N}, {"F10", 0x79, N},
      {"F11", 0x7A, N}, {"F12", 0x7B, N}, {"F13", 0x7C, N}, {"F14", 0x7D, N},
      {"F15", 0x7E, N}, {"F16", 0x7F, N}, {"F17", 0x80, N}, {"F18", 0x81, N},
      {"F19", 0x82, N}, {"F20", 0x83, N}, {"F21", 0x84, N}, {"F22", 0x85, N},
      {"F23", 0x86, N}, {"F24", 0x87, N},
      {"Enter", 0x0D, N}, {"Tab", 0x09, N}, {"Esc", 0x1B, N}, {"Space", 0x20, N},
      {"Backspace", 0x08, N}, {"Delete", 0x2E, E}, {"Insert", 0x2D, E}, {"Home", 0x24, E},
      {"End", 0x23, E}, {"PgUp", 0x21, E}, {"PgDn", 0x22, E}, {"Up", 0x26, E},
      {"Down", 0x28, E}, {"Left", 0x25, E}, {"Right", 0x27, E},
      {";", 0xBA, N}, {"=", 0xBB, N}, {",", 0xBC, N}, {"-", 0xBD, N}, {".", 0xBE, N},
      {"/", 0xBF, N}, {"`", 0xC0, N}, {"[", 0xDB, N}, {"\\", 0xDC, N}, {"]", 0xDD, N},
      {"'", 0xDE, N}, {"vkE2", 0xE2, N},
      {"Numpad0", 0x60, N}, {"Numpad1", 0x61, N}, {"Numpad2", 0x62, N},
      {"Numpad3", 0x63, N}, {"Numpad4", 0x64, N}, {"Numpad5", 0x65, N},
      {"Numpad6", 0x66, N}, {"Numpad7", 0x67, N}, {"Numpad8", 0x68, N},
      {"Numpad9", 0x69, N}, {"NumpadDot", 0x6E, N}, {"NumpadDiv", 0x6F, E},
      {"NumpadMult", 0x6A, N}, {"NumpadAdd", 0x6B, N}, {"NumpadSub", 0x6D, N},
      {"NumpadEnter", 0x0D, E},
      {"Browser_Back", 0xA6, E}, {"Browser_Forward", 0xA7, E}, {"Browser_Refresh", 0xA8, E},
      {"Browser_Stop", 0xA9, E}, {"Browser_Search", 0xAA, E}, {"Browser_Favorites", 0xAB, E},
      {"Browser_Home", 0xAC, E},
      {"Volume_Mute", 0xAD, E}, {"Volume_Down", 0xAE, E}, {"Volume_Up", 0xAF, E},
      {"Media_Next", 0xB0, E}, {"Media_Prev", 0xB1, E}, {"Media_Stop", 0xB2, E},
      {"Media_Play_Pause", 0xB3, E},
      {"Launch_Mail", 0xB4, E}, {"Launch_Media", 0xB5, E}, {"Launch_App1", 0xB6, E},
      {"Launch_App2", 0xB7, E},
      {"vk1C", 0x1C, N}, {"vk1D", 0x1D, N}, {"vk15", 0x15, N}, {"vkF0", 0xF0, N},
      {"vkF3", 0xF3, N}, {"AppsKey", 0x5D, E}, {"PrintScreen", 0x2C, E}, {"Pause", 0x13, N},
      {"ScrollLock", 0x91, N}, {"CapsLock", 0x14, N}, {"NumLock", 0x90, E},
      {"Sleep", 0x5F, N},
  };
  ASSERT_EQ(std::size(rows), keys::KEY_NAMES.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const keys::KeyName& row = keys::KEY_NAMES[i];
    EXPECT_EQ(row.name, rows[i].name) << "row " << i;
    EXPECT_EQ(row.vk, rows[i].vk) << rows[i].name;
    EXPECT_EQ(row.extended, rows[i].extended) << rows[i].name;
  }
}

// A typo in the table (a repeated name, a wrong flag on a shared vk) shows up
// as a row that does not come back as itself.
TEST(KeyNames, EveryRowIsFoundByItsNameAndNamedBack) {
  for (const keys::KeyName& row : keys::KEY_NAMES) {
    const std::optional<KeyStroke> stroke = keys::key_from_name(row.name);
    ASSERT_TRUE(stroke.has_value()) << row.name;
    EXPECT_EQ(*stroke, (KeyStroke{row.vk, row.extended})) << row.name;
    EXPECT_EQ(keys::key_name(row.vk, row.extended), row.name);
  }
}

TEST(KeyNames, LabelsDifferFromNamesOnlyForTheImeAndJapaneseKeys) {
  struct LabelCase {
    std::string_view name;
    std::string_view label;
  };
  const LabelCase cases[] = {
      {"vkE2", "\\ ろ (vkE2)"}, {"vk1C", "変換 (vk1C)"}, {"vk1D", "無変換 (vk1D)"},
      {"vk15", "かな (vk15)"},  {"vkF0", "英数 (vkF0)"}, {"vkF3", "半角/全角 (vkF3)"},
  };
  std::size_t relabelled = 0;
  for (const keys::KeyName& row : keys::KEY_NAMES) {
    if (row.label == row.name) continue;
    ++relabelled;
    const auto expected = std::ranges::find(cases, row.name, &LabelCase::name);
    ASSERT_NE(expected, std::end(cases)) << row.name;
    EXPECT_EQ(row.label, expected->label);
  }
  EXPECT_EQ(relabelled, std::size(cases));
}

// --- Looking up names --------------------------------------------------------

TEST(KeysModifierFromName, AcceptsTheSixSpellingsInAnyAsciiCase) {
  struct ModifierCase {
    std::string_view name;
    std::optional<keys::Modifier> code;
  };
  const ModifierCase cases[] = {
      {"ctrl", keys::CTRL},       {"CONTROL", keys::CTRL}, {"Alt", keys::ALT},
      {"sHiFt", keys::SHIFT},     {"win", keys::WIN},      {"LWin", keys::WIN},
      {"rwin", std::nullopt},     {"menu", std::nullopt},  {"", std::nullopt},
      {" ctrl", std::nullopt},     // callers trim
      {"ｃｔｒｌ", std::nullopt},  // full-width letters are not ASCII
  };
  for (const ModifierCase& c : cases) EXPECT_EQ(keys::modifier_from_name(c.name), c.code) << c.name;
}

TEST(KeysKeyFromName, FindsNamesAndAliasesIgnoringAsciiCase) {
  struct KeyCase {
    std::string_view name;
    KeyStroke stroke;
  };
  const KeyCase cases[] = {
      {"a", key(0x41)},
      {"escape", key(0x1B)},
      {"ESC", key(0x1B)},
      {"bs", key(0x08)},
      {"del", ext(0x2E)},
      {"Ins", ext(0x2D)},
      {"f24", key(0x87)},
      {"numpadenter", ext(0x0D)},
      {"\\", key(0xDC)},
      {"VKE2", key(0xE2)},
      {"media_play_pause", ext(0xB3)},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys::key_from_name(c.name), c.stroke) << c.name;
}

TEST(KeysKeyFromName, VkCodesTakeTheFlagOfTheFirstRowWithThatVk) {
  struct KeyCase {
    std::string_view name;
    KeyStroke stroke;
  };
  const KeyCase cases[] = {
      {"vk0D", key(0x0D)},  // "Enter" comes before "NumpadEnter"
      {"vk2e", ext(0x2E)},  // like "Delete"
      {"VK41", key(0x41)}, {"vkD", key(0x0D)},
      {"vk1", key(0x01)},  {"vk07", key(0x07)},  // in no row
      {"vkFE", key(0xFE)}, {"vk5b", key(0x5B)},  // no row has VK_LWIN, so not extended
  };
  for (const KeyCase& c : cases) EXPECT_EQ(keys::key_from_name(c.name), c.stroke) << c.name;
}

TEST(KeysKeyFromName, EverythingElseIsUnknown) {
  // Callers trim, so a blank around a name makes it unknown here.
  const std::string_view cases[] = {
      "vk00", "vkFF", "vk123",  "vkG1", "vk",   "vk0",    "vk+1", "vk-1", "vk 1", "k1",
      "",     "Foo",  "Enter ", "Ａ",   "\xff", "vk\xff", "Ctrl", "Win",  "Plus", "+",
  };
  for (std::string_view name : cases) {
    EXPECT_EQ(keys::key_from_name(name), std::nullopt) << name;
  }
}

TEST(KeysKeyName, NamesTheFirstRowMatchingBothVkAndFlag) {
  struct NameCase {
    KeyStroke stroke;
    std::string_view name;
  };
  const NameCase cases[] = {
      {ext(0x0D), "NumpadEnter"}, {key(0x0D), "Enter"}, {ext(0x2E), "Delete"},
      {key(0x2E), "vk2E"},        {key(0x07), "vk07"},  {key(0x01), "vk01"},
      {key(0x00), "vk00"},        {ext(0xFF), "vkFF"},  {key(0x1234), "vk1234"},
      {key(0xFFFF), "vkFFFF"},    {key(0xE2), "vkE2"},  {ext(0x41), "vk41"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(keys::key_name(c.stroke.vk, c.stroke.extended), c.name);
  }
}

// --- Parsing combination texts ---------------------------------------------

struct ComboCase {
  std::string_view text;
  Codes modifiers;
  Strokes keys;
};

TEST(KeysParseCombo, ReadsModifiersThenKeys) {
  const ComboCase cases[] = {
      {" ctrl + SHIFT + a ", {0, 2}, {key(0x41)}},
      {"Shift+Ctrl+Ctrl+F5", {0, 2}, {key(0x74)}},
      {"Win", {3}, {}},
      {"lwin+control+alt+shift", {0, 1, 2, 3}, {}},
      {"Ctrl+A+B", {0}, {key(0x41), key(0x42)}},
      {"A+a+A", {}, {key(0x41), key(0x41), key(0x41)}},
      {"\u3000Alt\u3000+\tTab\n", {1}, {key(0x09)}},
      {"vk0d+NumpadEnter", {}, {key(0x0D), ext(0x0D)}},
  };
  for (const ComboCase& c : cases) {
    const auto parsed = keys::parse_combo(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << outcome(parsed);
    EXPECT_EQ(*parsed, (KeyCombo{c.modifiers, c.keys})) << c.text;
  }
}

struct ErrorCase {
  std::string_view text;
  keys::KeyError error;
};

TEST(KeysParseCombo, ReportsTheOffendingPartAsWritten) {
  const ErrorCase cases[] = {
      {"", keys::Empty{}},
      {"   ", keys::Empty{}},
      {"\u3000\t\r\n", keys::Empty{}},
      {"A+Ctrl", keys::ModifierAfterKey{"Ctrl"}},
      {"Ctrl+A+ shift ", keys::ModifierAfterKey{"shift"}},
      {"Ctrl+Foo", keys::UnknownKey{"Foo"}},
      {"Ctrl+", keys::UnknownKey{""}},
      {"Ctrl++A", keys::UnknownKey{""}},  // the plus key has no name
      {"+", keys::UnknownKey{""}},
      {"Foo+Ctrl", keys::UnknownKey{"Foo"}},  // the first fault counts
      {"Ctrl+rwin", keys::UnknownKey{"rwin"}},
      {"Ctrl+\xff\xfe", keys::UnknownKey{"\xff\xfe"}},
      {"Ctrl + Ｆ５ ", keys::UnknownKey{"Ｆ５"}},
  };
  for (const ErrorCase& c : cases) {
    const auto parsed = keys::parse_combo(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text << ": " << outcome(parsed);
  }
}

TEST(KeysParseCombo, HugeTextsParseOrFailLikeShortOnes) {
  std::string many_keys = "Ctrl";
  for (int i = 0; i < 20000; ++i) many_keys += "+A";
  const auto parsed = keys::parse_combo(many_keys);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->keys.size(), 20000u);

  const std::string long_name(100000, 'x');
  EXPECT_EQ(keys::parse_combo("Ctrl+" + long_name).error(),
            keys::KeyError(keys::UnknownKey{long_name}));
  EXPECT_EQ(keys::parse_combo(std::string(100000, ' ')).error(), keys::KeyError(keys::Empty{}));
  EXPECT_EQ(keys::parse_combo(std::string(100000, '+')).error(),
            keys::KeyError(keys::UnknownKey{""}));
}

TEST(KeysParseComboChecked, ModifiersComeFromTheBoxesOnly) {
  struct CheckedCase {
    Codes codes;
    std::string_view text;
    std::string_view outcome;
  };
  const CheckedCase cases[] = {
      {{2, 0, 2}, "Alt+X", "修飾キーはチェックで指定してください: Alt"},
      {{2, 0, 2}, " x ", "ok: Ctrl+Shift+X"},
      {{1}, "", "ok: Alt"},
      {{}, "", "キーを入力してください"},
      {{}, " \u3000 ", "キーを入力してください"},
      {{}, "Del+End", "ok: Delete+End"},
      {{3}, "A+", "知らないキー名です: "},
      {{}, "Foo+Alt", "知らないキー名です: Foo"},
      {{}, "A+ control", "修飾キーはチェックで指定してください: control"},
      {{0, 9}, "", "ok: Ctrl"},  // 9 is no modifier code
      {{200}, "", "キーを入力してください"},
  };
  for (const CheckedCase& c : cases) {
    EXPECT_EQ(outcome(keys::parse_combo_checked(c.codes, c.text)), c.outcome) << c.text;
  }
}

TEST(KeysParseComboChecked, KeepsCodesSortedAndDistinct) {
  const auto parsed = keys::parse_combo_checked(Codes{3, 1, 3, 0}, "F1");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, (KeyCombo{{0, 1, 3}, {key(0x70)}}));
}

// --- Splitting and joining for the properties dialog -------------------------

TEST(KeysSplitModifiers, LeadingModifiersBecomeCodes) {
  struct SplitCase {
    std::string_view text;
    Codes modifiers;
    std::string_view key_text;
  };
  const SplitCase cases[] = {
      {"Ctrl+Alt+Del+Ctrl", {0, 1}, "Del+Ctrl"},
      {"ctrl + shift + a", {0, 2}, "a"},
      {"Shift+Ctrl+Shift", {0, 2}, ""},
      {"", {}, ""},
      {" \u3000 ", {}, ""},
      {"Foo+Bar", {}, "Foo+Bar"},
      {"Win+ Foo + ", {3}, "Foo+"},
      {"Ctrl++A", {0}, "+A"},
      {"A", {}, "A"},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(keys::split_modifiers(c.text),
              (keys::ComboSplit{c.modifiers, std::string(c.key_text)}))
        << c.text;
  }
}

TEST(KeysJoinComboText, AppendsThePickedKey) {
  struct JoinCase {
    std::string_view text;
    std::string_view key_name;
    std::string_view joined;
  };
  const JoinCase cases[] = {
      {"  ", "F1", "F1"},     {" A ", "F1", "A+F1"},
      {"", "Enter", "Enter"}, {"A+", "B", "A++B"},  // the text is not checked here
      {"A", " B ", "A+ B "},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(keys::join_combo_text(c.text, c.key_name), c.joined);
}

// --- Display and error texts -------------------------------------------------

TEST(KeysComboText, ShowsTheCanonicalForm) {
  struct TextCase {
    std::string_view text;
    std::string_view shown;
  };
  const TextCase cases[] = {
      {" ctrl + SHIFT + a ", "Ctrl+Shift+A"},
      {"Shift+Ctrl+Ctrl+F5", "Ctrl+Shift+F5"},
      {"control+lwin+escape", "Ctrl+Win+Esc"},
      {"win", "Win"},
      {"vk0d", "Enter"},
      {"vk2e+bs+ins", "Delete+Backspace+Insert"},
      {"vk07+vkE2", "vk07+vkE2"},
      {"alt+vk5B", "Alt+vk5B"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(outcome(keys::parse_combo(c.text)), "ok: " + std::string(c.shown));
}

TEST(KeysComboText, HandBuiltCombinationsShowModifiersInCodeOrder) {
  EXPECT_EQ(keys::combo_text(KeyCombo{{3, 0, 0}, {key(0x41)}}), "Ctrl+Win+A");
  EXPECT_EQ(keys::combo_text(KeyCombo{}), "");
}

TEST(KeysKeyErrorText, NamesTheOffendingPieceOfTheText) {
  struct ErrorTextCase {
    keys::KeyError error;
    std::string_view text;
  };
  const ErrorTextCase cases[] = {
      {keys::Empty{}, "キーを入力してください"},
      {keys::UnknownKey{"Foo"}, "知らないキー名です: Foo"},
      {keys::UnknownKey{""}, "知らないキー名です: "},
      {keys::ModifierAfterKey{"Ctrl"}, "修飾キーは先頭に書いてください: Ctrl"},
      {keys::ModifierInText{"Alt"}, "修飾キーはチェックで指定してください: Alt"},
  };
  for (const ErrorTextCase& c : cases) EXPECT_EQ(keys::key_error_text(c.error), c.text);
}

// --- Sending and the open key ------------------------------------------------

TEST(KeysSendEvents, HoldsModifiersAroundKeysTypedInTurn) {
  struct EventCase {
    std::string_view text;
    std::vector<std::uint32_t> events;
  };
  const EventCase cases[] = {
      {"Win+D", {0x100005B, 0x44, 0x10044, 0x101005B}},
      {"Ctrl+A+B", {0xA2, 0x41, 0x10041, 0x42, 0x10042, 0x100A2}},
      {"Ctrl", {0xA2, 0x100A2}},
      {"NumpadEnter", {0x100000D, 0x101000D}},
      {"Win+Shift+Alt+Ctrl+Tab",
       {0xA2, 0xA4, 0xA0, 0x100005B, 0x09, 0x10009, 0x101005B, 0x100A0, 0x100A4, 0x100A2}},
  };
  for (const EventCase& c : cases) {
    const auto parsed = keys::parse_combo(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(keys::send_events(*parsed), c.events) << c.text;
  }
}

// Combinations built by hand need not keep the order: each modifier is
// pressed once and released once, and a code that names no modifier (which
// would index past the table of modifier keys) is left out.
TEST(KeysSendEvents, HandBuiltModifiersAreReadBySet) {
  EXPECT_EQ(keys::send_events(KeyCombo{{2, 0, 2}, {}}),
            (std::vector<std::uint32_t>{0xA2, 0xA0, 0x100A0, 0x100A2}));
  EXPECT_EQ(keys::send_events(KeyCombo{{7, 255, 1}, {key(0x41)}}),
            (std::vector<std::uint32_t>{0xA4, 0x41, 0x10041, 0x100A4}));
  EXPECT_EQ(keys::combo_text(KeyCombo{{7, 255, 1}, {key(0x41)}}), "Alt+A");
  EXPECT_TRUE(keys::send_events(KeyCombo{}).empty());
}

TEST(KeysIsValidOpenKey, NeedsAModifierUnlessAFunctionKey) {
  struct OpenKeyCase {
    std::uint32_t modifiers;
    std::uint32_t vk;
    bool valid;
  };
  const OpenKeyCase cases[] = {
      {0, 0x70, true},      {0, 0x87, true},     {0, 0x6F, false}, {0, 0x88, false},
      {0, 0x41, false},     {2, 0x41, true},     {1, 0x41, true},  {4, 0x41, true},
      {8, 0x41, true},      {2, 0, false},       {0, 0, false},    {0x4000, 0x41, false},
      {0x4002, 0x41, true}, {0x10, 0x41, false},
  };
  for (const OpenKeyCase& c : cases) {
    EXPECT_EQ(keys::is_valid_open_key(c.modifiers, c.vk), c.valid) << c.modifiers << " " << c.vk;
  }
}

// --- Pasted texts ------------------------------------------------------------

TEST(KeysWithCrlfLineEnds, EveryLineEndsInCrLfAndLoneCrsStay) {
  struct LineCase {
    std::string_view text;
    std::string_view pasted;
  };
  const LineCase cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"lf\ncrlf\r\nlone\rcr", "lf\r\ncrlf\r\nlone\rcr"},
      {"\n\n", "\r\n\r\n"},
      {"\r\r\n", "\r\r\n"},  // the first CR ends no line
      {"\r\n\n\r", "\r\n\r\n\r"},
      {"end\r", "end\r"},
      {"日本語\n行", "日本語\r\n行"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(keys::with_crlf_line_ends(c.text), c.pasted) << testing::PrintToString(c.text);
  }
}

}  // namespace
