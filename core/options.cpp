/*
 * Converts stored settings to drop-down positions and back, and writes or checks the texts around
 * them. Value to position goes through a nearest-entry search or the rounding of band percentages,
 * position to value through a clamped table lookup. A listed value therefore survives the round
 * trip, while another one comes back as a listed neighbour. The band functions shift positions by
 * one or two for the leading entries that carry no opacity, and both directions must use the same
 * shift. The number checks return the message for the user as the error of the expected result.
 */
#include "core/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text.h"

namespace options {
namespace {

// An entry takes over only when strictly nearer, so a tie keeps the lower
// position; a value that compares false with everything keeps position 0.
template <class T, std::size_t N, class Distance>
std::size_t nearest(const std::array<T, N>& table, Distance distance) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < table.size(); ++i)
    if (distance(table[i]) < distance(table[best])) best = i;
  return best;
}

template <class T, std::size_t N>
std::size_t nearest_unsigned(const std::array<T, N>& table, std::uint32_t value) {
  return nearest(table, [value](T entry) {
    const std::uint32_t e = entry;
    // Takes the smaller from the larger, since an unsigned difference below zero would wrap to a
    // huge distance. For 250 ms, 200 and 300 are both 50 away and 200 stays.
    return e > value ? e - value : value - e;
  });
}

// 0–20 → 20, 21–40 → 40, … 81–100 → 100; above 100 counts as 100. The
// position among BAND_OPACITIES (100 first).
std::size_t band_position(std::uint8_t percent) {
  // Adding 19 before the integer division rounds up to a multiple of 20: 21 gives 40 / 20 * 20 =
  // 40, while 20 gives 39 / 20 * 20 = 20. 255 gives 260, cut to 100.
  const unsigned bucket = std::min(100u, (percent + 19u) / 20u * 20u);
  // A percentage of 0 leaves bucket 0, which would give position 5, one past the last opacity.
  const unsigned at_least_20 = std::max(20u, bucket);
  // Relies on BAND_OPACITIES falling from 100 in steps of 20: 40 gives 60 / 20 = 3. Changing that
  // table means changing this formula.
  return (100u - at_least_20) / 20u;
}

// Plain decimals, never an exponent; the buffer holds any float written so.
std::string shortest(float value) {
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
  return std::string(buffer, result.ptr);
}

// The isfinite test is needed because the floor of infinity equals infinity.
bool is_whole(float value) { return std::isfinite(value) && std::floor(value) == value; }

}  // namespace

std::size_t line_spacing_index(float value) {
  // An infinite value is equally far from every entry, so it ends at position 0 as well.
  return nearest(LINE_SPACINGS, [value](float entry) { return std::fabs(entry - value); });
}

std::size_t close_delay_index(std::uint16_t ms) { return nearest_unsigned(CLOSE_DELAYS_MS, ms); }

std::size_t hover_light_index(std::uint8_t percent) {
  return nearest_unsigned(HOVER_LIGHTS, percent);
}

std::size_t text_band_index(std::optional<std::uint8_t> percent) {
  // The 1 skips the entry without a band: 60 percent gives 1 + 2 = 3.
  return percent ? 1 + band_position(*percent) : 0;
}

std::size_t style_band_index(const std::optional<model::Band>& band) {
  if (!band) return 0;
  // A band is set here, so a null pointer means the alternative without an opacity, which has
  // position 1.
  const auto* opacity = std::get_if<model::BandOpacity>(&*band);
  return opacity ? 2 + band_position(opacity->percent) : 1;
}

float line_spacing_at(std::size_t index) {
  return LINE_SPACINGS[std::min(index, LINE_SPACINGS.size() - 1)];
}

std::uint16_t close_delay_at(std::size_t index) {
  return CLOSE_DELAYS_MS[std::min(index, CLOSE_DELAYS_MS.size() - 1)];
}

std::uint8_t hover_light_at(std::size_t index) {
  return HOVER_LIGHTS[std::min(index, HOVER_LIGHTS.size() - 1)];
}

std::optional<std::uint8_t> text_band_from_index(std::size_t index) {
  if (index == 0) return std::nullopt;
  // Index 0 has returned already, so index - 1 cannot wrap.
  return BAND_OPACITIES[std::min(index - 1, BAND_OPACITIES.size() - 1)];
}

std::optional<model::Band> style_band_from_index(std::size_t index) {
  if (index == 0) return std::nullopt;
  if (index == 1) return model::BandNone{};
  // Positions 0 and 1 have returned, so the subtraction cannot wrap; position 4 reads
  // BAND_OPACITIES[2], which is 60.
  return model::BandOpacity{BAND_OPACITIES[std::min(index - 2, BAND_OPACITIES.size() - 1)]};
}

std::string font_spec_text(const model::FontSpec& font) {
  std::string out = font.face + " " + shortest(font.size_pt) + "pt";
  if (font.bold) out += " 太字";
  if (font.italic) out += " 斜体";
  return out;
}

std::string format_factor(float factor) {
  // shortest writes 1.0f as "1", so the decimal is appended by hand.
  return is_whole(factor) ? shortest(factor) + ".0" : shortest(factor);
}

std::string format_seconds(std::uint16_t ms) {
  if (ms == 0) return "0";
  // Whole seconds are split off because shortest would write 2000 ms as "2" and not "2.0".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + ".0";
  return shortest(static_cast<float>(ms) / 1000.0f);
}

std::string version_text(std::string_view version) { return "バージョン " + std::string(version); }

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

std::expected<std::uint16_t, std::string> parse_bounded(std::string_view text, std::uint8_t max,
                                                        std::string_view label) {
  const auto error = [&] {
    return std::unexpected(std::string(label) + "は 0〜" + std::to_string(max) + " です");
  };
  std::string_view digits = text::trim(text);
  // One sign is dropped and no more: "++5" then fails at the second "+", and a lone "+" is left
  // empty and refused.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return error();
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return error();
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each figure, so input of any length cannot overflow: value is at most 65535
    // before the next round, which reaches 655359 at most.
    if (value > 65535) return error();
  }
  if (value > max) return error();
  return static_cast<std::uint16_t>(value);
}

std::expected<std::uint16_t, std::string> parse_tile_gap(std::string_view text) {
  return parse_bounded(text, 20, "タイルの間隔");
}

std::expected<std::uint16_t, std::string> parse_outer_margin(std::string_view text) {
  return parse_bounded(text, 40, "外側の余白");
}

std::expected<void, std::string> check_cell_size(std::uint16_t dip) {
  if (dip < 48 || dip > 128) return std::unexpected(std::string("マスの大きさは 48〜128 です"));
  return {};
}

std::vector<std::string> parse_exe_list(std::string_view text) {
  std::vector<std::string> programs;
  for (std::string_view line : text::NonemptyLines(text)) {
    // Compares the line with all those kept so far, which preserves the order of first appearance.
    // Kept lines are copied into strings of their own, so the result does not depend on text
    // staying alive.
    const bool repeated = std::any_of(
        programs.begin(), programs.end(),
        [&](const std::string& kept) { return text::equals_ignoring_ascii_case(kept, line); });
    if (!repeated) programs.emplace_back(line);
  }
  return programs;
}

}  // namespace options
