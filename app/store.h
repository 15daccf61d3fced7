// The configuration on disk: config.json in the data folder, every save
// written through config.json.tmp, the file it replaced kept as
// config.json.bak, from which a start recovers.
#pragma once

#include <windows.h>

#include <expected>
#include <filesystem>
#include <string>
#include <variant>

#include "core/model.h"

namespace store {

// The data folder: "Vorlapan" in the roaming application-data folder,
// created with its parents when missing (a failure shows later, as a failure
// to read or write a file there).
std::filesystem::path config_dir();

struct FirstRun {};
struct Loaded {
  model::Config config;
};
struct Restored {
  model::Config config;
};
struct Failed {
  std::string message;
};
using LoadOutcome = std::variant<FirstRun, Loaded, Restored, Failed>;

// Also finishes a save that was interrupted after its config.json.tmp was
// whole but before it became config.json: that is the only write of a load.
LoadOutcome load(const std::filesystem::path& data_dir);
// Running out of memory is an error text like any other, never an exception.
std::expected<model::Config, std::string> read_config_file(const std::filesystem::path& path);

// The file calls whose failures a save reports, so that tests can make any
// of them fail. Everything else is the real system.
struct SaveCalls {
  decltype(&CreateFileW) create_file = CreateFileW;
  decltype(&WriteFile) write_file = WriteFile;
  decltype(&FlushFileBuffers) flush = FlushFileBuffers;
  decltype(&MoveFileExW) move_file = MoveFileExW;
  decltype(&ReplaceFileW) replace_file = ReplaceFileW;
};

// Never replaces a config.json that is not a file: the .bak keeps the last
// good configuration.
std::expected<void, std::string> save(const std::filesystem::path& data_dir,
                                      const model::Config& config,
                                      const SaveCalls& calls = SaveCalls{});

}  // namespace store
