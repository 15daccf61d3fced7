// The program's entry: one instance per session, the data folder, the
// configuration, then the launcher window until the program ends.
#pragma once

#include <filesystem>
#include <optional>

#include "core/model.h"

namespace app {

void main();
// The configuration to run with, or nothing when the program must end.
std::optional<model::Config> load_config_at_startup(const std::filesystem::path& data_dir);

}  // namespace app
