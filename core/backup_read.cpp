/*
 * Restores a backup in two phases: everything that can refuse the archive as a whole is read and
 * checked first, and only then are files written. Extraction handles the manifest's records one by
 * one, sending icons through FreeNames and pictures through PictureShelf, which looks for equal
 * bytes before it uses a FreeNames of its own. The paths gathered on the way are what remap_paths
 * puts into the configuration at the end. An entry that fails its checks is passed over, but a
 * failed write or a spent read limit ends the run, and files written until then stay.
 */
#include <zlib.h>

#include <algorithm>
#include <new>
#include <unordered_set>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "core/iconpick.h"
#include "core/text.h"

namespace backup {
namespace {

// Only a view: it is valid as long as the vector lives and is not resized.
std::string_view text_of(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// crc32_z takes the length as a size_t, so a large buffer needs no splitting. Empty input gives 0.
std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

// Unopenable and unreadable files both give none, so callers can only pass over them. The buffer
// is sized from the file, and a failed allocation travels up to read_backup.
std::optional<std::vector<std::uint8_t>> read_whole(Platform& platform, const std::string& path) {
  auto file = platform.open(path);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((*file)->size()));
  if (!(*file)->read(0, bytes)) return std::nullopt;
  return bytes;
}

// The n-th name tried for a free file: the name itself, then the number
// before the last dot (a leading dot starts no extension).
std::string numbered_name(std::string_view name, std::uint64_t n) {
  // For "a.b.png", n = 1 gives the name itself and n = 2 gives "a.b_2.png"; no name gets "_1".
  // ".png" with n = 2 becomes ".png_2".
  if (n < 2) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  std::string candidate(has_extension ? name.substr(0, dot) : name);
  candidate += "_" + std::to_string(n);
  if (has_extension) candidate += name.substr(dot);
  return candidate;
}

struct WriteFailure {
  std::string path;
  std::string text;
};

// New files in one folder under free names. Each name is taken by creating
// the file, and the numbers already found taken are not tried again, so a
// thousand entries of one name cost a thousand creations, not half a million.
class FreeNames {
 public:
  FreeNames(Platform& platform, std::string folder)
      : platform_(platform), folder_(std::move(folder)) {}

  std::expected<std::string, WriteFailure> write(std::string_view name,
                                                 std::span<const std::uint8_t> bytes) {
    // The counter is kept under path_key, so names with the same key share one. try_emplace sets 1
    // only for a new key; for a known one the search goes on where it stopped. The reference lets
    // the loop advance the stored value itself.
    std::uint64_t& next = next_.try_emplace(path_key(name), 1).first->second;
    for (;; ++next) {
      std::string path = platform_.join(folder_, numbered_name(name, next));
      auto file = platform_.create_new(path);
      // Only a taken name leads to the next number. Any other error would come back for each
      // number, and the loop would not end.
      if (!file && file.error().name_taken) continue;
      if (!file) return std::unexpected(WriteFailure{std::move(path), file.error().text});
      // Moved on before writing, so this number is not tried again whatever becomes of the write.
      ++next;
      auto written = (*file)->write(bytes);
      // The file is closed even after a failed write, and released before remove, since Windows
      // normally won't delete a file that is still held open. If both steps failed, the write's
      // error is the one reported.
      auto closed = (*file)->close();
      file->reset();
      if (written && closed) return path;
      platform_.remove(path);  // the name was only reserved
      return std::unexpected(WriteFailure{path, written ? closed.error() : written.error()});
    }
  }

 private:
  Platform& platform_;
  std::string folder_;
  std::unordered_map<std::string, std::uint64_t> next_;
};

// The picture folder, where a picture whose bytes a file there already holds
// is not written again. Files are found by size and checksum, each read at
// most once for its checksum, so a restore costs no more than one pass over
// the folder however many pictures it brings.
class PictureShelf {
 public:
  // Members are initialized in the order they are declared: folder_ copies the argument before
  // names_ moves it away. Declaring names_ ahead of folder_ would leave folder_ copying a
  // moved-from string.
  PictureShelf(Platform& platform, std::string folder)
      : platform_(platform), folder_(folder), names_(platform, std::move(folder)) {}

  // Returns the path that now holds the bytes, which may be an older file under another name. A
  // new file is added to the shelf, so a later entry with the same bytes finds it too.
  std::expected<std::string, std::string> store(std::string_view name,
                                                std::span<const std::uint8_t> bytes) {
    if (auto opened = open_folder(); !opened) return std::unexpected(opened.error());
    const std::uint32_t crc = crc_of(bytes);
    if (auto same = find(bytes, crc)) return *same;
    auto written = names_.write(name, bytes);
    if (!written) return std::unexpected(written.error().text);
    add(*written, bytes.size(), crc);
    return std::move(*written);
  }

  const std::string& folder() const { return folder_; }

 private:
  struct Known {
    std::string path;
    std::optional<std::uint32_t> crc;  // none until needed
  };

  // Runs its work on the first store, so a backup without usable pictures makes no folder. opened_
  // is set last: after a failed make_folder nothing has been listed, and the next call can start
  // over without doubling entries. Only sizes are taken here; contents wait until a picture of
  // equal size arrives.
  std::expected<void, std::string> open_folder() {
    if (opened_) return {};
    if (auto made = platform_.make_folder(folder_); !made) return made;
    for (std::string& path : platform_.list_pictures(folder_)) {
      auto file = platform_.open(path);
      if (file) add(std::move(path), (*file)->size(), std::nullopt);
    }
    opened_ = true;
    return {};
  }

  void add(std::string path, std::uint64_t size, std::optional<std::uint32_t> crc) {
    // The size before push_back is the index the new element gets, so this line must come first.
    // Indexes are kept because pointers into known_ would break when it grows.
    by_size_[size].push_back(known_.size());
    known_.push_back({std::move(path), crc});
  }

  std::optional<std::string> find(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    const auto same_size = by_size_.find(bytes.size());
    if (same_size == by_size_.end()) return std::nullopt;
    for (std::size_t index : same_size->second) {
      Known& known = known_[index];
      // A known, different checksum rules the file out without reading it. An equal one does not
      // settle the matter, since different bytes can share a checksum, so the contents are still
      // compared below.
      if (known.crc && *known.crc != crc) continue;
      const auto held = read_whole(platform_, known.path);
      if (!held) continue;
      known.crc = crc_of(*held);
      if (std::ranges::equal(*held, bytes)) return known.path;
    }
    return std::nullopt;
  }

  Platform& platform_;
  std::string folder_;
  FreeNames names_;
  bool opened_ = false;
  std::vector<Known> known_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_size_;
};

// One run of a restore: the archive, where entries go, and the entries
// already done, so that each is read and written once however many records
// name it.
class Extraction {
 public:
  Extraction(Platform& platform, zip::Archive& archive, std::string_view data_folder)
      : platform_(platform),
        archive_(archive),
        icon_names_(platform, platform.join(data_folder, "files")),
        shelf_(platform, platform.join(data_folder, "pictures")) {}

  std::expected<void, std::string> icon(const IconEntry& record) {
    // Marked before any check, so an entry that fails is not read again for its next record.
    // Further records of a good entry need nothing more, as icons_ is keyed by entry.
    if (!icons_tried_.insert(record.entry).second) return {};
    const auto name = restore_file_name(record.entry);
    if (!name || !iconpick::is_ico(*name)) return {};
    const auto bytes = archive_.read(record.entry);
    // Asked before looking at `bytes`: a read stopped by the limit would otherwise pass for an
    // absent entry, and the restore would go on with icons missing.
    if (archive_.exhausted()) return std::unexpected(std::string(NOT_A_BACKUP));
    if (!bytes || !is_ico_file(*bytes) || !platform_.decodes(*bytes)) return {};
    auto path = icon_names_.write(*name, *bytes);
    if (!path) return std::unexpected("書き込めません: " + path.error().path + ": " + path.error().text);
    icons_.emplace(record.entry, std::move(*path));
    return {};
  }

  // Goes the way of icon(), but relies on the extension and the decoder alone, and the path
  // recorded may be that of a file already on the shelf.
  std::expected<void, std::string> picture(const PictureEntry& record) {
    if (!pictures_tried_.insert(record.entry).second) return {};
    const auto name = restore_file_name(record.entry);
    if (!name || !is_picture_file(*name)) return {};
    const auto bytes = archive_.read(record.entry);
    if (archive_.exhausted()) return std::unexpected(std::string(NOT_A_BACKUP));
    if (!bytes || !platform_.decodes(*bytes)) return {};
    auto path = shelf_.store(*name, *bytes);
    if (!path) return std::unexpected("書き込めません: " + shelf_.folder() + ": " + path.error());
    pictures_.emplace(record.entry, std::move(*path));
    return {};
  }

  const RestoredPaths& icons() const { return icons_; }
  const RestoredPaths& pictures() const { return pictures_; }

 private:
  Platform& platform_;
  zip::Archive& archive_;
  FreeNames icon_names_;
  PictureShelf shelf_;
  std::unordered_set<std::string> icons_tried_;
  std::unordered_set<std::string> pictures_tried_;
  RestoredPaths icons_;
  RestoredPaths pictures_;
};

// Text that is not valid UTF-8 is treated like a missing entry. The result is copied because
// text_of only points into the local buffer.
std::optional<std::string> utf8_entry(zip::Archive& archive, std::string_view name) {
  auto bytes = archive.read(name);
  if (!bytes || !text::is_valid_utf8(text_of(*bytes))) return std::nullopt;
  return std::string(text_of(*bytes));
}

RestoreOutcome restore(std::string_view archive_path, std::string_view data_folder,
                       Platform& platform, zip::ReadLimits limits) {
  // Declared before the archive that reads from it, and so destroyed after it.
  auto file = platform.open(std::string(archive_path));
  if (!file) return std::unexpected("ファイルを開けません: " + file.error());
  auto archive = zip::Archive::open(**file, limits);
  if (!archive) return std::unexpected(std::string(NOT_A_BACKUP));
  const auto manifest_text = utf8_entry(*archive, "manifest.json");
  if (!manifest_text) return std::unexpected(std::string(NOT_A_BACKUP));
  const auto manifest = manifest_from_json(*manifest_text);
  if (!manifest) return std::unexpected(std::string(NOT_A_BACKUP));
  // Comes before config.json is read, so a backup of a newer format gets its own message instead
  // of an error about its settings.
  if (auto refused = check_manifest(*manifest)) return std::unexpected(std::move(*refused));
  const auto config_text = utf8_entry(*archive, "config.json");
  if (!config_text) return std::unexpected(std::string(NOT_A_BACKUP));
  auto config = model::config_from_json(*config_text);
  if (!config) return std::unexpected("設定を読み込めません: " + config.error());

  // FreeNames creates files but no folder, so "files" has to exist before the first icon.
  if (auto made = platform.make_folder(platform.join(data_folder, "files")); !made)
    return std::unexpected("フォルダを作れません: " + made.error());
  Extraction extraction(platform, *archive, data_folder);
  for (const IconEntry& record : manifest->icons)
    if (auto done = extraction.icon(record); !done) return std::unexpected(done.error());
  for (const PictureEntry& record : manifest->pictures)
    if (auto done = extraction.picture(record); !done) return std::unexpected(done.error());
  // Needs both loops finished, since it works from the complete maps.
  remap_paths(*config, *manifest, extraction.icons(), extraction.pictures());

  const std::string live = platform.join(data_folder, "config.json");
  // Without a current config.json there is nothing to keep, and the restore still succeeds. If one
  // exists but cannot be copied, the restore fails, so the caller gets no new configuration while
  // the old one has no copy.
  if (platform.exists(live)) {
    if (auto kept = platform.copy(live, platform.join(data_folder, "config.before-restore.json"));
        !kept)
      return std::unexpected("今の設定を残せません: " + kept.error());
  }
  return config;
}

}  // namespace

RestoreOutcome read_backup(std::string_view archive, std::string_view data_folder,
                           Platform& platform, zip::ReadLimits limits) {
  try {
    return restore(archive, data_folder, platform, limits);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("メモリが足りません"));
  }
}

}  // namespace backup
