// Writing a backup archive and restoring one, over the few file and system
// calls they need. The program gives those calls with Win32 (app/backup),
// the tests with std::filesystem, so that every step is tested natively.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "core/zip.h"

namespace backup {

class InputFile : public zip::Source {
 public:
  virtual ~InputFile() = default;
};

class OutputFile : public zip::Sink {
 public:
  virtual ~OutputFile() = default;
  // Closing can report a failed write that the system kept back.
  virtual std::expected<void, std::string> close() = 0;
};

struct CreateError {
  std::string text;         // the system's error text
  bool name_taken = false;  // a file or folder already has the name
};

// Paths are UTF-8; errors are the system's error texts.
class Platform {
 public:
  virtual std::string join(std::string_view folder, std::string_view name) const = 0;

  virtual std::expected<std::unique_ptr<InputFile>, std::string> open(const std::string& path) = 0;
  // A file that did not exist before; fails when anything has the name.
  virtual std::expected<std::unique_ptr<OutputFile>, CreateError> create_new(
      const std::string& path) = 0;
  // A new file, or the existing one emptied.
  virtual std::expected<std::unique_ptr<OutputFile>, std::string> create_always(
      const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Both replace a file at the destination.
  virtual std::expected<void, std::string> copy(const std::string& from, const std::string& to) = 0;
  virtual std::expected<void, std::string> rename(const std::string& from,
                                                  const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // With every missing parent; an existing folder is fine.
  virtual std::expected<void, std::string> make_folder(const std::string& path) = 0;
  // The picture files directly in the folder, as the picture folder lists
  // them; empty when it cannot be read.
  virtual std::vector<std::string> list_pictures(const std::string& folder) = 0;

  // True when the system's decoders make a picture of the bytes.
  virtual bool decodes(std::span<const std::uint8_t> bytes) = 0;
  // An ICO file of the icon at the index of a file; none when none is made.
  virtual std::optional<std::vector<std::uint8_t>> icon_file(const std::string& path,
                                                             std::int32_t index) = 0;
  // %NAME% references expanded; the text unchanged when that fails.
  virtual std::string expand(std::string_view path) = 0;

 protected:
  ~Platform() = default;
};

// The paths of the sources left out (unreadable, or no icon made), as
// written, or the error text.
using BackupOutcome = std::expected<std::vector<std::string>, std::string>;
// The restored configuration with its paths pointed at the restored files,
// or the error text.
using RestoreOutcome = std::expected<model::Config, std::string>;

// Writes destination.tmp and renames it over the destination only when the
// archive is whole, so an existing backup stays as it was on any failure.
// What a restore within `restore` would not take back is left out and
// listed: files larger than it reads, .ico files that are no icon files,
// pictures that are of no listed format, and whatever would take it past
// its total.
BackupOutcome write_backup(const model::Config& config, std::string_view picture_folder,
                           std::string_view destination, std::string_view created,
                           Platform& platform, zip::WriteLimits limits = {},
                           zip::ReadLimits restore = {});

// Extracts the archive's icons into the data folder's "files" folder and
// its pictures into "pictures", and keeps a copy of the current config.json
// as config.before-restore.json; config.json itself is never written here.
// Nothing is extracted unless the archive is a backup of a format this
// program reads with a configuration it can read. Only entries of the kind
// the program itself stores are written: icons that are ICO files, pictures
// with a picture extension that decode; any other counts as absent and its
// tiles keep their paths. An archive asking more than the limits' total of
// reading and inflating is refused as no backup, which write_backup never
// makes.
RestoreOutcome read_backup(std::string_view archive, std::string_view data_folder,
                           Platform& platform, zip::ReadLimits limits = {});

}  // namespace backup
