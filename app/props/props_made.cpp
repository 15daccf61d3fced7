// The icon files the dialog's workers save into the files folder: a
// shortcut's icon, a page's icon, a picture or another tile's icon made an
// icon. Each is a file of its own under a name nothing else had; the dialog
// keeps at most the one its tile ends with and deletes the others at its
// end, and a worker whose answer cannot reach the dialog deletes its own.
#include <windows.h>

#include <algorithm>

#include "app/props/props_state.h"
#include "app/win/text.h"

namespace props {
namespace {

namespace fs = std::filesystem;

// Never a file outside the files folder, which only a worker can have saved.
std::optional<fs::path> in_files(const std::optional<std::string>& file,
                                 const fs::path& files_folder) {
  if (!file) return std::nullopt;
  fs::path path = win::to_utf16(*file);
  if (path.parent_path() != files_folder) return std::nullopt;
  return path;
}

std::optional<fs::path> in_files(const std::optional<model::IconRef>& icon,
                                 const fs::path& files_folder) {
  return icon ? in_files(std::optional<std::string>(icon->file), files_folder) : std::nullopt;
}

}  // namespace

std::optional<fs::path> made_icon(const ItemResolved& answer, const fs::path& files_folder) {
  return in_files(answer.item.icon, files_folder);
}

std::optional<fs::path> made_icon(const PageInfoAnswer& answer, const fs::path& files_folder) {
  return in_files(answer.icon_file, files_folder);
}

std::optional<fs::path> made_icon(const IconStored& answer, const fs::path& files_folder) {
  return in_files(answer.icon, files_folder);
}

void delete_made_icon(const std::optional<fs::path>& file) {
  if (file) DeleteFileW(file->c_str());
}

std::optional<fs::path> keep_made_icon(const PropsState& state, bool ok) {
  std::optional<fs::path> kept;
  if (ok) {
    kept = in_files(state.item.icon, state.files_folder);
    const auto& made = state.made_icons;
    if (kept && std::find(made.begin(), made.end(), *kept) == made.end()) kept.reset();
  }
  for (const fs::path& file : state.made_icons)
    if (file != kept) DeleteFileW(file.c_str());
  return kept;
}

}  // namespace props
