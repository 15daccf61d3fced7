#pragma once

// The rules of the background dialog that need no window: the one-line
// description of a background, the opacity steps of its list, and where the
// preview picture is drawn.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model.h"

namespace background {

// The placement list, in the order of model::Fit.
inline constexpr std::array<std::string_view, 3> FIT_LABELS = {"ページ幅に合わせる",
                                                               "拡大して表示", "並べて表示"};
inline constexpr std::array<std::string_view, 5> OPACITY_LABELS = {"100%", "80%", "60%", "40%",
                                                                   "20%"};
inline constexpr std::array<std::uint8_t, 5> OPACITY_VALUES = {100, 80, 60, 40, 20};

// The label shown beside the settings dialog's button: "なし(グレー)",
// "色 #RRGGBB" or "画像 name(placement・NN%)".
std::string describe(const model::Background& background);

// The entry a stored opacity opens at: the next step up from it.
std::size_t opacity_index(std::uint8_t opacity);
// The opacity an entry stands for; no selection counts as the first entry,
// one past the list as the last.
std::uint8_t opacity_of_entry(int index);
// The placement an entry stands for, by the same rule.
model::Fit fit_of_entry(int index);

struct PreviewRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
// The picture of width × height fitted, proportions kept, into the preview
// control of the given size inside its one-pixel frame, centred; none when
// nothing fits.
std::optional<PreviewRect> preview_rect(int control_width, int control_height,
                                        std::uint32_t width, std::uint32_t height);

}  // namespace background
