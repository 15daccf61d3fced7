#include "core/settings_rules.h"

#include <variant>

#include "core/keys.h"
#include "core/text.h"

namespace settings_rules {
namespace {

constexpr std::uint32_t MOD_ALT_BIT = 1;
constexpr std::uint32_t MOD_CONTROL_BIT = 2;
constexpr std::uint32_t MOD_SHIFT_BIT = 4;
constexpr std::uint8_t HOTKEYF_SHIFT_BIT = 1;
constexpr std::uint8_t HOTKEYF_CONTROL_BIT = 2;
constexpr std::uint8_t HOTKEYF_ALT_BIT = 4;
// Set by Windows' control (never by Wine's) for the keys of the navigation
// block; it says which of two physical keys was pressed, not another key.
constexpr std::uint8_t HOTKEYF_EXT_BIT = 8;

}  // namespace

std::uint16_t parse_cell_size(std::string_view text) {
  std::string_view digits = text::trim(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return 0;
  }
  return static_cast<std::uint16_t>(value);
}

std::uint8_t hotkey_flags_of(std::uint32_t modifiers) {
  std::uint8_t flags = 0;
  if (modifiers & MOD_ALT_BIT) flags |= HOTKEYF_ALT_BIT;
  if (modifiers & MOD_CONTROL_BIT) flags |= HOTKEYF_CONTROL_BIT;
  if (modifiers & MOD_SHIFT_BIT) flags |= HOTKEYF_SHIFT_BIT;
  return flags;
}

std::uint32_t modifiers_of(std::uint8_t hotkey_flags) {
  std::uint32_t modifiers = 0;
  if (hotkey_flags & HOTKEYF_SHIFT_BIT) modifiers |= MOD_SHIFT_BIT;
  if (hotkey_flags & HOTKEYF_CONTROL_BIT) modifiers |= MOD_CONTROL_BIT;
  if (hotkey_flags & HOTKEYF_ALT_BIT) modifiers |= MOD_ALT_BIT;
  return modifiers;
}

std::uint16_t hotkey_word_of(const model::OpenKey& key) {
  const auto* combo = std::get_if<model::OpenKeyCombo>(&key);
  if (!combo) return 0;
  return static_cast<std::uint16_t>((hotkey_flags_of(combo->modifiers) << 8) | (combo->vk & 0xFF));
}

int open_key_entry(const model::OpenKey& key) {
  if (std::holds_alternative<model::OpenKeyCombo>(key)) return OPEN_KEY_COMBO;
  if (std::holds_alternative<model::OpenKeyOff>(key)) return OPEN_KEY_OFF;
  return OPEN_KEY_DOUBLE_CTRL;
}

std::expected<CheckedOpenKey, std::string> check_open_key(int selection, std::uint16_t control_word,
                                                          const model::OpenKey& stored) {
  const auto hotkey_word = static_cast<std::uint16_t>(control_word & ~(HOTKEYF_EXT_BIT << 8));
  if (selection <= OPEN_KEY_DOUBLE_CTRL) return CheckedOpenKey{model::OpenKeyDoubleCtrl{}};
  if (selection == OPEN_KEY_OFF) return CheckedOpenKey{model::OpenKeyOff{}};
  const std::uint32_t vk = hotkey_word & 0xFF;
  if (vk == 0) return std::unexpected(std::string("開くキーの組み合わせを入力してください。"));
  const auto* kept = std::get_if<model::OpenKeyCombo>(&stored);
  // The control showed the stored combination without its Windows key; left
  // as it was, it still means that combination.
  if (kept && hotkey_word == hotkey_word_of(stored)) return CheckedOpenKey{stored};
  const std::uint32_t modifiers = modifiers_of(static_cast<std::uint8_t>(hotkey_word >> 8));
  if (!keys::is_valid_open_key(modifiers, vk))
    return std::unexpected(std::string(
        "Ctrl・Alt・Shift のどれかと組み合わせてください(F1〜F24 は単独でも使えます)。"));
  return CheckedOpenKey{model::OpenKeyCombo{modifiers, vk}, true};
}

}  // namespace settings_rules
