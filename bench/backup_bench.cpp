// Writing a backup of 100 tile icons and the nine built-in pictures, beside
// Info-ZIP's `zip -6 -r` packing the same files, for reference.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/backup.h"
#include "core/backup_archive.h"
#include "tests/core/native_platform.h"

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

}  // namespace
