// Backups for the foreign-reader checks (check_backup.py):
//   backup_tool write ARCHIVE FOLDER   makes icons, a library and pictures in
//                                      FOLDER and writes a backup of tiles
//                                      and backgrounds using them
//   backup_tool restore ARCHIVE DATA   restores into DATA and prints each
//                                      tile's icon path and each background's
//                                      picture path, one a line
#include <iostream>
#include <string>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "tests/core/native_platform.h"

namespace {

std::vector<std::uint8_t> jpeg(std::uint8_t seed) { return test::seeded_jpeg(seed, 5000); }

// Name and target are the same for every tile, so only the icon's file and index tell two tiles
// apart.
model::Item tile(std::string file, std::int32_t index) {
  model::Item item;
  item.name = "tile";
  item.target = "C:\\app.exe";
  item.icon = model::IconRef{std::move(file), index};
  return item;
}

// Gives the process exit code: 0 once the backup is written, 1 when write_backup returns an error,
// whose text goes to stderr.
int write(const std::string& archive, const std::string& folder, test::NativePlatform& platform) {
  const test::fs::path root = test::as_path(folder);
  // Two bytes are enough to make the file exist, but they hold no icon that index 3 below could
  // name.
  test::write_file(root / "lib.dll", std::vector<std::uint8_t>{'M', 'Z'});
  test::write_file(root / "own.ico", test::one_colour_ico(7, 48));
  test::write_file(root / "pictures" / "sky.jpg", jpeg(1));
  // This picture lies beside the pictures folder, not in it, and has a name outside ASCII. The
  // background set below uses it, while no setting here names sky.jpg.
  test::write_file(root / test::as_path("夜.jpg"), jpeg(2));
  model::Config config = model::first_run_config();
  // Assigning replaces whatever items the first tab had. The index needs first_run_config to give
  // at least one tab.
  config.library.tabs[0].items = {tile(test::as_text(root / "lib.dll"), 3),
                                  tile(test::as_text(root / "own.ico"), 0)};
  config.settings.background =
      model::BackgroundImage{test::as_text(root / test::as_path("夜.jpg")), model::Fit::fill, 100};
  // The time is a fixed string, so it does not vary between runs.
  const auto outcome = backup::write_backup(config, test::as_text(root / "pictures"), archive,
                                            "2026-12-26T09:05:07+09:00", platform);
  if (!outcome) {
    std::cerr << outcome.error() << "\n";
    return 1;
  }
  return 0;
}

int restore(const std::string& archive, const std::string& data, test::NativePlatform& platform) {
  const auto restored = backup::read_backup(archive, data, platform);
  if (!restored) {
    std::cerr << restored.error() << "\n";
    return 1;
  }
  // Tiles without an icon print nothing. A path may hold spaces, so the index is what follows the
  // last one: "icon C:\my icons\a.ico 3" has index 3.
  for (const model::Tab& tab : restored->library.tabs)
    for (const model::Item& item : tab.items)
      if (item.icon) std::cout << "icon " << item.icon->file << " " << item.icon->index << "\n";
  for (const std::string& path : backup::pictures_in_use(*restored)) std::cout << "picture " << path << "\n";
  return 0;
}

}  // namespace

// Four arguments are the program's own name, the command and its two paths. Anything else exits
// with 2, which sets wrong usage apart from a failed backup or restore, which exits with 1.
int main(int argc, char** argv) {
  test::NativePlatform platform;
  if (argc == 4 && std::string(argv[1]) == "write") return write(argv[2], argv[3], platform);
  if (argc == 4 && std::string(argv[1]) == "restore") return restore(argv[2], argv[3], platform);
  std::cerr << "usage: backup_tool write|restore ARCHIVE FOLDER\n";
  return 2;
}
