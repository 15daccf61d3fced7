// Large configurations made of many tabs and tiles, for saves that take long
// enough to be interrupted and for start-up times with a big config.json.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/model.h"

namespace e2e {

// tabs tabs of tiles_per_tab tiles each, on a grid of 30 columns and as many
// rows as the tiles need. Every text carries the flavour, so that two
// configurations of different flavours share no tile and a mix of the two
// equals neither.
model::Config big_config(std::uint32_t tabs, std::uint32_t tiles_per_tab, std::string_view flavour);

// The two configurations save_killer.exe writes in turn.
model::Config save_killer_config(int which);

}  // namespace e2e

namespace e2e {

// One tab of named tiles of the common kinds, with icons that Wine's own
// programs and folders give, in the theme: the window a new user sees first.
model::Config showcase_config(model::Theme theme);

}  // namespace e2e
