// What a backup stores and under which names, what a restore names the
// files it writes, and how it points a configuration at them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/backup.h"
#include "core/ico.h"

namespace {

using backup::BackupSource;
using backup::IconFile;
using backup::IconFromFile;
using backup::Picture;
using testing::ElementsAre;

// The name is a filler; the tests using this look at the icon reference.
model::Item tile_with_icon(std::string file, std::int32_t index) {
  model::Item item;
  item.name = "t";
  item.icon = model::IconRef{std::move(file), index};
  return item;
}

// The tabs of the first-run configuration are dropped, so the tiles passed in are the only ones a
// test has to account for. Each inner vector becomes one tab, in order.
model::Config config_of(std::vector<std::vector<model::Item>> tabs) {
  model::Config config = model::first_run_config();
  config.library.tabs.clear();
  for (auto& items : tabs) {
    model::Tab tab;
    tab.name = "tab";
    tab.items = std::move(items);
    config.library.tabs.push_back(std::move(tab));
  }
  return config;
}

// Fit and opacity are fixed so that a test can tell whether they survive a change of path.
model::Background picture(std::string path) {
  return model::BackgroundImage{std::move(path), model::Fit::tile, 70};
}

TEST(BackupSources, IconsThenBackgroundsThenListedPicturesEachOnce) {
  // The two A.dll tiles with index 3 differ in letter case alone and become one source, while
  // index 5 is an image of its own. An .ico is stored whole, so its index is dropped and the tiles
  // with 1 and 7 share one source. The item without an icon adds nothing.
  model::Config config = config_of({
      {tile_with_icon("C:\\Lib\\A.dll", 3), tile_with_icon("c:\\lib\\a.DLL", 3),
       tile_with_icon("C:\\Lib\\A.dll", 5), tile_with_icon("C:\\i\\x.ICO", 1)},
      {tile_with_icon("c:\\I\\X.ico", 7), model::Item{}, tile_with_icon("C:\\P\\a.png", 0)},
  });
  // The first tab repeats the global picture in other letters, and the listed B.JPG repeats the
  // second tab's. In each case the spelling met first is the one kept.
  config.settings.background = picture("C:\\P\\a.png");
  config.library.tabs[0].background = picture("c:\\p\\A.PNG");
  config.library.tabs[1].background = picture("C:\\P\\b.jpg");
  const std::vector<std::string> listed = {"C:\\Data\\pictures\\c.jpg", "C:\\P\\B.JPG"};

  // ElementsAre checks order as well as content, and the order matters because entry names carry a
  // running number.
  EXPECT_THAT(backup::collect_sources(config, listed),
              ElementsAre(BackupSource{IconFromFile{"C:\\Lib\\A.dll", 3}},
                          BackupSource{IconFromFile{"C:\\Lib\\A.dll", 5}},
                          BackupSource{IconFile{"C:\\i\\x.ICO"}},
                          // kinds are never merged, whatever the path
                          BackupSource{IconFromFile{"C:\\P\\a.png", 0}},
                          BackupSource{Picture{"C:\\P\\a.png"}},
                          BackupSource{Picture{"C:\\P\\b.jpg"}},
                          BackupSource{Picture{"C:\\Data\\pictures\\c.jpg"}}));
  EXPECT_THAT(backup::collect_sources(config_of({}), {}), testing::IsEmpty());
}

TEST(BackupSources, EntryNamesCountAndKeepTheFileName) {
  struct Case {
    std::uint64_t n;
    BackupSource source;
    const char* name;
  };
  // The number is padded to three digits but not cut, so 1000 keeps all four. An icon taken out of
  // a file is named by stem and index, while a whole .ico or picture keeps its own name. A colon,
  // a question mark or a tab becomes an underscore. A path ending in a separator has no file name,
  // which leaves just "007_".
  const Case cases[] = {
      {3, IconFromFile{"%SystemRoot%\\System32\\shell32.dll", 4}, "files/003_shell32_4.ico"},
      {12, Picture{"C:\\Users\\a\\Pictures\\夜.jpg"}, "files/012_夜.jpg"},
      {1, IconFromFile{"a.dll", -2}, "files/001_a_-2.ico"},
      {1, IconFromFile{"C:/x/noext", 0}, "files/001_noext_0.ico"},
      {1000, IconFile{"C:\\x\\my:icon?.ico"}, "files/1000_my_icon_.ico"},
      {7, Picture{"C:\\x\\"}, "files/007_"},
      {2, Picture{"tab\there.png"}, "files/002_tab_here.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(backup::entry_name(c.n, c.source), c.name) << c.name;
}

TEST(BackupRestoreNames, StayInTheFolderAndNeverNameADeviceOrAStream) {
  struct Case {
    const char* entry;
    std::optional<std::string> name;
  };
  // The name is what follows the last slash or backslash, so "files/../../x.ico" gives "x.ico" and
  // the folders in an entry have no effect. Colons and control characters become underscores, one
  // for each character, and trailing dots and spaces go. If nothing is left there is no name.
  // Windows reserves device names even with an extension, so the part before the first dot is
  // tested: "Aux.tar.gz" gets a leading underscore, but "COM10.ico" and "console.ico" do not.
  // "prn." must lose its dot and still be caught.
  const Case cases[] = {
      {"files/001_a.ico", "001_a.ico"},
      {"files/../../x.ico", "x.ico"},
      {"..\\..\\Windows\\evil.ico", "evil.ico"},
      {"C:/abs/path.png", "path.png"},
      {"files/", std::nullopt},
      {"files/.", std::nullopt},
      {"files/..", std::nullopt},
      {"files/ . .", std::nullopt},
      {"", std::nullopt},
      {"files/a:b.ico", "a_b.ico"},
      {"files/a.ico:stream", "a.ico_stream"},
      {"files/a.ico::$DATA", "a.ico__$DATA"},
      {"files/x.ico. . ", "x.ico"},
      {"files/CON", "_CON"},
      {"files/con.ico", "_con.ico"},
      {"files/Aux.tar.gz", "_Aux.tar.gz"},
      {"files/NUL .png", "_NUL .png"},
      {"files/COM1.jpg", "_COM1.jpg"},
      {"files/lpt9", "_lpt9"},
      {"files/CONIN$", "_CONIN$"},
      {"files/conout$.ico", "_conout$.ico"},
      {"files/prn.", "_prn"},
      {"files/COM10.ico", "COM10.ico"},
      {"files/console.ico", "console.ico"},
      {"files/001_CON.ico", "001_CON.ico"},
      {"files/\x01\x7F\u0085.ico", "___.ico"},
  };
  for (const Case& c : cases) EXPECT_EQ(backup::restore_file_name(c.entry), c.name) << c.entry;
}

std::vector<std::uint8_t> small_ico() {
  // 16 x 16 pixels of four bytes each; the cases below rely on the file holding exactly one image.
  std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x80);
  const ico::SquareImage image{pixels, 16};
  return ico::write_ico(std::span(&image, 1)).value();
}

TEST(BackupIcoFiles, OnlyADirectoryOfImagesInsideTheFile) {
  const std::vector<std::uint8_t> good = small_ico();
  EXPECT_TRUE(backup::is_ico_file(good));
  // Works on a copy, so each case differs from the good file in a single byte.
  auto changed = [&](std::size_t at, std::uint8_t value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto png_image = good;
  {
    // The image replaced by a PNG signature and header claiming 16 x 16.
    const std::uint8_t png[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,   0, 0,
                                13,   'I',  'H', 'D', 'R',  0,    0,    0,    16,  0, 0,
                                0,    16,   8,   6,   0,    0,    0};
    // An icon file starts with a 6-byte header and one 16-byte directory entry per image, so the
    // single image begins at 22. Only 29 bytes are overwritten and the rest stays bitmap data,
    // which means the case passes on the PNG signature and header without a complete PNG behind
    // them.
    std::copy(std::begin(png), std::end(png), png_image.begin() + 22);
  }
  const std::vector<std::uint8_t> executable = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ico;
  };
  // In the file header, byte 2 holds the type and byte 4 the image count. In the directory entry,
  // byte 14 is the low byte of the image size and byte 18 that of its offset; an offset of 6
  // points back into the directory. Byte 22 begins the bitmap header with its length, normally 40,
  // so 41 is no known header.
  const std::vector<Case> cases = {
      {"a PNG image", png_image, true},
      {"an executable", executable, false},
      {"empty", {}, false},
      {"cursor type", changed(2, 2), false},
      {"no images", changed(4, 0), false},
      {"image past the end", changed(14, 0xFF), false},
      {"image inside the directory", changed(18, 6), false},
      {"image that is no bitmap", changed(22, 41), false},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), false},
      {"bitmap claiming 60000 pixels a side", [&] {
         auto bytes = good;
         // The bitmap's width starts 4 bytes into its header, low byte first: 0x60 then 0xEA reads
         // as 0xEA60 = 60000.
         bytes[22 + 4] = 0x60;
         bytes[22 + 5] = 0xEA;
         return bytes;
       }(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(backup::is_ico_file(c.bytes), c.ico) << c.what;
}

TEST(BackupRemap, TilesAndBackgroundsFollowTheirFirstRecord) {
  model::Config config = config_of({{
      tile_with_icon("C:\\Lib\\a.dll", 3),   // made from a file: index becomes 0
      tile_with_icon("c:\\LIB\\A.DLL", 5),   // another index, its own record
      tile_with_icon("C:\\i\\shared.ico", 2),  // copied: keeps its index
      tile_with_icon("C:\\i\\shared.ico", 9),
      tile_with_icon("C:\\Lib\\a.dll", 4),   // no record for this index
      tile_with_icon("C:\\gone.ico", 0),     // record whose entry was not restored
      tile_with_icon("C:\\other.ico", 0),    // no record at all
  }});
  // The global and the tab background name the same picture in different letter case, and the
  // manifest spells it a third way; all must meet.
  config.settings.background = picture("C:\\P\\sky.jpg");
  config.library.tabs[0].background = picture("c:\\p\\SKY.jpg");
  // A copy of the first tab, stripped of its tiles, whose background has a record but no restored
  // file.
  config.library.tabs.push_back(config.library.tabs[0]);
  config.library.tabs[1].items.clear();
  config.library.tabs[1].background = picture("C:\\P\\lost.jpg");

  // A record made from a file (last field false) matches on path and index, while a copied one
  // matches on path alone. The two records for gone.ico are a trap: the first names an entry that
  // was not restored, the second one that was.
  const backup::Manifest manifest{
      1, "Vorlapan", "1.3.0", "",
      {{"C:\\Lib\\a.dll", 3, "files/001_a_3.ico", false},
       {"C:\\Lib\\A.dll", 5, "files/002_A_5.ico", false},
       {"C:\\I\\Shared.ico", 0, "files/003_Shared.ico", true},
       {"C:\\gone.ico", 0, "files/004_gone.ico", true},
       {"C:\\gone.ico", 0, "files/001_a_3.ico", true}},
      {{"C:\\P\\Sky.jpg", "files/005_Sky.jpg"}, {"C:\\P\\lost.jpg", "files/006_lost.jpg"}}};
  // Maps entry names to the paths written on disk. The Sky.jpg line here and the a_3.ico line
  // among the pictures are decoys: looking up an entry in the wrong map would put a "wrong" path
  // into the configuration.
  const backup::RestoredPaths icons = {{"files/001_a_3.ico", "D:\\new\\files\\001_a_3.ico"},
                                       {"files/002_A_5.ico", "D:\\new\\files\\002_A_5.ico"},
                                       {"files/003_Shared.ico", "D:\\new\\files\\003_Shared.ico"},
                                       {"files/005_Sky.jpg", "D:\\new\\files\\wrong.ico"}};
  const backup::RestoredPaths pictures = {{"files/005_Sky.jpg", "D:\\new\\pictures\\005_Sky.jpg"},
                                          {"files/001_a_3.ico", "D:\\new\\pictures\\wrong.jpg"}};
  backup::remap_paths(config, manifest, icons, pictures);

  const auto& items = config.library.tabs[0].items;
  // The restored .ico holds just the extracted image, so the old index 3 would point at nothing.
  EXPECT_EQ(*items[0].icon, (model::IconRef{"D:\\new\\files\\001_a_3.ico", 0}));
  EXPECT_EQ(*items[1].icon, (model::IconRef{"D:\\new\\files\\002_A_5.ico", 0}));
  // A copied .ico has all its images, so the indexes 2 and 9 still select the same ones as before.
  EXPECT_EQ(*items[2].icon, (model::IconRef{"D:\\new\\files\\003_Shared.ico", 2}));
  EXPECT_EQ(*items[3].icon, (model::IconRef{"D:\\new\\files\\003_Shared.ico", 9}));
  // The path is known to the manifest, but not with index 4, so the reference is left as it was.
  EXPECT_EQ(*items[4].icon, (model::IconRef{"C:\\Lib\\a.dll", 4}));
  EXPECT_EQ(*items[5].icon, (model::IconRef{"C:\\gone.ico", 0})) << "no later record is tried";
  EXPECT_EQ(*items[6].icon, (model::IconRef{"C:\\other.ico", 0}));
  // std::get throws when the background is no picture, so losing the kind fails the test too.
  const auto path_of = [](const model::Background& b) {
    return std::get<model::BackgroundImage>(b).path;
  };
  EXPECT_EQ(path_of(config.settings.background), "D:\\new\\pictures\\005_Sky.jpg");
  EXPECT_EQ(path_of(*config.library.tabs[0].background), "D:\\new\\pictures\\005_Sky.jpg");
  // Without a restored file the old path stays, rather than being emptied.
  EXPECT_EQ(path_of(*config.library.tabs[1].background), "C:\\P\\lost.jpg");
  // Remapping replaces the path inside the background and not the background as a whole.
  EXPECT_EQ(std::get<model::BackgroundImage>(config.settings.background).opacity, 70);
}

}  // namespace
