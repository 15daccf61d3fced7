// The settings dialog's rules that need no window: the typed cell size, and
// the open key between the configuration and the hot-key control (which
// knows Ctrl, Alt and Shift but not the Windows key).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/model.h"

namespace settings_rules {

// The cell size as typed: white space around it and one leading "+"
// allowed, then decimal figures up to 65535; anything else counts as 0, which
// the size check then refuses.
std::uint16_t parse_cell_size(std::string_view text);

// The modifier bits of a hot-key (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4)
// and those of the hot-key control (HOTKEYF_SHIFT 1, HOTKEYF_CONTROL 2,
// HOTKEYF_ALT 4). The Windows key has no bit in the control: it is dropped
// one way, and the control's extended-key bit the other way.
std::uint8_t hotkey_flags_of(std::uint32_t modifiers);
std::uint32_t modifiers_of(std::uint8_t hotkey_flags);
// HKM_SETHOTKEY's word for an open key: the key in the low byte, the
// control's flags in the high byte; 0 for double Ctrl and off.
std::uint16_t hotkey_word_of(const model::OpenKey& key);

// The open-key entries of the dialog's list.
inline constexpr int OPEN_KEY_DOUBLE_CTRL = 0;
inline constexpr int OPEN_KEY_COMBO = 1;
inline constexpr int OPEN_KEY_OFF = 2;
int open_key_entry(const model::OpenKey& key);

struct CheckedOpenKey {
  model::OpenKey key;
  // A new combination: it must first be tried out, since another program
  // may hold it.
  bool needs_trial = false;
};
// What OK makes of the open-key list's selection and the hot-key control's
// word (its extended-key bit ignored), against the key stored now. A
// combination the control shows
// unchanged stays the stored one, Windows key and all; the error is the
// warning the user sees.
std::expected<CheckedOpenKey, std::string> check_open_key(int selection, std::uint16_t hotkey_word,
                                                          const model::OpenKey& stored);

}  // namespace settings_rules
