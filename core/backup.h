// The pure helpers of backups that the picture folder and the main window
// share: how two paths are compared, whether a file lies in a folder or is a
// picture, and the picture paths a configuration uses as backgrounds.
//
// Paths are texts here, compared only by letter case: no expansion of
// variables, no change of separators, no trimming.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace backup {

// Equal after the full Unicode lower-case mapping of both texts, the final
// capital sigma rule included; "/" and "\" stay different characters.
bool same_path(std::string_view a, std::string_view b);
bool any_path_matches(std::string_view path, std::span<const std::string> paths);

// True when the path names a file directly inside the folder (trailing
// separators of the folder and letter case ignored); a file in a subfolder
// is not inside it, nor is a path that ends in a separator.
bool is_in_folder(std::string_view path, std::string_view folder);

// A picture by its extension (pictures::has_picture_extension): the backup
// carries what the picture folder keeps.
bool is_picture_file(std::string_view name);

// The distinct picture paths used as backgrounds: the global background's
// first, then each tab's own in tab order; of paths equal under same_path
// the first met is kept. An empty path counts like any other.
std::vector<std::string> pictures_in_use(const model::Config& config);

// Points every picture background whose path equals `old_path` under
// same_path at `new_path` (an empty new path leaves a picture background
// with an empty path); true when any path changed.
bool replace_picture_path(model::Config& config, std::string_view old_path,
                          std::string_view new_path);

}  // namespace backup
