// Backups: the manifest that says what an archive holds, the files a
// backup stores and the names it gives them, the names restored files get,
// and how a restored configuration is pointed at them. Also the path
// helpers that the picture folder and the main window share: how two paths
// are compared, whether a file lies in a folder or is a picture, and the
// picture paths a configuration uses as backgrounds.
//
// Paths are texts here, compared only by letter case: no expansion of
// variables, no change of separators, no trimming.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/model.h"

namespace backup {

// What a backup holds: manifest.json.
struct IconEntry {
  std::string file;  // as the tile's icon location writes it
  std::int32_t index = 0;
  std::string entry;
  bool copied = false;  // the entry is the .ico file itself
  bool operator==(const IconEntry&) const = default;
};
struct PictureEntry {
  std::string path;
  std::string entry;
  bool operator==(const PictureEntry&) const = default;
};
struct Manifest {
  std::uint32_t format = 1;
  std::string app;
  std::string app_version;
  std::string created;
  std::vector<IconEntry> icons;
  std::vector<PictureEntry> pictures;
  bool operator==(const Manifest&) const = default;
};

inline constexpr std::string_view APP_NAME = "Vorlapan";
inline constexpr std::string_view APP_VERSION = "1.3.0";
inline constexpr std::string_view NOT_A_BACKUP = "Vorlapan のバックアップではありません";
// No archive of the classic format holds more entries than this, so a
// manifest that lists more describes no backup; the cap also bounds what
// reading one sets aside.
inline constexpr std::size_t MAX_MANIFEST_RECORDS = 0xFFFF;

// Laid out like config.json.
std::string manifest_to_json(const Manifest& manifest);
// The reader's error text for anything but one manifest object, also for
// more than MAX_MANIFEST_RECORDS icons and pictures together.
std::expected<Manifest, std::string> manifest_from_json(std::string_view text);
// The user's text when the archive is another program's or a newer format's.
std::optional<std::string> check_manifest(const Manifest& manifest);

// "2026-12-26T09:05:07+09:00"; the offset is in minutes east of UTC.
std::string created_text(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                         std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                         std::int32_t utc_offset_minutes);
// "Vorlapan_20261226.zip".
std::string default_file_name(std::uint16_t year, std::uint16_t month, std::uint16_t day);

// One file a backup stores, by the path as the configuration or the picture
// listing writes it (variables not expanded).
struct IconFile {  // an .ico file, stored unchanged
  std::string path;
  bool operator==(const IconFile&) const = default;
};
struct IconFromFile {  // an ICO file made from the icon at the index
  std::string path;
  std::int32_t index = 0;
  bool operator==(const IconFromFile&) const = default;
};
struct Picture {
  std::string path;
  bool operator==(const Picture&) const = default;
};
using BackupSource = std::variant<IconFile, IconFromFile, Picture>;

const std::string& source_path(const BackupSource& source);

// The tiles' icons (tabs and tiles in stored order), then the background
// pictures, then the listed ones; of sources of one kind naming the same
// file (and index, for icons made from a file) the first is kept.
std::vector<BackupSource> collect_sources(const model::Config& config,
                                          std::span<const std::string> listed_pictures);
// "files/003_shell32_4.ico": the counter (at least three figures) and the
// source's file name made fit for a file.
std::string entry_name(std::uint64_t n, const BackupSource& source);

// The file an archive entry is restored as: its last component with the
// characters no file name may hold replaced, trailing dots and blanks
// trimmed (Windows would trim them and name another file) and "_" before a
// device name; none when nothing is left.
std::optional<std::string> restore_file_name(std::string_view entry);

// True when the bytes have the layout of an icon file: a directory of at
// least one image, each a bitmap or a PNG lying inside the file, none
// claiming more pixels than the file can hold.
bool is_ico_file(std::span<const std::uint8_t> bytes);

// Archive entry name → the path of the file restored from it.
using RestoredPaths = std::unordered_map<std::string, std::string>;
// Points each tile icon and picture background that a manifest record names
// at the file restored from the record's entry; icons and pictures have
// maps of their own, as one entry may be named by both.
void remap_paths(model::Config& config, const Manifest& manifest, const RestoredPaths& icons,
                 const RestoredPaths& pictures);

// The text same_path compares: the full Unicode lower-casing.
std::string path_key(std::string_view path);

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
