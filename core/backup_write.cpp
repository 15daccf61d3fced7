#include <new>

#include "core/backup.h"
#include "core/backup_archive.h"

namespace backup {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string write_error(std::string_view detail) {
  return "バックアップを書き込めません: " + std::string(detail);
}

using SourceBytes = std::expected<std::optional<std::vector<std::uint8_t>>, std::string>;

// None for a source that cannot be read, which is left out; an error for a
// file no archive of the classic format can hold, which is refused rather
// than stored cut short.
SourceBytes source_bytes(const BackupSource& source, Platform& platform,
                         const zip::WriteLimits& limits) {
  const std::string expanded = platform.expand(source_path(source));
  if (const auto* icon = std::get_if<IconFromFile>(&source))
    return platform.icon_file(expanded, icon->index);
  auto file = platform.open(expanded);
  if (!file) return std::nullopt;
  const std::uint64_t size = (*file)->size();
  if (size > limits.max_bytes)
    return std::unexpected("ZIP ファイルに入らない大きさです: " + source_path(source));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!(*file)->read(0, bytes)) return std::nullopt;
  return bytes;
}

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
                            Platform& platform, const zip::WriteLimits& limits) {
  zip::Writer writer(out, limits);
  Manifest manifest{1, std::string(APP_NAME), std::string(APP_VERSION), std::string(created), {}, {}};
  std::vector<std::string> skipped;
  for (const BackupSource& source : collect_sources(config, listed)) {
    auto bytes = source_bytes(source, platform, limits);
    if (!bytes) return std::unexpected(write_error(bytes.error()));
    if (!*bytes) {
      skipped.push_back(source_path(source));
      continue;
    }
    std::string name = entry_name(manifest.icons.size() + manifest.pictures.size() + 1, source);
    if (auto added = writer.add(name, **bytes); !added)
      return std::unexpected(write_error(added.error()));
    record(manifest, source, std::move(name));
  }
  for (const auto& [name, text] : {std::pair{"config.json", model::config_to_json(config)},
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
                           Platform& platform, zip::WriteLimits limits) {
  const std::string temp = std::string(destination) + ".tmp";
  const std::vector<std::string> listed = platform.list_pictures(std::string(picture_folder));
  auto file = platform.create_always(temp);
  if (!file) {
    platform.remove(temp);
    return std::unexpected(write_error(file.error()));
  }
  BackupOutcome outcome;
  try {
    outcome = write_archive(**file, config, listed, created, platform, limits);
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
