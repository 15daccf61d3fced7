#include "core/background.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/text.h"

namespace background {
namespace {

std::string hex6(model::Color c) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string text(6, '0');
  for (int i = 5; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = DIGITS[c & 0xF];
    c >>= 4;
  }
  return text;
}

}  // namespace

std::string describe(const model::Background& background) {
  if (const auto* color = std::get_if<model::BackgroundColor>(&background))
    return "色 #" + hex6(color->color & 0xFFFFFF);
  if (const auto* image = std::get_if<model::BackgroundImage>(&background)) {
    std::string text = "画像 ";
    text += text::file_name_or_path(image->path);
    text += "(";
    text += FIT_LABELS[std::min<std::size_t>(static_cast<std::size_t>(image->fit), 2)];
    if (image->opacity < 100) text += "・" + std::to_string(image->opacity) + "%";
    text += ")";
    return text;
  }
  return "なし(グレー)";
}

std::size_t opacity_index(std::uint8_t opacity) {
  if (opacity < 21) return 4;
  if (opacity < 41) return 3;
  if (opacity < 61) return 2;
  if (opacity < 81) return 1;
  return 0;
}

std::uint8_t opacity_of_entry(int index) {
  return OPACITY_VALUES[static_cast<std::size_t>(std::clamp(index, 0, 4))];
}

model::Fit fit_of_entry(int index) { return static_cast<model::Fit>(std::clamp(index, 0, 2)); }

std::optional<PreviewRect> preview_rect(int control_width, int control_height,
                                        std::uint32_t width, std::uint32_t height) {
  const int space_w = control_width - 2;
  const int space_h = control_height - 2;
  if (space_w < 1 || space_h < 1 || width == 0 || height == 0) return std::nullopt;
  const double f = std::min(static_cast<double>(space_w) / width,
                            static_cast<double>(space_h) / height);
  const int w = std::max(1, static_cast<int>(std::round(width * f)));
  const int h = std::max(1, static_cast<int>(std::round(height * f)));
  return PreviewRect{(space_w - w) / 2 + 1, (space_h - h) / 2 + 1, w, h};
}

}  // namespace background
