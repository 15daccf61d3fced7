// Writing a backup of 100 tile icons and the nine built-in pictures, beside
// Info-ZIP's `zip -6 -r` packing the same files, for reference; and what
// restoring an archive of 64 MiB bombs costs: refused at once when its
// entries share one bomb, within the restore's total when each has its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "tests/core/native_platform.h"
#include "tests/core/zip_craft.h"

namespace {

namespace fs = std::filesystem;

// An icon in the four sizes tiles use, drawn as a shaded disc so that it
// packs like a real one rather than like noise or a flat colour.
std::vector<std::uint8_t> icon(int n) {
  constexpr std::uint32_t SIDES[] = {16, 32, 48, 256};
  std::vector<std::vector<std::uint8_t>> pixels;
  for (std::uint32_t side : SIDES) {
    std::vector<std::uint8_t>& p = pixels.emplace_back(std::size_t{side} * side * 4);
    const double r = side / 2.0;
    for (std::uint32_t y = 0; y < side; ++y)
      for (std::uint32_t x = 0; x < side; ++x) {
        const double dx = x - r + 0.5, dy = y - r + 0.5;
        const bool inside = dx * dx + dy * dy < r * r;
        std::uint8_t* px = &p[(std::size_t{y} * side + x) * 4];
        px[0] = static_cast<std::uint8_t>(n * 7 + x * 255 / side);
        px[1] = static_cast<std::uint8_t>(n * 13 + y * 255 / side);
        px[2] = static_cast<std::uint8_t>((x ^ y) + n);
        px[3] = inside ? 255 : 0;
      }
  }
  std::vector<ico::SquareImage> images;
  for (std::size_t i = 0; i < pixels.size(); ++i) images.push_back({pixels[i], SIDES[i]});
  return ico::write_ico(images).value();
}

struct Scene {
  fs::path root = fs::temp_directory_path() / "vorlapan-backup-bench";
  model::Config config = model::first_run_config();

  Scene() {
    fs::remove_all(root);
    auto& items = config.library.tabs[0].items;
    for (int i = 0; i < 100; ++i) {
      const fs::path file = root / "icons" / ("icon" + std::to_string(i) + ".ico");
      test::write_file(file, icon(i));
      model::Item item;
      item.name = "tile";
      item.icon = model::IconRef{file.string(), 0};
      items.push_back(item);
    }
    fs::create_directories(root / "pictures");
    for (const auto& entry : fs::directory_iterator(fs::path(VORLAPAN_SOURCE_DIR) / "resources" / "pictures"))
      if (entry.path().extension() == ".jpg")
        fs::copy_file(entry.path(), root / "pictures" / entry.path().filename());
    // zip packs the same files and the two texts a backup adds.
    fs::create_directories(root / "zip");
    fs::create_directory_symlink(root / "icons", root / "zip" / "icons");
    fs::create_directory_symlink(root / "pictures", root / "zip" / "pictures");
    const std::string text = model::config_to_json(config);
    test::write_file(root / "zip" / "config.json", std::vector<std::uint8_t>(text.begin(), text.end()));
    test::write_file(root / "zip" / "manifest.json", std::vector<std::uint8_t>(text.size() / 4, ' '));
  }
  ~Scene() { fs::remove_all(root); }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_WriteBackup(benchmark::State& state) {
  Scene& s = scene();
  test::NativePlatform platform;
  const std::string destination = (s.root / "backup.zip").string();
  for (auto _ : state) {
    const auto outcome = backup::write_backup(s.config, (s.root / "pictures").string(),
                                              destination, "2026-12-26T09:05:07+09:00", platform);
    if (!outcome || !outcome->empty()) state.SkipWithError("the backup failed");
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(destination));
}
BENCHMARK(BM_WriteBackup)->Unit(benchmark::kMillisecond);

void BM_ZipSameFiles(benchmark::State& state) {
  Scene& s = scene();
  const std::string command = "cd '" + (s.root / "zip").string() +
                              "' && rm -f ../zip.zip && zip -6 -r -q ../zip.zip icons pictures "
                              "config.json manifest.json";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
  state.counters["bytes"] = static_cast<double>(fs::file_size(s.root / "zip.zip"));
}
BENCHMARK(BM_ZipSameFiles)->Unit(benchmark::kMillisecond);

// An archive whose manifest names `count` icon entries, each inflating to
// 64 MiB of zeros that are no icon, behind one deflated bomb or one each.
std::string bomb_archive(const fs::path& folder, int count, bool shared) {
  const std::vector<std::uint8_t> zeros(64u << 20, 0);
  const std::vector<std::uint8_t> deflated = test::raw_deflate(zeros, 9);
  const std::uint32_t crc = test::crc_of(zeros);
  backup::Manifest manifest{1, "Vorlapan", "1.3.0", "t", {}, {}};
  std::vector<test::CraftedEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::string name = "files/" + std::to_string(i) + "_bomb.ico";
    manifest.icons.push_back({"C:\\i.ico", 0, name, true});
    test::CraftedEntry entry{name, deflated, crc,
                             static_cast<std::uint32_t>(zeros.size()), 8, 0};
    if (shared && i > 0) entry.at = 0;
    entries.push_back(std::move(entry));
  }
  entries.push_back(test::CraftedEntry::deflated(
      "config.json", test::bytes_of(model::config_to_json(model::first_run_config()))));
  entries.push_back(test::CraftedEntry::deflated("manifest.json",
                                                 test::bytes_of(backup::manifest_to_json(manifest))));
  const fs::path archive = folder / ((shared ? "shared-" : "own-") + std::to_string(count) + ".zip");
  test::write_file(archive, test::craft_zip(entries));
  return archive.string();
}

void restore_bombs(benchmark::State& state, bool shared) {
  const fs::path folder = fs::temp_directory_path() / "vorlapan-bomb-bench";
  fs::remove_all(folder);
  const std::string archive = bomb_archive(folder, static_cast<int>(state.range(0)), shared);
  test::NativePlatform platform;
  for (auto _ : state) {
    const auto outcome = backup::read_backup(archive, (folder / "data").string(), platform);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["archive_bytes"] = static_cast<double>(fs::file_size(archive));
  fs::remove_all(folder);
}

void BM_RestoreSharedBomb(benchmark::State& state) { restore_bombs(state, true); }
BENCHMARK(BM_RestoreSharedBomb)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RestoreOwnBombs(benchmark::State& state) { restore_bombs(state, false); }
BENCHMARK(BM_RestoreOwnBombs)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
