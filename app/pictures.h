// The data folder's "pictures" folder: background pictures imported by the
// user and the nine built into the program.
#pragma once

#include <filesystem>
#include <optional>

namespace pictures {

// A picture already in the folder gives its own path back; otherwise its
// bytes are stored in the folder under its file name (a file with equal
// content is reused, a taken name gets a free variant) and the stored path is
// given; none when the file cannot be read or stored.
std::optional<std::filesystem::path> import(const std::filesystem::path& picture,
                                            const std::filesystem::path& folder);

}  // namespace pictures
