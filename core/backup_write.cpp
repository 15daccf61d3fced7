#include <new>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "core/picture_files.h"

namespace backup {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string write_error(std::string_view detail) {
  return "バックアップを書き込めません: " + std::string(detail);
}

using SourceBytes = std::expected<std::optional<std::vector<std::uint8_t>>, std::string>;

// None for a source that cannot be read, which is left out, and for a file
// larger than a restore reads back; an error for a file no archive of the
// classic format can hold, which is refused rather than stored cut short.
SourceBytes source_bytes(const BackupSource& source, Platform& platform,
                         const zip::WriteLimits& limits, const zip::ReadLimits& restore) {
  const std::string expanded = platform.expand(source_path(source));
  if (const auto* icon = std::get_if<IconFromFile>(&source))
    return platform.icon_file(expanded, icon->index);
  auto file = platform.open(expanded);
  if (!file) return std::nullopt;
  const std::uint64_t size = (*file)->size();
  if (size > limits.max_bytes)
    return std::unexpected("ZIP ファイルに入らない大きさです: " + source_path(source));
  if (size > restore.max_entry_bytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!(*file)->read(0, bytes)) return std::nullopt;
  return bytes;
}

// The entry name under which a restore takes the bytes back, or none when
// it would not, as the restore checks them: an icon that is no icon file or
// does not decode, a picture that does not decode, or one whose name has no
// picture extension and whose bytes are of no picture format of the list.
// Such a picture (a .jfif, say) is named after the format it is.
std::optional<std::string> restorable_name(std::uint64_t n, const BackupSource& source,
                                           std::span<const std::uint8_t> bytes,
                                           Platform& platform) {
  std::string name = entry_name(n, source);
  if (!std::holds_alternative<Picture>(source) && !is_ico_file(bytes)) return std::nullopt;
  if (!platform.decodes(bytes)) return std::nullopt;
  if (!std::holds_alternative<Picture>(source) || is_picture_file(name)) return name;
  const auto extension = pictures::extension_of(bytes);
  if (!extension) return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > name.rfind('/') + 1) name.resize(dot);
  return name + "." + std::string(*extension);
}

// What a restore of the archive will spend of its limits' total, reckoned as
// the entries are stored, with room for config.json and for the manifest as
// it grows; a source that would take the restore past the total is left out
// and listed, rather than stored and refused on the way back.
class RestoreBudget {
 public:
  RestoreBudget(const zip::ReadLimits& limits, std::string_view config_text,
                std::string_view created)
      : total_(limits.max_total_bytes),
        spent_(zip::OPEN_COST + zip::read_cost(CONFIG.size(), config_text.size())),
        manifest_(MANIFEST_FRAME + ESCAPED * created.size()) {}

  bool admits(std::string_view name, std::uint64_t bytes, std::string_view path) const {
    const std::uint64_t manifest = manifest_ + record_bytes(name, path);
    const std::uint64_t after =
        spent_ + zip::read_cost(name.size(), bytes) + zip::read_cost(MANIFEST.size(), manifest);
    return after <= total_;
  }
  void take(std::string_view name, std::uint64_t bytes, std::string_view path) {
    spent_ += zip::read_cost(name.size(), bytes);
    manifest_ += record_bytes(name, path);
  }

 private:
  static constexpr std::string_view CONFIG = "config.json";
  static constexpr std::string_view MANIFEST = "manifest.json";
  // A text's escaped form is at most six bytes for each of its own
  // (\u001f); the keys, numbers and layout around a record or the whole
  // manifest take less than these.
  static constexpr std::uint64_t ESCAPED = 6;
  static constexpr std::uint64_t RECORD_FRAME = 160;
  static constexpr std::uint64_t MANIFEST_FRAME = 256;

  static std::uint64_t record_bytes(std::string_view name, std::string_view path) {
    return RECORD_FRAME + ESCAPED * (name.size() + path.size());
  }

  std::uint64_t total_;
  std::uint64_t spent_;
  std::uint64_t manifest_;
};

void record(Manifest& manifest, const BackupSource& source, std::string entry) {
  if (const auto* file = std::get_if<IconFile>(&source))
    manifest.icons.push_back({file->path, 0, std::move(entry), true});
  else if (const auto* icon = std::get_if<IconFromFile>(&source))
    manifest.icons.push_back({icon->path, icon->index, std::move(entry), false});
  else
    manifest.pictures.push_back({std::get<Picture>(source).path, std::move(entry)});
}

BackupOutcome write_archive(zip::Sink& out, const model::Config& config,
                            std::span<const std::string> listed, std::string_view created,
                            Platform& platform, const zip::WriteLimits& limits,
                            const zip::ReadLimits& restore) {
  zip::Writer writer(out, limits);
  Manifest manifest{1, std::string(APP_NAME), std::string(APP_VERSION), std::string(created), {}, {}};
  const std::string config_text = model::config_to_json(config);
  RestoreBudget budget(restore, config_text, created);
  std::vector<std::string> skipped;
  for (const BackupSource& source : collect_sources(config, listed)) {
    auto bytes = source_bytes(source, platform, limits, restore);
    if (!bytes) return std::unexpected(write_error(bytes.error()));
    const std::string& path = source_path(source);
    const std::uint64_t n = manifest.icons.size() + manifest.pictures.size() + 1;
    const auto name = *bytes ? restorable_name(n, source, **bytes, platform) : std::nullopt;
    if (!name || !budget.admits(*name, (*bytes)->size(), path)) {
      skipped.push_back(path);
      continue;
    }
    if (auto added = writer.add(*name, **bytes); !added)
      return std::unexpected(write_error(added.error()));
    budget.take(*name, (*bytes)->size(), path);
    record(manifest, source, *name);
  }
  for (const auto& [name, text] : {std::pair{"config.json", config_text},
                                   std::pair{"manifest.json", manifest_to_json(manifest)}}) {
    if (auto added = writer.add(name, bytes_of(text)); !added)
      return std::unexpected(write_error(added.error()));
  }
  if (auto finished = writer.finish(); !finished)
    return std::unexpected(write_error(finished.error()));
  return skipped;
}

}  // namespace

BackupOutcome write_backup(const model::Config& config, std::string_view picture_folder,
                           std::string_view destination, std::string_view created,
                           Platform& platform, zip::WriteLimits limits,
                           zip::ReadLimits restore) {
  const std::string temp = std::string(destination) + ".tmp";
  const std::vector<std::string> listed = platform.list_pictures(std::string(picture_folder));
  auto file = platform.create_always(temp);
  if (!file) {
    platform.remove(temp);
    return std::unexpected(write_error(file.error()));
  }
  BackupOutcome outcome;
  try {
    outcome = write_archive(**file, config, listed, created, platform, limits, restore);
  } catch (const std::bad_alloc&) {
    outcome = std::unexpected(write_error("メモリが足りません"));
  }
  auto closed = (*file)->close();
  file->reset();
  if (outcome && !closed) outcome = std::unexpected(write_error(closed.error()));
  if (outcome) {
    if (auto renamed = platform.rename(temp, std::string(destination)); !renamed)
      outcome = std::unexpected(write_error(renamed.error()));
  }
  if (!outcome) platform.remove(temp);
  return outcome;
}

}  // namespace backup
