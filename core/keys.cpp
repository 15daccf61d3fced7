#include "core/keys.h"

#include <algorithm>
#include <utility>

#include "core/text.h"

namespace keys {

namespace {

enum Group : std::uint8_t {
  LETTERS,
  DIGITS,
  FUNCTION_KEYS,
  EDITING,
  SYMBOLS,
  NUMPAD,
  BROWSER,
  MEDIA,
  LAUNCH,
  IME_AND_OTHERS,
};

constexpr std::string_view ESC_ALIASES[] = {"Escape"};
constexpr std::string_view BACKSPACE_ALIASES[] = {"BS"};
constexpr std::string_view DELETE_ALIASES[] = {"Del"};
constexpr std::string_view INSERT_ALIASES[] = {"Ins"};

constexpr KeyName key(std::string_view name, std::uint16_t vk, Group group) {
  return {name, {}, name, vk, group, false};
}

constexpr KeyName ext(std::string_view name, std::uint16_t vk, Group group) {
  KeyName row = key(name, vk, group);
  row.extended = true;
  return row;
}

constexpr KeyName labelled(KeyName row, std::string_view label) {
  row.label = label;
  return row;
}

constexpr KeyName aliased(KeyName row, std::span<const std::string_view> aliases) {
  row.aliases = aliases;
  return row;
}

}  // namespace

constexpr std::array<KeyName, KEY_NAME_COUNT> KEY_NAMES = {{
    key("A", 0x41, LETTERS),
    key("B", 0x42, LETTERS),
    key("C", 0x43, LETTERS),
    key("D", 0x44, LETTERS),
    key("E", 0x45, LETTERS),
    key("F", 0x46, LETTERS),
    key("G", 0x47, LETTERS),
    key("H", 0x48, LETTERS),
    key("I", 0x49, LETTERS),
    key("J", 0x4A, LETTERS),
    key("K", 0x4B, LETTERS),
    key("L", 0x4C, LETTERS),
    key("M", 0x4D, LETTERS),
    key("N", 0x4E, LETTERS),
    key("O", 0x4F, LETTERS),
    key("P", 0x50, LETTERS),
    key("Q", 0x51, LETTERS),
    key("R", 0x52, LETTERS),
    key("S", 0x53, LETTERS),
    key("T", 0x54, LETTERS),
    key("U", 0x55, LETTERS),
    key("V", 0x56, LETTERS),
    key("W", 0x57, LETTERS),
    key("X", 0x58, LETTERS),
    key("Y", 0x59, LETTERS),
    key("Z", 0x5A, LETTERS),

    key("0", 0x30, DIGITS),
    key("1", 0x31, DIGITS),
    key("2", 0x32, DIGITS),
    key("3", 0x33, DIGITS),
    key("4", 0x34, DIGITS),
    key("5", 0x35, DIGITS),
    key("6", 0x36, DIGITS),
    key("7", 0x37, DIGITS),
    key("8", 0x38, DIGITS),
    key("9", 0x39, DIGITS),

    key("F1", 0x70, FUNCTION_KEYS),
    key("F2", 0x71, FUNCTION_KEYS),
    key("F3", 0x72, FUNCTION_KEYS),
    key("F4", 0x73, FUNCTION_KEYS),
    key("F5", 0x74, FUNCTION_KEYS),
    key("F6", 0x75, FUNCTION_KEYS),
    key("F7", 0x76, FUNCTION_KEYS),
    key("F8", 0x77, FUNCTION_KEYS),
    key("F9", 0x78, FUNCTION_KEYS),
    key("F10", 0x79, FUNCTION_KEYS),
    key("F11", 0x7A, FUNCTION_KEYS),
    key("F12", 0x7B, FUNCTION_KEYS),
    key("F13", 0x7C, FUNCTION_KEYS),
    key("F14", 0x7D, FUNCTION_KEYS),
    key("F15", 0x7E, FUNCTION_KEYS),
    key("F16", 0x7F, FUNCTION_KEYS),
    key("F17", 0x80, FUNCTION_KEYS),
    key("F18", 0x81, FUNCTION_KEYS),
    key("F19", 0x82, FUNCTION_KEYS),
    key("F20", 0x83, FUNCTION_KEYS),
    key("F21", 0x84, FUNCTION_KEYS),
    key("F22", 0x85, FUNCTION_KEYS),
    key("F23", 0x86, FUNCTION_KEYS),
    key("F24", 0x87, FUNCTION_KEYS),

    key("Enter", 0x0D, EDITING),
    key("Tab", 0x09, EDITING),
    aliased(key("Esc", 0x1B, EDITING), ESC_ALIASES),
    key("Space", 0x20, EDITING),
    aliased(key("Backspace", 0x08, EDITING), BACKSPACE_ALIASES),
    aliased(ext("Delete", 0x2E, EDITING), DELETE_ALIASES),
    aliased(ext("Insert", 0x2D, EDITING), INSERT_ALIASES),
    ext("Home", 0x24, EDITING),
    ext("End", 0x23, EDITING),
    ext("PgUp", 0x21, EDITING),
    ext("PgDn", 0x22, EDITING),
    ext("Up", 0x26, EDITING),
    ext("Down", 0x28, EDITING),
    ext("Left", 0x25, EDITING),
    ext("Right", 0x27, EDITING),

    key(";", 0xBA, SYMBOLS),
    key("=", 0xBB, SYMBOLS),
    key(",", 0xBC, SYMBOLS),
    key("-", 0xBD, SYMBOLS),
    key(".", 0xBE, SYMBOLS),
    key("/", 0xBF, SYMBOLS),
    key("`", 0xC0, SYMBOLS),
    key("[", 0xDB, SYMBOLS),
    key("\\", 0xDC, SYMBOLS),
    key("]", 0xDD, SYMBOLS),
    key("'", 0xDE, SYMBOLS),
    labelled(key("vkE2", 0xE2, SYMBOLS), "\\ ろ (vkE2)"),

    key("Numpad0", 0x60, NUMPAD),
    key("Numpad1", 0x61, NUMPAD),
    key("Numpad2", 0x62, NUMPAD),
    key("Numpad3", 0x63, NUMPAD),
    key("Numpad4", 0x64, NUMPAD),
    key("Numpad5", 0x65, NUMPAD),
    key("Numpad6", 0x66, NUMPAD),
    key("Numpad7", 0x67, NUMPAD),
    key("Numpad8", 0x68, NUMPAD),
    key("Numpad9", 0x69, NUMPAD),
    key("NumpadDot", 0x6E, NUMPAD),
    ext("NumpadDiv", 0x6F, NUMPAD),
    key("NumpadMult", 0x6A, NUMPAD),
    key("NumpadAdd", 0x6B, NUMPAD),
    key("NumpadSub", 0x6D, NUMPAD),
    ext("NumpadEnter", 0x0D, NUMPAD),

    ext("Browser_Back", 0xA6, BROWSER),
    ext("Browser_Forward", 0xA7, BROWSER),
    ext("Browser_Refresh", 0xA8, BROWSER),
    ext("Browser_Stop", 0xA9, BROWSER),
    ext("Browser_Search", 0xAA, BROWSER),
    ext("Browser_Favorites", 0xAB, BROWSER),
    ext("Browser_Home", 0xAC, BROWSER),

    ext("Volume_Mute", 0xAD, MEDIA),
    ext("Volume_Down", 0xAE, MEDIA),
    ext("Volume_Up", 0xAF, MEDIA),
    ext("Media_Next", 0xB0, MEDIA),
    ext("Media_Prev", 0xB1, MEDIA),
    ext("Media_Stop", 0xB2, MEDIA),
    ext("Media_Play_Pause", 0xB3, MEDIA),

    ext("Launch_Mail", 0xB4, LAUNCH),
    ext("Launch_Media", 0xB5, LAUNCH),
    ext("Launch_App1", 0xB6, LAUNCH),
    ext("Launch_App2", 0xB7, LAUNCH),

    labelled(key("vk1C", 0x1C, IME_AND_OTHERS), "変換 (vk1C)"),
    labelled(key("vk1D", 0x1D, IME_AND_OTHERS), "無変換 (vk1D)"),
    labelled(key("vk15", 0x15, IME_AND_OTHERS), "かな (vk15)"),
    labelled(key("vkF0", 0xF0, IME_AND_OTHERS), "英数 (vkF0)"),
    labelled(key("vkF3", 0xF3, IME_AND_OTHERS), "半角/全角 (vkF3)"),
    ext("AppsKey", 0x5D, IME_AND_OTHERS),
    ext("PrintScreen", 0x2C, IME_AND_OTHERS),
    key("Pause", 0x13, IME_AND_OTHERS),
    key("ScrollLock", 0x91, IME_AND_OTHERS),
    key("CapsLock", 0x14, IME_AND_OTHERS),
    ext("NumLock", 0x90, IME_AND_OTHERS),
    key("Sleep", 0x5F, IME_AND_OTHERS),
}};

namespace {

// std::array fills missing initialisers with empty rows without a word.
constexpr bool every_row_named() {
  return std::ranges::none_of(KEY_NAMES, [](const KeyName& row) { return row.name.empty(); });
}
static_assert(every_row_named());

constexpr std::string_view MODIFIER_DISPLAY_NAMES[MODIFIER_COUNT] = {"Ctrl", "Alt", "Shift", "Win"};

struct ModifierSpelling {
  std::string_view name;
  Modifier code;
};
constexpr ModifierSpelling MODIFIER_SPELLINGS[] = {
    {"ctrl", CTRL}, {"control", CTRL}, {"alt", ALT}, {"shift", SHIFT}, {"win", WIN}, {"lwin", WIN},
};

// Modifiers are always sent as their left-hand keys.
constexpr KeyStroke MODIFIER_KEYS[MODIFIER_COUNT] = {
    {0xA2, false},  // VK_LCONTROL
    {0xA4, false},  // VK_LMENU
    {0xA0, false},  // VK_LSHIFT
    {0x5B, true},   // VK_LWIN
};

using text::ascii_lower;
using text::equals_ignoring_ascii_case;

std::optional<unsigned> hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return static_cast<unsigned>(lower - 'a' + 10);
  return std::nullopt;
}

// "vk" with one or two hexadecimal places; 0x00 and 0xFF name no key.
std::optional<std::uint16_t> vk_from_code_name(std::string_view name) {
  if (name.size() < 3 || name.size() > 4 || !equals_ignoring_ascii_case(name.substr(0, 2), "vk")) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : name.substr(2)) {
    const std::optional<unsigned> digit = hex_digit_value(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  if (value == 0x00 || value == 0xFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool row_is_named(const KeyName& row, std::string_view name) {
  return equals_ignoring_ascii_case(row.name, name) ||
         std::ranges::any_of(row.aliases, [name](std::string_view alias) {
           return equals_ignoring_ascii_case(alias, name);
         });
}

bool first_row_with_vk_is_extended(std::uint16_t vk) {
  const auto row = std::ranges::find(KEY_NAMES, vk, &KeyName::vk);
  return row != KEY_NAMES.end() && row->extended;
}

// The parts of a text split at every "+", each trimmed; empty parts are kept
// so that "Ctrl+" and "Ctrl++A" name a missing key.
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(text::trim(text.substr(start, plus - start)));
    if (plus == std::string_view::npos) return parts;
    start = plus + 1;
  }
}

class ModifierSet {
 public:
  void add(Modifier code) {
    if (code < MODIFIER_COUNT) present_[code] = true;
  }
  bool empty() const {
    return std::ranges::none_of(present_, [](bool p) { return p; });
  }
  std::vector<Modifier> codes() const {
    std::vector<Modifier> codes;
    for (Modifier code = 0; code < MODIFIER_COUNT; ++code) {
      if (present_[code]) codes.push_back(code);
    }
    return codes;
  }

 private:
  std::array<bool, MODIFIER_COUNT> present_{};
};

// Reads the modifiers of a combination by membership rather than position,
// so a hand-built combination out of order still shows and sends correctly.
ModifierSet modifiers_of(const KeyCombo& combo) {
  ModifierSet set;
  for (Modifier code : combo.modifiers) set.add(code);
  return set;
}

std::string hex_upper(std::uint16_t value, std::size_t min_width) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string hex;
  for (; value != 0; value >>= 4) hex.insert(hex.begin(), DIGITS[value & 0xF]);
  if (hex.size() < min_width) hex.insert(0, min_width - hex.size(), '0');
  return hex;
}

std::uint32_t key_event(KeyStroke stroke, bool release) {
  std::uint32_t event = stroke.vk;
  if (release) event |= KEY_EVENT_RELEASE;
  if (stroke.extended) event |= KEY_EVENT_EXTENDED;
  return event;
}

std::unexpected<KeyError> fail(KeyError error) { return std::unexpected(std::move(error)); }

}  // namespace

std::optional<Modifier> modifier_from_name(std::string_view name) {
  for (const ModifierSpelling& spelling : MODIFIER_SPELLINGS) {
    if (equals_ignoring_ascii_case(spelling.name, name)) return spelling.code;
  }
  return std::nullopt;
}

std::optional<KeyStroke> key_from_name(std::string_view name) {
  for (const KeyName& row : KEY_NAMES) {
    if (row_is_named(row, name)) return KeyStroke{row.vk, row.extended};
  }
  if (const std::optional<std::uint16_t> vk = vk_from_code_name(name)) {
    return KeyStroke{*vk, first_row_with_vk_is_extended(*vk)};
  }
  return std::nullopt;
}

std::string key_name(std::uint16_t vk, bool extended) {
  for (const KeyName& row : KEY_NAMES) {
    if (row.vk == vk && row.extended == extended) return std::string(row.name);
  }
  return "vk" + hex_upper(vk, 2);
}

std::expected<KeyCombo, KeyError> parse_combo(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return fail(Empty{});
  ModifierSet modifiers;
  KeyCombo combo;
  for (std::string_view part : split_parts(trimmed)) {
    if (const std::optional<Modifier> code = modifier_from_name(part)) {
      if (!combo.keys.empty()) return fail(ModifierAfterKey{std::string(part)});
      modifiers.add(*code);
    } else if (const std::optional<KeyStroke> stroke = key_from_name(part)) {
      combo.keys.push_back(*stroke);
    } else {
      return fail(UnknownKey{std::string(part)});
    }
  }
  combo.modifiers = modifiers.codes();
  return combo;
}

std::expected<KeyCombo, KeyError> parse_combo_checked(std::span<const Modifier> modifiers,
                                                      std::string_view key_text) {
  ModifierSet checked;
  for (Modifier code : modifiers) checked.add(code);
  KeyCombo combo;
  const std::string_view trimmed = text::trim(key_text);
  if (!trimmed.empty()) {
    for (std::string_view part : split_parts(trimmed)) {
      if (modifier_from_name(part)) return fail(ModifierInText{std::string(part)});
      const std::optional<KeyStroke> stroke = key_from_name(part);
      if (!stroke) return fail(UnknownKey{std::string(part)});
      combo.keys.push_back(*stroke);
    }
  }
  if (checked.empty() && combo.keys.empty()) return fail(Empty{});
  combo.modifiers = checked.codes();
  return combo;
}

ComboSplit split_modifiers(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return {};
  const std::vector<std::string_view> parts = split_parts(trimmed);
  ModifierSet leading;
  std::size_t first_key = 0;
  for (; first_key < parts.size(); ++first_key) {
    const std::optional<Modifier> code = modifier_from_name(parts[first_key]);
    if (!code) break;
    leading.add(*code);
  }
  ComboSplit split{leading.codes(), {}};
  for (std::size_t i = first_key; i < parts.size(); ++i) {
    if (i > first_key) split.key_text.push_back('+');
    split.key_text.append(parts[i]);
  }
  return split;
}

std::string join_combo_text(std::string_view text, std::string_view key_name) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return std::string(key_name);
  std::string joined(trimmed);
  joined.push_back('+');
  joined.append(key_name);
  return joined;
}

std::string combo_text(const KeyCombo& combo) {
  std::string shown;
  auto append_part = [&shown](std::string_view part) {
    if (!shown.empty()) shown.push_back('+');
    shown.append(part);
  };
  for (Modifier code : modifiers_of(combo).codes()) append_part(MODIFIER_DISPLAY_NAMES[code]);
  for (const KeyStroke& stroke : combo.keys) append_part(key_name(stroke.vk, stroke.extended));
  return shown;
}

std::string key_error_text(const KeyError& error) {
  struct Text {
    std::string operator()(const Empty&) const { return "キーを入力してください"; }
    std::string operator()(const UnknownKey& e) const { return "知らないキー名です: " + e.part; }
    std::string operator()(const ModifierAfterKey& e) const {
      return "修飾キーは先頭に書いてください: " + e.part;
    }
    std::string operator()(const ModifierInText& e) const {
      return "修飾キーはチェックで指定してください: " + e.part;
    }
  };
  return std::visit(Text{}, error);
}

std::vector<std::uint32_t> send_events(const KeyCombo& combo) {
  const std::vector<Modifier> modifiers = modifiers_of(combo).codes();
  std::vector<std::uint32_t> events;
  events.reserve(2 * (modifiers.size() + combo.keys.size()));
  for (Modifier code : modifiers) events.push_back(key_event(MODIFIER_KEYS[code], false));
  // Keys are typed one after the other, not held together.
  for (const KeyStroke& stroke : combo.keys) {
    events.push_back(key_event(stroke, false));
    events.push_back(key_event(stroke, true));
  }
  for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code) {
    events.push_back(key_event(MODIFIER_KEYS[*code], true));
  }
  return events;
}

bool is_valid_open_key(std::uint32_t modifiers, std::uint32_t vk) {
  constexpr std::uint32_t HOT_KEY_MODIFIER_BITS = 0xF;
  const bool function_key = vk >= 0x70 && vk <= 0x87;
  return vk != 0 && ((modifiers & HOT_KEY_MODIFIER_BITS) != 0 || function_key);
}

std::string with_crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF adds it back
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace keys
