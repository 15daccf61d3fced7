// The fixed choices of the settings and properties dialogs: the lists their
// drop-downs offer, the entry shown for a stored value (the nearest, since
// config.json may hold any number) and the value of an entry, the texts shown
// for values, and the checks of typed numbers with the texts the user sees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace options {

inline constexpr std::array<float, 10> LINE_SPACINGS = {0.8f, 0.9f, 1.0f, 1.1f,  1.2f,
                                                        1.3f, 1.4f, 1.5f, 1.75f, 2.0f};
inline constexpr std::array<std::uint16_t, 6> CLOSE_DELAYS_MS = {0, 200, 300, 500, 750, 1000};
inline constexpr std::array<std::uint8_t, 6> HOVER_LIGHTS = {10, 15, 20, 25, 30, 40};
inline constexpr std::array<std::uint8_t, 5> BAND_OPACITIES = {100, 80, 60, 40, 20};

// Value to drop-down position: the nearest entry, a tie going to the lower
// position.
std::size_t line_spacing_index(float value);  // NaN gives 0
std::size_t close_delay_index(std::uint16_t ms);
std::size_t hover_light_index(std::uint8_t percent);
// The global band drop-down: no band at 0, then the opacities.
std::size_t text_band_index(std::optional<std::uint8_t> percent);
// A tile's band drop-down: unset (the global look) at 0, no band at 1, then
// the opacities.
std::size_t style_band_index(const std::optional<model::Band>& band);

// Drop-down position to value; a position past the end gives the last entry.
float line_spacing_at(std::size_t index);
std::uint16_t close_delay_at(std::size_t index);
std::uint8_t hover_light_at(std::size_t index);
std::optional<std::uint8_t> text_band_from_index(std::size_t index);
std::optional<model::Band> style_band_from_index(std::size_t index);

// "Meiryo 9.75pt 太字 斜体".
std::string font_spec_text(const model::FontSpec& font);
// "1.75", and a whole factor with one decimal: "1.0".
std::string format_factor(float factor);
// The delay in seconds: "0", "1.0", "0.75".
std::string format_seconds(std::uint16_t ms);
std::string version_text(std::string_view version);
// The start-with-Windows command line: the path in double quotes.
std::string quoted(std::string_view path);

// A typed number from 0 to max: white space around it and one leading "+"
// are allowed, nothing else but decimal figures. The error names the field:
// "{label}は 0〜{max} です".
std::expected<std::uint16_t, std::string> parse_bounded(std::string_view text, std::uint8_t max,
                                                        std::string_view label);
std::expected<std::uint16_t, std::string> parse_tile_gap(std::string_view text);
std::expected<std::uint16_t, std::string> parse_outer_margin(std::string_view text);
std::expected<void, std::string> check_cell_size(std::uint16_t dip);

// The pass-through programs, one a line: lines trimmed, empty ones and
// repeats (letter case aside) left out, the first spelling kept.
std::vector<std::string> parse_exe_list(std::string_view text);

}  // namespace options
