#pragma once

// Key combinations as key tiles store them ("Ctrl+Shift+A"): the names of the
// keys, the parsed form, the errors the user sees, and the keyboard events a
// combination is sent as. Virtual-key codes are Windows VK numbers, but
// nothing here calls Windows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keys {

// A modifier code; the codes also give the order in which modifiers are shown
// and pressed.
using Modifier = std::uint8_t;
inline constexpr Modifier CTRL = 0;
inline constexpr Modifier ALT = 1;
inline constexpr Modifier SHIFT = 2;
inline constexpr Modifier WIN = 3;
inline constexpr std::size_t MODIFIER_COUNT = 4;

struct KeyStroke {
  std::uint16_t vk = 0;
  bool extended = false;  // sent with the extended-key flag
  bool operator==(const KeyStroke&) const = default;
};

// Modifiers are sorted and distinct; keys keep the order written, repeats
// included, and may be empty (a combination of modifiers only).
struct KeyCombo {
  std::vector<Modifier> modifiers;
  std::vector<KeyStroke> keys;
  bool operator==(const KeyCombo&) const = default;
};

// `part` is the offending part of the text, trimmed, as the user wrote it.
struct Empty {
  bool operator==(const Empty&) const = default;
};
struct UnknownKey {
  std::string part;
  bool operator==(const UnknownKey&) const = default;
};
struct ModifierAfterKey {
  std::string part;
  bool operator==(const ModifierAfterKey&) const = default;
};
struct ModifierInText {
  std::string part;
  bool operator==(const ModifierInText&) const = default;
};
using KeyError = std::variant<Empty, UnknownKey, ModifierAfterKey, ModifierInText>;

// A stored combination cut into its leading modifiers and the rest, for the
// check boxes and the key field of the properties dialog.
struct ComboSplit {
  std::vector<Modifier> modifiers;
  std::string key_text;
  bool operator==(const ComboSplit&) const = default;
};

struct KeyName {
  std::string_view name;                      // the spelling parsed and shown
  std::span<const std::string_view> aliases;  // further spellings accepted
  std::string_view label;                     // the key picker's menu text
  std::uint16_t vk = 0;
  std::uint8_t group = 0;  // the key picker's submenu
  bool extended = false;
};

// The key picker numbers its commands by a row's position, and lookups take
// the first matching row, so the order of the rows never changes.
inline constexpr std::size_t KEY_NAME_COUNT = 133;
extern const std::array<KeyName, KEY_NAME_COUNT> KEY_NAMES;

// Submenu captions of the key picker, by group.
inline constexpr std::array<std::string_view, 10> KEY_GROUP_CAPTIONS = {
    "A〜Z",     "0〜9",     "ファンクション", "編集・移動", "記号",
    "テンキー", "ブラウザ", "音量・メディア", "アプリ起動", "IME・その他",
};

// Bits of an event of send_events besides the vk in bits 0 to 15.
inline constexpr std::uint32_t KEY_EVENT_RELEASE = 1u << 16;
inline constexpr std::uint32_t KEY_EVENT_EXTENDED = 1u << 24;

// "ctrl", "control", "alt", "shift", "win", "lwin", ignoring ASCII case.
std::optional<Modifier> modifier_from_name(std::string_view name);

// A name or alias of KEY_NAMES ignoring ASCII case, or "vk" with one or two
// hexadecimal places (0x01 to 0xFE).
std::optional<KeyStroke> key_from_name(std::string_view name);

// The name of the first row with both that vk and that flag, else "vk" and at
// least two upper-case hexadecimal places.
std::string key_name(std::uint16_t vk, bool extended);

// The combination written as text: modifiers first, then keys, split at "+".
std::expected<KeyCombo, KeyError> parse_combo(std::string_view text);

// The properties dialog's form: modifiers from check boxes, keys only in the
// text. Codes that are not modifier codes are ignored.
std::expected<KeyCombo, KeyError> parse_combo_checked(std::span<const Modifier> modifiers,
                                                      std::string_view key_text);

// Leading modifier names become codes; the rest, unchecked, is the key text.
ComboSplit split_modifiers(std::string_view text);

// Appends a key picked from the menu to what the key field holds.
std::string join_combo_text(std::string_view text, std::string_view key_name);

// The canonical form, "Ctrl+Shift+A"; what key tiles store and are named.
std::string combo_text(const KeyCombo& combo);

std::string key_error_text(const KeyError& error);

// Modifiers pressed in code order, each key pressed and released in turn,
// modifiers released in reverse order.
std::vector<std::uint32_t> send_events(const KeyCombo& combo);

// Whether a hot-key (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8) may
// open the launcher: a modifier is needed, except for F1 to F24.
bool is_valid_open_key(std::uint32_t modifiers, std::uint32_t vk);

// A text tile's text as it is pasted: every line ends in CR LF, whether it
// was written with LF alone or with CR LF already; a CR that ends no line
// stays as it is.
std::string with_crlf_line_ends(std::string_view text);

}  // namespace keys
