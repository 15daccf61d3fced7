// The 16 custom colours of the colour dialogs, handed to a dialog and back.
#pragma once

#include <array>

#include "core/model.h"

namespace dialog {

// 0xRRGGBB each; the colour dialogs turn them into COLORREFs at their edge.
using CustomColors = std::array<model::Color, 16>;

}  // namespace dialog
