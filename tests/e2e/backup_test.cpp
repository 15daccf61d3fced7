// A user's tiles carried to another user's empty data folder through a
// backup, the first user's files gone afterwards as on another PC: the
// program started on the restored configuration draws every icon from the
// restored files and the page from the restored picture.
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/backup/backup.h"
#include "app/render/icons.h"
#include "core/backup.h"
#include "core/ico.h"
#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// All three channels are 0x40, so for a given alpha over_tile adds the same share of background to
// blue, green and red.
constexpr model::Color TILE_BG = 0x404040;
constexpr model::Color OWN_ICON = 0xE08020;
constexpr model::Color PICTURE = 0x30A0D0;

std::string utf8(const fs::path& path) { return to_utf8(path.wstring()); }

// Builds a one-image icon file, 48 pixels a side, every pixel opaque in OWN_ICON. The bytes go in
// as blue, green, red, alpha, here 0x20, 0x80, 0xE0, 0xFF. A failed write_ico makes value() throw,
// which fails the test at once.
std::string own_ico() {
  constexpr std::uint32_t side = 48;
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < side * side; ++i)
    pixels.insert(pixels.end(), {OWN_ICON & 0xFF, OWN_ICON >> 8 & 0xFF, OWN_ICON >> 16, 0xFF});
  const ico::SquareImage image{pixels, side};
  const std::vector<std::uint8_t> file = ico::write_ico(std::span(&image, 1)).value();
  return {file.begin(), file.end()};
}

model::Item icon_tile(std::uint16_t col, std::string file, std::int32_t index) {
  model::Item item = tile(model::ItemKind::url, "t", "https://example.invalid/", 0, col);
  item.icon = model::IconRef{std::move(file), index};
  // A known colour under the icon lets over_tile work out what its transparent pixels must look
  // like on the screen.
  item.style.bg = TILE_BG;
  // With the name hidden, share_shown can ask for the icon box from row, column and side alone.
  item.style.show_name = false;
  return item;
}

// A premultiplied BGRA pixel over the tile's background, as the screen
// shows it.
model::Color over_tile(const icons::Image& image, std::uint32_t x, std::uint32_t y) {
  // Rows are tightly packed at four bytes a pixel; widening y to size_t first keeps the product
  // from wrapping at 32 bits.
  const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
  model::Color out = 0;
  for (int c = 0; c < 3; ++c) {
    const int below = static_cast<int>(TILE_BG >> (8 * c) & 0xFF);
    // The colour is premultiplied, so only the background is scaled by what the alpha leaves. With
    // p[c] = 64, alpha 128 and a background of 64: 64 + 64 * 127 / 255 = 64 + 31 = 95.
    out |= static_cast<model::Color>(p[c] + below * (255 - p[3]) / 255) << (8 * c);
  }
  return out;
}

class E2eBackup : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    // The test removes alice_ itself halfway through; this covers a run that failed before that,
    // and the error code keeps a folder already gone from throwing.
    std::error_code ignored;
    fs::remove_all(alice_, ignored);
    fs::remove(archive_, ignored);
    LauncherTest::TearDown();
    // Balances the CoInitializeEx of SetUp, and comes last so that the base fixture is torn down
    // with COM still up.
    CoUninitialize();
  }

  // The share of points of the tile's icon box that show the image.
  double share_shown(std::uint16_t col, const icons::Image& image) const {
    const layout::Layout l = metrics();
    const std::uint32_t side = icons::tile_icon_size(l, config_.library.tabs[0].items[col].style);
    const layout::Rect box = layout::centered_box_in_cell(l, 0, col, side);
    int points = 0, shown = 0;
    // Clear of the box's edges, which the scaling blends with the tile.
    for (std::uint32_t y = 2; y + 2 < side; y += 3) {
      for (std::uint32_t x = 2; x + 2 < side; x += 3) {
        ++points;
        // Maps a box pixel to the image's own size, which may differ: in a box of 48, x = 5 reads
        // column 5 * 32 / 48 = 3 of an image 32 wide.
        const model::Color expected = over_tile(image, x * image.width / side, y * image.height / side);
        if (near_colour(pixel(box.left + static_cast<int>(x), box.top + static_cast<int>(y)),
                        expected, 40))
          ++shown;
      }
    }
    // A side of 4 or less yields no sample, and then 0 is returned instead of dividing by zero.
    return points ? static_cast<double>(shown) / points : 0;
  }

  std::optional<std::uint32_t> pixel(int client_x, int client_y) const {
    return screen_pixel(origin_.x + client_x, origin_.y + client_y);
  }

  const fs::path alice_ = temp_folder() / L"Users" / L"alice";
  const fs::path archive_ = temp_folder() / L"Vorlapan_20261226.zip";
};

TEST_F(E2eBackup, AnotherUsersEmptyDataFolderDrawsEveryRestoredIconAndThePicture) {
  const fs::path alice_data = alice_ / L"AppData" / L"Roaming" / L"Vorlapan";
  fs::create_directories(alice_ / L"icons");
  fs::create_directories(alice_ / L"Pictures");
  ASSERT_TRUE(write_file(alice_ / L"icons" / L"own.ico", own_ico()));
  ASSERT_TRUE(write_file(alice_ / L"Pictures" / L"空.bmp", solid_bmp(64, 48, PICTURE)));
  config_ = model::first_run_config();
  config_.library.cols = 3;
  config_.library.rows = 2;
  config_.settings.background =
      model::BackgroundImage{utf8(alice_ / L"Pictures" / L"空.bmp"), model::Fit::fill, 100};
  config_.library.tabs = {tab("一", {icon_tile(0, utf8(alice_ / L"icons" / L"own.ico"), 0),
                                     icon_tile(1, "C:\\windows\\notepad.exe", 0),
                                     icon_tile(2, "%SystemRoot%\\System32\\shell32.dll", 3)})};

  backup::WinPlatform platform;
  // The backup has to be written while the first user's icon and picture still exist, as the
  // folder is deleted right after.
  const auto written = backup::write_backup(config_, utf8(alice_data / L"pictures"),
                                            utf8(archive_), "2026-12-26T09:05:07+09:00", platform);
  ASSERT_TRUE(written) << written.error();
  EXPECT_TRUE(written->empty());
  // From here on a tile still pointing at the first user's own.ico, or a background at the old
  // picture, has nothing to draw from.
  fs::remove_all(alice_);

  ASSERT_TRUE(fs::is_empty(data_dir()));
  auto restored = backup::read_backup(utf8(archive_), utf8(data_dir()), platform);
  ASSERT_TRUE(restored) << restored.error();
  // One run of numbers covers both folders: the icons take 001 to 003 in tile order, the picture
  // 004. For the icons taken from notepad.exe and shell32.dll the old index moves into the file
  // name, so each restored reference has index 0.
  const std::string files = utf8(data_dir() / L"files") + "\\";
  // A reference into restored, not to be read once the configuration has been moved into config_.
  const auto& items = restored->library.tabs[0].items;
  const std::vector<std::string> icon_files = {files + "001_own.ico", files + "002_notepad_0.ico",
                                               files + "003_shell32_3.ico"};
  // Must stop the test on a mismatch, since the loop indexes icon_files by the position in items.
  ASSERT_EQ(items.size(), icon_files.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].icon->file, icon_files[i]);
    EXPECT_EQ(items[i].icon->index, 0);
  }
  EXPECT_EQ(std::get<model::BackgroundImage>(restored->settings.background).path,
            utf8(data_dir() / L"pictures" / L"004_空.bmp"));

  // What the main window does with a restored configuration: saved as
  // config.json, then shown.
  config_ = std::move(*restored);
  start_shown();
  const layout::Layout l = metrics();
  // The first tile's size serves for all, because icon_tile gives the three the same style.
  const std::uint32_t side = icons::tile_icon_size(l, config_.library.tabs[0].items[0].style);
  std::vector<icons::Image> images;
  for (const std::string& file : icon_files) {
    auto image = icons::extract_icon(file, 0, side);
    ASSERT_TRUE(image && image->width > 0) << file;
    images.push_back(std::move(*image));
  }
  const auto all_drawn = [&] {
    for (std::uint16_t col = 0; col < images.size(); ++col)
      if (share_shown(col, images[col]) < 0.8) return false;
    return true;
  };
  // Kept and checked only at the end, so that a timeout still leaves a screenshot and the share of
  // each tile in the output.
  const bool drawn = wait_until(all_drawn);
  screenshot(test_name() + ".restored");
  for (std::uint16_t col = 0; col < images.size(); ++col) {
    const double own = share_shown(col, images[col]);
    EXPECT_GE(own, 0.8) << icon_files[col];
    // Each tile shows its own icon, not another one's or a stand-in.
    for (std::uint16_t other = 0; other < images.size(); ++other) {
      if (other == col) continue;
      // A high share alone could come from icons that look alike; the tile's own icon must match
      // strictly better than the other two.
      EXPECT_GT(own, share_shown(col, images[other])) << icon_files[col];
    }
  }
  EXPECT_TRUE(drawn);
  // The tiles fill only row 0, so the middle of this cell is bare page. The picture is one flat
  // colour, so its scaling does not matter.
  const layout::Rect cell = layout::cell_rect(l, 1, 1);
  // The picture is decoded on a thread of its own and may follow the icons.
  const auto page = [&] {
    return pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  };
  EXPECT_TRUE(wait_until([&] { return near_colour(page(), PICTURE, 8); }))
      << "the restored picture is the page";
}

}  // namespace
}  // namespace e2e
