// The JSON form of the configuration records, for the documents that embed
// them or share their writers (config.json, the backup manifest).
#pragma once

#include <string_view>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/model.h"

namespace model {

// One member whose value is a text, escaped as config.json writes texts.
void ser_string_field(json::Container& object, std::string_view key, std::string_view text);

// Reads a whole `Config` from the value at the reader (no migration).
bool read_config(json::Reader& r, Config& out);
// The value under an item's "style" key, older flags applied.
bool style_from_file(json::Reader& r, TileStyle& out);

}  // namespace model
