// Writing and restoring whole backups over real files, and restoring the
// archives a careless or hostile sender could make.
#include "core/backup_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "core/backup.h"
#include "tests/core/native_platform.h"
#include "tests/core/zip_craft.h"

namespace {

namespace fs = std::filesystem;
using test::as_path;
using test::as_text;
using test::file_bytes;
using test::files_under;
using test::write_file;
using testing::ElementsAre;
using testing::IsEmpty;

// Equal seeds must give equal bytes: the tests call this again for the expected contents instead
// of keeping a copy. Two paths with the same seed are two sources with identical contents.
std::vector<std::uint8_t> jpeg(std::uint8_t seed) { return test::seeded_jpeg(seed); }

// Only the icon reference matters to these tests, so name and target are fixed. The index picks an
// image inside icon_file and is followed separately from the path, because a restore may reset it
// to 0 or keep it.
model::Item tile(std::string icon_file, std::int32_t index = 0) {
  model::Item item;
  item.name = "t";
  item.target = "C:\\x.exe";
  item.icon = model::IconRef{std::move(icon_file), index};
  return item;
}

// The fit and the opacity are fixed because the tests look only at where the path points after a
// restore.
model::Background picture(std::string path) {
  return model::BackgroundImage{std::move(path), model::Fit::fill, 90};
}

// Gives each test a folder of its own under the temporary directory, named after the test, so that
// tests running at the same time in separate processes do not touch each other's files. The folder
// is emptied before the test as well as after it, because a run that was broken off leaves its
// files behind and many checks list exactly what a folder holds.
struct BackupFiles : testing::Test {
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("vorlapan-backup-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    // The overload with an error code keeps a file that cannot be removed from throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Paths are compared as strings with those the backup code returns, so the separators have to be
  // the platform's own: on Windows "a/lib.dll" becomes "a\lib.dll".
  std::string at(std::string_view relative) const {
    return as_text(root / as_path(relative).make_preferred());
  }

  // An archive of the entries as given, in the given order.
  std::string archive_of(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    test::MemorySink sink;
    zip::Writer writer(sink);
    for (const auto& [name, bytes] : entries) EXPECT_TRUE(writer.add(name, bytes));
    EXPECT_TRUE(writer.finish());
    // The counter gives each archive its own name. Tables of cases build several archives before
    // the first one is read, and one shared name would leave only the last.
    const std::string path = at("in/archive-" + std::to_string(++archives) + ".zip");
    write_file(as_path(path), sink.bytes());
    return path;
  }
  // Adds the configuration and the manifest after the given entries, the same order in which
  // write_backup stores them. Nothing here compares the manifest with the entries, so a test can
  // pass records that name an entry it does not supply.
  std::string backup_of(const backup::Manifest& manifest, const model::Config& config,
                        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries) {
    entries.emplace_back("config.json", test::bytes_of(model::config_to_json(config)));
    entries.emplace_back("manifest.json", test::bytes_of(backup::manifest_to_json(manifest)));
    return archive_of(entries);
  }

  fs::path root;
  test::NativePlatform platform;
  int archives = 0;
};

// The first test compares a manifest made by write_backup with this one, so the version and the
// time here have to match what is written there. The refusal test also searches the manifest text
// for "1.3.0" to find where to insert a bad byte; with another version here, that search would
// find nothing and the insert would throw.
backup::Manifest manifest_of(std::vector<backup::IconEntry> icons,
                             std::vector<backup::PictureEntry> pictures = {}) {
  return {1, "Vorlapan", "1.3.0", "2026-12-26T09:05:07+09:00", std::move(icons),
          std::move(pictures)};
}

// An archive that cannot be opened gives an empty list, so the caller's comparison fails with a
// readable message instead of the helper crashing. The bytes are held by source, which is declared
// before the opened archive and therefore outlives it.
std::vector<std::string> entry_names(const std::string& archive) {
  test::MemoryArchive source(file_bytes(as_path(archive)));
  auto read = zip::Archive::open(source);
  std::vector<std::string> names;
  if (read)
    for (const zip::Entry& entry : read->entries()) names.push_back(entry.name);
  return names;
}

// Gives nullopt both for an archive that does not open and for a name that cannot be read from it.
// Tests that need the contents check the result before they use it.
std::optional<std::vector<std::uint8_t>> entry_of(const std::string& archive, std::string_view name) {
  test::MemoryArchive source(file_bytes(as_path(archive)));
  auto read = zip::Archive::open(source);
  return read ? read->read(name) : std::nullopt;
}

// --- Writing -------------------------------------------------------------------

TEST_F(BackupFiles, NothingToStoreGivesTheConfigurationAndTheManifest) {
  const model::Config config = model::first_run_config();
  // The pictures folder exists but is empty, which adds no entries. Other tests pass a folder that
  // does not exist, and that is accepted too.
  fs::create_directories(root / "pictures");
  const std::string destination = at("out/b.zip");
  fs::create_directories(root / "out");
  const auto outcome = backup::write_backup(config, at("pictures"), destination,
                                            "2026-12-26T09:05:07+09:00", platform);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_THAT(*outcome, IsEmpty());
  EXPECT_THAT(entry_names(destination), ElementsAre("config.json", "manifest.json"));
  EXPECT_EQ(entry_of(destination, "config.json"), test::bytes_of(model::config_to_json(config)));
  const auto manifest = entry_of(destination, "manifest.json");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(backup::manifest_from_json(std::string(manifest->begin(), manifest->end())),
            manifest_of({}));
  // The archive is written next to its destination under this name first; after a success nothing
  // may be left there.
  EXPECT_FALSE(fs::exists(as_path(destination + ".tmp")));
}

TEST_F(BackupFiles, StoresEachSourceOnceInOrderAndListsWhatItCouldNotRead) {
  // The contents "library" are no real library. The test platform supplies the icon for it, and
  // the checks below expect index 3 to come back as one_colour_ico(3).
  write_file(as_path(at("a/lib.dll")), test::bytes_of("library"));
  write_file(as_path(at("a/own.ico")), test::one_colour_ico(9));
  write_file(as_path(at("a/sky.jpg")), jpeg(1));
  write_file(as_path(at("a/pictures/cat.jpg")), jpeg(2));
  write_file(as_path(at("a/pictures/sky2.jpg")), jpeg(1));
  // With this variable "%HOME%/lib.dll" and the full path reach the same file, which lets the test
  // show that two spellings are stored as two sources.
  platform.variables = {{"HOME", at("a")}};

  model::Config config = model::first_run_config();
  // Traced through: the two spellings of lib.dll with index 3 become 001 and 002. The missing
  // gone.dll is reported and uses up no number, so index -2 becomes 003. The last two tiles name
  // one ICO file in different letters and share 004; no file is written here under the name
  // OWN.ico, yet it is not reported, since it counts as own.ico.
  config.library.tabs[0].items = {tile("%HOME%/lib.dll", 3), tile(at("a/lib.dll"), 3),
                                  tile(at("a/gone.dll"), 1), tile("%HOME%/lib.dll", -2),
                                  tile(at("a/own.ico"), 4), tile(at("a/OWN.ico"), 0)};
  config.settings.background = picture(at("a/sky.jpg"));
  const std::string destination = at("b.zip");
  const auto outcome = backup::write_backup(config, at("a/pictures"), destination, "t", platform);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_THAT(*outcome, ElementsAre(at("a/gone.dll")));

  // Paths are compared as written: the expanded form of a path is another.
  EXPECT_THAT(entry_names(destination),
              ElementsAre("files/001_lib_3.ico", "files/002_lib_3.ico", "files/003_lib_-2.ico",
                          "files/004_own.ico", "files/005_sky.jpg", "files/006_cat.jpg",
                          "files/007_sky2.jpg", "config.json", "manifest.json"));
  EXPECT_EQ(entry_of(destination, "files/001_lib_3.ico"), test::one_colour_ico(3));
  // An ICO file is copied whole and not reduced to the image the tile asks for: the contents are
  // still those of seed 9 although the tile has index 4.
  EXPECT_EQ(entry_of(destination, "files/004_own.ico"), test::one_colour_ico(9));
  EXPECT_EQ(entry_of(destination, "files/005_sky.jpg"), jpeg(1));

  const auto manifest_bytes = entry_of(destination, "manifest.json");
  ASSERT_TRUE(manifest_bytes);
  const auto manifest =
      backup::manifest_from_json(std::string(manifest_bytes->begin(), manifest_bytes->end()));
  ASSERT_TRUE(manifest);
  // The last field is true where the whole file was stored and false where one image was taken out
  // of a library. For a whole file the record carries index 0, whatever the tiles ask for, because
  // the tiles keep their own indexes and one record serves them all.
  EXPECT_THAT(manifest->icons,
              ElementsAre(backup::IconEntry{"%HOME%/lib.dll", 3, "files/001_lib_3.ico", false},
                          backup::IconEntry{at("a/lib.dll"), 3, "files/002_lib_3.ico", false},
                          backup::IconEntry{"%HOME%/lib.dll", -2, "files/003_lib_-2.ico", false},
                          backup::IconEntry{at("a/own.ico"), 0, "files/004_own.ico", true}));
  // The background in use comes first and the pictures folder follows in name order. sky.jpg and
  // sky2.jpg have the same bytes but are stored twice, since sources are told apart by path and
  // not by contents.
  EXPECT_THAT(manifest->pictures,
              ElementsAre(backup::PictureEntry{at("a/sky.jpg"), "files/005_sky.jpg"},
                          backup::PictureEntry{at("a/pictures/cat.jpg"), "files/006_cat.jpg"},
                          backup::PictureEntry{at("a/pictures/sky2.jpg"), "files/007_sky2.jpg"}));
}

TEST_F(BackupFiles, AFailedWriteLeavesTheOldBackupAndNoTemporaryFile) {
  std::vector<std::uint8_t> big = jpeg(1);
  // Padded to 20000 bytes so that the picture alone goes past the 10000 byte limit of the second
  // case and well past the 100 bytes after which the first case's disk is full.
  big.resize(20000, 0xFF);
  write_file(as_path(at("big.jpg")), big);
  model::Config config = model::first_run_config();
  config.settings.background = picture(at("big.jpg"));
  const std::string destination = at("b.zip");
  write_file(as_path(destination), test::bytes_of("the old backup"));

  struct Case {
    const char* what;
    std::optional<std::uint64_t> fail_writes_after;
    zip::WriteLimits limits;
    const char* error;
  };
  // The lowered limits reach the errors for 4 GiB and for the number of entries without a huge
  // archive. For the entry limit of 2, the picture and config.json fit and manifest.json is the
  // third. The texts are compared only by their beginning, as more may follow.
  const Case cases[] = {
      {"disk full", 100, {}, "バックアップを書き込めません: disk full"},
      {"past 4 GiB", std::nullopt, {10000, 0xFFFF},
       "バックアップを書き込めません: ZIP ファイルに入らない大きさです: "},
      {"past 65535 entries", std::nullopt, {0xFFFFFFFE, 2},
       "バックアップを書き込めません: ZIP ファイルに入れられるのは 2 個までです"},
  };
  for (const Case& c : cases) {
    platform.fail_writes_after = c.fail_writes_after;
    const auto outcome = backup::write_backup(config, at("none"), destination, "t", platform, c.limits);
    ASSERT_FALSE(outcome) << c.what;
    EXPECT_TRUE(outcome.error().starts_with(c.error)) << outcome.error();
    EXPECT_EQ(file_bytes(as_path(destination)), test::bytes_of("the old backup")) << c.what;
    EXPECT_FALSE(fs::exists(as_path(destination + ".tmp"))) << c.what;
  }
  // The same destination is written once more with the fault gone. This shows that the failed
  // attempts left nothing in the way and that a success does replace the old backup.
  platform.fail_writes_after.reset();
  ASSERT_TRUE(backup::write_backup(config, at("none"), destination, "t", platform));
  EXPECT_THAT(entry_names(destination), ElementsAre("files/001_big.jpg", "config.json", "manifest.json"));
}

// --- Round trips ---------------------------------------------------------------

TEST_F(BackupFiles, ARestoreIntoAnotherDataFolderPointsEveryPathAtTheRestoredFiles) {
  write_file(as_path(at("alice/lib.dll")), test::bytes_of("library"));
  write_file(as_path(at("alice/own.ico")), test::one_colour_ico(9));
  write_file(as_path(at("alice/data/pictures/夜.jpg")), jpeg(1));
  write_file(as_path(at("alice/data/pictures/cat.jpg")), jpeg(2));
  model::Config config = model::first_run_config();
  // The two lib.dll tiles ask for different images and get an entry each, 001 and 002. The two
  // spellings of own.ico share 003, and gone.ico is skipped, so the pictures go on at 004.
  config.library.tabs[0].items = {tile(at("alice/lib.dll"), 3), tile(at("alice/lib.dll"), 5),
                                  tile(at("alice/own.ico"), 4), tile(at("alice/OWN.ICO"), 1),
                                  tile(at("alice/gone.ico"), 2)};
  // This background lies inside the pictures folder that is backed up as well. It is stored once,
  // as 004, and the folder adds only cat.jpg as 005.
  config.settings.background = picture(at("alice/data/pictures/夜.jpg"));
  const std::string archive = at("backup.zip");
  ASSERT_TRUE(backup::write_backup(config, at("alice/data/pictures"), archive, "t", platform));

  const std::string bob = at("bob/data");
  const auto restored = backup::read_backup(archive, bob, platform);
  ASSERT_TRUE(restored) << restored.error();
  const auto& items = restored->library.tabs[0].items;
  // An icon taken out of a library is restored as a file with a single image, so the tile's index
  // goes from 3 to 0. A file stored whole keeps its images in their places, so the tiles of
  // own.ico keep 4 and 1.
  EXPECT_EQ(*items[0].icon, (model::IconRef{at("bob/data/files/001_lib_3.ico"), 0}));
  EXPECT_EQ(*items[1].icon, (model::IconRef{at("bob/data/files/002_lib_5.ico"), 0}));
  EXPECT_EQ(*items[2].icon, (model::IconRef{at("bob/data/files/003_own.ico"), 4}));
  EXPECT_EQ(*items[3].icon, (model::IconRef{at("bob/data/files/003_own.ico"), 1}));
  EXPECT_EQ(*items[4].icon, (model::IconRef{at("alice/gone.ico"), 2})) << "skipped when backed up";
  EXPECT_EQ(std::get<model::BackgroundImage>(restored->settings.background).path,
            at("bob/data/pictures/004_夜.jpg"));
  EXPECT_EQ(file_bytes(as_path(at("bob/data/files/003_own.ico"))), test::one_colour_ico(9));
  // In the archive both kinds lie under files/, but a restore puts pictures into pictures/. There
  // is no config.before-restore.json yet, because this data folder had no config.json to keep
  // aside.
  EXPECT_THAT(files_under(as_path(bob)),
              ElementsAre("files/001_lib_3.ico", "files/002_lib_5.ico", "files/003_own.ico",
                          "pictures/004_夜.jpg", "pictures/005_cat.jpg"));
  EXPECT_EQ(restored->library.tabs[0].items[0].name, "t");

  // Again, now over a live configuration: new icon files, the same pictures,
  // and the configuration kept aside; config.json itself is not written.
  write_file(as_path(bob + "/config.json"), test::bytes_of("live"));
  // An older copy is already there and has to give way: afterwards the file holds "live", the
  // configuration that was in place just before this restore.
  write_file(as_path(bob + "/config.before-restore.json"), test::bytes_of("older"));
  const auto again = backup::read_backup(archive, bob, platform);
  ASSERT_TRUE(again) << again.error();
  // The name 001_lib_3.ico is taken by the first restore, so the new icon gets the suffix _2. A
  // picture that is already there is used again under its old name, which is why the folder still
  // holds two files at the end.
  EXPECT_EQ(again->library.tabs[0].items[0].icon->file, at("bob/data/files/001_lib_3_2.ico"));
  EXPECT_EQ(std::get<model::BackgroundImage>(again->settings.background).path,
            at("bob/data/pictures/004_夜.jpg"));
  EXPECT_EQ(file_bytes(as_path(bob + "/config.json")), test::bytes_of("live"));
  EXPECT_EQ(file_bytes(as_path(bob + "/config.before-restore.json")), test::bytes_of("live"));
  EXPECT_EQ(files_under(as_path(bob + "/pictures")).size(), 2u);
}

// What a backup stores, a restore brings back: a source a restore would
// leave out is listed as not included instead, and one stored under a name
// the restore refuses is stored under one it takes.
TEST_F(BackupFiles, EverythingStoredComesBackAndWhatWouldNotIsListed) {
  // The first number limits a single entry and the second the whole restore. The same limits go to
  // write_backup and to read_backup below: the writer can leave out what a restore would refuse
  // only if it is told the limits that restore will use.
  const zip::ReadLimits restore{4000, 1u << 30};
  write_file(as_path(at("a/shared.ico")), test::one_colour_ico(7));
  write_file(as_path(at("a/fake.ico")), test::bytes_of("not an icon at all"));
  write_file(as_path(at("a/photo.jfif")), jpeg(3));
  write_file(as_path(at("a/notes.jfif")), test::bytes_of("no picture of any format"));
  std::vector<std::uint8_t> big = jpeg(4);
  // One byte past the entry limit of 4000, so this picture is left out for its size alone; its
  // beginning is that of a proper JPEG.
  big.resize(4001, 0x55);
  write_file(as_path(at("a/big.jpg")), big);
  write_file(as_path(at("a/broken.png")), test::bytes_of("a .png of no picture"));
  model::Config config = model::first_run_config();
  config.library.tabs[0].items = {tile(at("a/shared.ico"), 2), tile(at("a/fake.ico"))};
  // The same path serves as an icon and as a background. It is stored twice, as 001 and 002,
  // because icons are restored into files/ and pictures into pictures/.
  config.settings.background = picture(at("a/shared.ico"));
  // Adds one tab per picture after the tab the first-run configuration already has, so photo.jfif
  // is the background of tab 1 and broken.png that of tab 4. The lookups after the restore rely on
  // these positions.
  for (const char* name : {"photo.jfif", "notes.jfif", "big.jpg", "broken.png"}) {
    model::Tab tab;
    tab.name = name;
    tab.background = picture(at(std::string("a/") + name));
    config.library.tabs.push_back(std::move(tab));
  }
  const std::string archive = at("b.zip");
  const auto outcome =
      backup::write_backup(config, at("none"), archive, "t", platform, {}, restore);
  ASSERT_TRUE(outcome) << outcome.error();
  // Listed in the order the sources are visited: icons first, then the backgrounds tab by tab.
  // notes.jfif and broken.png fail on their contents, since neither holds a picture. photo.jfif
  // does hold a JPEG and is stored with the extension .jpg.
  EXPECT_THAT(*outcome, ElementsAre(at("a/fake.ico"), at("a/notes.jfif"), at("a/big.jpg"),
                                    at("a/broken.png")));
  EXPECT_THAT(entry_names(archive), ElementsAre("files/001_shared.ico", "files/002_shared.ico",
                                                "files/003_photo.jpg", "config.json",
                                                "manifest.json"));

  const fs::path data = root / "data";
  const auto restored = backup::read_backup(archive, as_text(data), platform, restore);
  ASSERT_TRUE(restored) << restored.error();
  const auto& items = restored->library.tabs[0].items;
  const auto background = [&](std::size_t tab) {
    return std::get<model::BackgroundImage>(*restored->library.tabs[tab].background).path;
  };
  EXPECT_EQ(*items[0].icon, (model::IconRef{as_text(data / "files" / "001_shared.ico"), 2}));
  EXPECT_EQ(std::get<model::BackgroundImage>(restored->settings.background).path,
            as_text(data / "pictures" / "002_shared.ico"))
      << "the icon and the background of one path are two sources";
  EXPECT_EQ(background(1), as_text(data / "pictures" / "003_photo.jpg"));
  EXPECT_EQ(file_bytes(data / "pictures" / "003_photo.jpg"), jpeg(3));
  // Sources that were left out keep the path they had, so on the same machine these tiles and tabs
  // still point at the original files.
  EXPECT_EQ(items[1].icon->file, at("a/fake.ico"));
  EXPECT_EQ(background(2), at("a/notes.jfif"));
  EXPECT_EQ(background(3), at("a/big.jpg"));
  EXPECT_EQ(background(4), at("a/broken.png"));
  EXPECT_THAT(files_under(data), ElementsAre("files/001_shared.ico", "pictures/002_shared.ico",
                                             "pictures/003_photo.jpg"));
}

// A restore spends at most its total on reading and inflating; the backup
// stores what fits in it and lists the rest, so that its restore succeeds.
TEST_F(BackupFiles, WhatWouldTakeARestorePastItsTotalIsLeftOutAndListed) {
  model::Config config = model::first_run_config();
  fs::create_directories(root / "pictures");
  std::vector<std::string> pictures;
  // A fixed seed makes each run produce the same files. Random bytes hardly shrink when deflated,
  // so a picture costs about 30000 bytes to read and as many to inflate. Three come to about
  // 180000 of the 200000 available, and a fourth would go past it.
  std::mt19937 random(5);
  for (std::uint8_t i = 0; i < 6; ++i) {
    std::vector<std::uint8_t> bytes = jpeg(i);
    while (bytes.size() < 30'000) bytes.push_back(static_cast<std::uint8_t>(random()));
    pictures.push_back(at("pictures/" + std::to_string(i) + ".jpg"));
    write_file(as_path(pictures.back()), bytes);
  }
  // Room for about three of them.
  const zip::ReadLimits restore{64u << 20, zip::OPEN_COST + 200'000};
  const std::string archive = at("b.zip");
  const auto outcome =
      backup::write_backup(config, at("pictures"), archive, "t", platform, {}, restore);
  ASSERT_TRUE(outcome) << outcome.error();
  // The exact number left out depends on how well the bytes pack and on the size of the two JSON
  // entries, so the test asks only that some pictures are left out and some are kept.
  ASSERT_FALSE(outcome->empty());
  ASSERT_LT(outcome->size(), pictures.size());
  // The pictures are nearly equal in size, so once one no longer fits the later ones do not fit
  // either. The ones left out are therefore the tail of the list, in order.
  EXPECT_THAT(*outcome, testing::ElementsAreArray(pictures.end() - static_cast<std::ptrdiff_t>(outcome->size()),
                                                  pictures.end()));
  const auto restored = backup::read_backup(archive, at("data"), platform, restore);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(files_under(root / "data" / "pictures").size(), pictures.size() - outcome->size());
}

// --- Archives that are no backup ----------------------------------------------

TEST_F(BackupFiles, WhatIsNoReadableBackupIsRefusedBeforeAnythingIsWritten) {
  using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
  const model::Config config = model::first_run_config();
  const std::pair<std::string, std::vector<std::uint8_t>> config_json{
      "config.json", test::bytes_of(model::config_to_json(config))};
  // The starting point for the manifests below. Each case spoils one thing and leaves the rest as
  // it is, so a refusal can be traced to that one change.
  const backup::Manifest good = manifest_of({{"C:\\own.ico", 0, "files/001_own.ico", true}});
  const std::pair<std::string, std::vector<std::uint8_t>> manifest{
      "manifest.json", test::bytes_of(backup::manifest_to_json(good))};
  const std::pair<std::string, std::vector<std::uint8_t>> icon{"files/001_own.ico",
                                                              test::one_colour_ico(1)};
  auto manifest_text = [](std::string text) {
    return std::pair{std::string("manifest.json"), test::bytes_of(text)};
  };
  backup::Manifest newer = good;
  newer.format = 2;
  backup::Manifest other = good;
  other.app = "Other";
  // The loop runs from 0 to 65535 inclusive and makes 65536 records, one more than the 65535
  // entries a plain ZIP archive can count.
  std::string too_many =
      R"({"format": 1, "app": "Vorlapan", "app_version": "", "created": "", "pictures": [], "icons": [)";
  for (int i = 0; i <= 65535; ++i)
    too_many += std::string(i ? "," : "") + R"({"file":"f","index":0,"entry":"e"})";
  too_many += "]}";
  // The byte 0xFF does not occur in UTF-8. It is put inside the version string, so the JSON around
  // it keeps its structure and only the encoding is wrong.
  std::string not_utf8 = backup::manifest_to_json(good);
  not_utf8.insert(not_utf8.find("1.3.0"), "\xFF");
  const std::string not_zip = at("in/not.zip");
  // Begins with the signature of a ZIP end record but has no record behind it, so looking at the
  // first bytes is not enough to tell it from an archive.
  write_file(as_path(not_zip), test::bytes_of("PK\x05\x06 is no archive"));
  const std::string twice = at("in/twice.zip");
  write_file(as_path(twice),
             test::craft_zip({test::CraftedEntry::deflated(icon.first, icon.second),
                              test::CraftedEntry::deflated(config_json.first, config_json.second),
                              test::CraftedEntry::deflated(manifest.first, manifest.second),
                              test::CraftedEntry::deflated(icon.first, test::one_colour_ico(2))}));
  const std::string not_a_backup(backup::NOT_A_BACKUP);
  const std::vector<std::uint8_t> zeros(64u << 20, 0);
  // 64 MiB of zeros deflate to a small fraction of that. The stated size and checksum are the true
  // ones, so the entry agrees with itself and only the amount of output speaks against it.
  std::vector<test::CraftedEntry> one_bomb = {
      {"files/001_own.ico", test::raw_deflate(zeros, 9), test::crc_of(zeros),
       static_cast<std::uint32_t>(zeros.size()), 8, 0},
      test::CraftedEntry::deflated(config_json.first, config_json.second),
      test::CraftedEntry::deflated(manifest.first, manifest.second)};
  for (int i = 0; i < 200; ++i) {
    test::CraftedEntry again = one_bomb[0];
    again.name = "files/" + std::to_string(i) + ".ico";
    // Points each further entry at the data of the first, so the file hardly grows. Inflating the
    // 201 entries one by one would still produce 201 * 64 MiB, more than 12 GiB.
    again.at = 0;
    one_bomb.push_back(std::move(again));
  }
  const std::string shared_bomb = at("in/shared-bomb.zip");
  write_file(as_path(shared_bomb), test::craft_zip(one_bomb));

  struct Case {
    const char* what;
    std::string archive;
    std::string error;
  };
  // A newer format and an unreadable configuration get messages of their own, since there the
  // archive was recognised as a backup. The other archives that open but do not fit get the one
  // general message.
  const Case cases[] = {
      {"no such file", at("in/none.zip"), "ファイルを開けません: no such file"},
      {"not a ZIP archive", not_zip, not_a_backup},
      {"no manifest", archive_of(Entries{icon, config_json}), not_a_backup},
      {"manifest without created",
       archive_of(Entries{icon, config_json,
                          manifest_text(R"({"format": 1, "app": "Vorlapan", "app_version": "1.3.0", "icons": [], "pictures": []})")}),
       not_a_backup},
      {"manifest not UTF-8", archive_of(Entries{icon, config_json, manifest_text(not_utf8)}),
       not_a_backup},
      {"more records than an archive holds",
       archive_of(Entries{icon, config_json, manifest_text(too_many)}), not_a_backup},
      {"one entry twice", twice, not_a_backup},
      {"200 entries sharing one bomb", shared_bomb, not_a_backup},
      {"another program's", backup_of(other, config, {icon}), not_a_backup},
      {"a newer format", backup_of(newer, config, {icon}),
       "新しい版の Vorlapan で作られたバックアップです(形式 2)"},
      {"no configuration", archive_of(Entries{icon, manifest}), not_a_backup},
      {"configuration not UTF-8",
       archive_of(Entries{icon, {"config.json", test::bytes_of("{\"x\": \"\xC0\"}")}, manifest}),
       not_a_backup},
      {"configuration unreadable",
       archive_of(Entries{icon, {"config.json", test::bytes_of("{}")}, manifest}),
       "設定を読み込めません: missing field `version` at line 1 column 2"},
  };
  // The folder already holds a live configuration. Finding config.json alone after each refusal
  // also proves that no config.before-restore.json was made, so the old configuration is set aside
  // only after these checks have passed.
  const fs::path data = root / "data";
  write_file(data / "config.json", test::bytes_of("live"));
  for (const Case& c : cases) {
    const auto outcome = backup::read_backup(c.archive, as_text(data), platform);
    ASSERT_FALSE(outcome) << c.what;
    EXPECT_EQ(outcome.error(), c.error) << c.what;
    EXPECT_THAT(files_under(data), ElementsAre("config.json")) << c.what;
    EXPECT_EQ(file_bytes(data / "config.json"), test::bytes_of("live")) << c.what;
  }
  // The good parts together do restore.
  EXPECT_TRUE(backup::read_backup(archive_of(Entries{icon, config_json, manifest}), as_text(data),
                                  platform));
}

// Entries that inflate far and then fail spend the restore's total all the
// same; past it the archive is refused, not read on entry after entry.
TEST_F(BackupFiles, ARestoreThatWouldInflatePastItsTotalIsRefused) {
  const std::vector<std::uint8_t> zeros(8u << 20, 0);
  backup::Manifest manifest = manifest_of({});
  model::Config config = model::first_run_config();
  std::vector<test::CraftedEntry> crafted;
  for (int i = 1; i <= 4; ++i) {
    const std::string entry = "files/00" + std::to_string(i) + "_bomb.ico";
    manifest.icons.push_back({"C:\\" + std::to_string(i) + ".ico", 0, entry, true});
    config.library.tabs[0].items.push_back(tile("C:\\" + std::to_string(i) + ".ico"));
    // The flipped bit in the checksum lets each entry inflate to its full 8 MiB before it is found
    // to be bad. The stated size is true, so it cannot be rejected early on that account.
    crafted.push_back({entry, test::raw_deflate(zeros, 9), test::crc_of(zeros) ^ 1,
                       static_cast<std::uint32_t>(zeros.size()), 8, 0});
  }
  // A good icon after the four bad ones. It must not appear on disk when the archive is refused,
  // even though it could be restored by itself.
  manifest.icons.push_back({"C:\\own.ico", 0, "files/005_own.ico", true});
  crafted.push_back(test::CraftedEntry::deflated("files/005_own.ico", test::one_colour_ico(1)));
  crafted.push_back(test::CraftedEntry::deflated("config.json", test::bytes_of(model::config_to_json(config))));
  crafted.push_back(test::CraftedEntry::deflated("manifest.json", test::bytes_of(backup::manifest_to_json(manifest))));
  const std::string archive = at("in/bombs.zip");
  write_file(as_path(archive), test::craft_zip(crafted));

  const fs::path data = root / "data";
  // Four entries of 8 MiB make 32 MiB of output, past the total of 20 MiB here but within the 40
  // MiB of the second call. The limit of 64 MiB for one entry is not reached in either, so only
  // the total decides.
  const auto refused = backup::read_backup(archive, as_text(data), platform, {64u << 20, 20u << 20});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), backup::NOT_A_BACKUP);
  EXPECT_THAT(files_under(data), IsEmpty());
  EXPECT_TRUE(backup::read_backup(archive, as_text(data), platform, {64u << 20, 40u << 20}))
      << "within a larger total the bombs are only absent";
}

// --- Hostile entries ------------------------------------------------------------

TEST_F(BackupFiles, EntriesLandOnlyInsideTheirFoldersAndOnlyAsWhatTheProgramStores) {
  using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
  const std::vector<std::uint8_t> ico = test::one_colour_ico(5);
  const std::vector<std::uint8_t> executable = test::bytes_of("MZ\x90\x00 this program cannot be run");
  // One archive entry together with what should become of it. Without a value in restored the
  // entry is left out, and the tile or tab that named it must keep its original path.
  struct Record {
    std::string entry;
    std::vector<std::uint8_t> bytes;
    bool icon;  // named by an icon record, else by a picture record
    std::optional<std::string> restored;  // under the data folder
  };
  // Only the last part of an entry name counts, whichever separator is used:
  // "files/../../../escape.ico" lands as files/escape.ico. Device names get a leading underscore,
  // and trailing dots and spaces are cut, as Windows would drop them. A colon, an empty name or an
  // extension of the wrong kind rules the entry out. The contents must fit as well, so a JPEG
  // named picture.ico is no icon.
  const std::vector<Record> records = {
      {"files/../../../escape.ico", ico, true, "files/escape.ico"},
      {"..\\..\\escape2.ico", ico, true, "files/escape2.ico"},
      {"/abs/root.ico", ico, true, "files/root.ico"},
      {"files/CON.ico", ico, true, "files/_CON.ico"},
      {"files/conin$", ico, true, std::nullopt},  // no .ico
      {"files/lpt1.jpg", jpeg(1), false, "pictures/_lpt1.jpg"},
      {"files/trail.ico. . ", ico, true, "files/trail.ico"},
      {"files/a.ico:stream", ico, true, std::nullopt},
      {"files/b.jpg::$DATA", jpeg(2), false, std::nullopt},
      {"files/", ico, true, std::nullopt},
      {"files/..", ico, true, std::nullopt},
      {"files/run.exe", ico, true, std::nullopt},
      {"files/run2.exe", jpeg(3), false, std::nullopt},
      {"files/fake.ico", executable, true, std::nullopt},
      {"files/fake.jpg", executable, false, std::nullopt},
      {"files/picture.ico", jpeg(4), true, std::nullopt},
      {"files/../pic.jpg", jpeg(5), false, "pictures/pic.jpg"},
  };
  backup::Manifest manifest = manifest_of({});
  model::Config config = model::first_run_config();
  Entries entries;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    // The number makes each original path unique, so a manifest record matches exactly one tile or
    // tab in the configuration.
    const std::string original = "C:\\old\\" + std::to_string(i);
    if (r.icon) {
      manifest.icons.push_back({original + ".ico", 0, r.entry, true});
      config.library.tabs[0].items.push_back(tile(original + ".ico"));
    } else {
      manifest.pictures.push_back({original + ".jpg", r.entry});
      model::Tab tab;
      tab.name = std::to_string(i);
      tab.background = picture(original + ".jpg");
      config.library.tabs.push_back(std::move(tab));
    }
    entries.emplace_back(r.entry, r.bytes);
  }
  const std::string archive = backup_of(manifest, config, entries);
  // The level between root and the data folder lets the check at the end list what lies beside
  // data and not only what lies in it.
  const fs::path data = root / "home" / "data";
  write_file(data / "config.json", test::bytes_of("live"));

  const auto restored = backup::read_backup(archive, as_text(data), platform);
  ASSERT_TRUE(restored) << restored.error();
  std::set<std::string> expected = {"config.json", "config.before-restore.json"};
  // These two counters walk the restored tiles and tabs in the order in which the first loop added
  // them. Tabs start at 1 because tab 0 holds the tiles. Each record must have added exactly one
  // of the two, or later records would be compared with the wrong path.
  std::size_t item = 0, tab = 1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const std::string original = "C:\\old\\" + std::to_string(i);
    const std::string now =
        r.icon ? restored->library.tabs[0].items[item++].icon->file
               : std::get<model::BackgroundImage>(*restored->library.tabs[tab++].background).path;
    if (r.restored) {
      expected.insert(*r.restored);
      EXPECT_EQ(now, as_text(data / as_path(*r.restored).make_preferred())) << r.entry;
    } else {
      EXPECT_EQ(now, original + (r.icon ? ".ico" : ".jpg")) << r.entry;
    }
  }
  // Comparing the whole set finds files that should not exist as well as missing ones.
  // config.before-restore.json is part of it because a live configuration was in place.
  EXPECT_EQ(files_under(data), expected);
  EXPECT_THAT(files_under(root / "home"), testing::Each(testing::StartsWith("data/")));
  EXPECT_EQ(file_bytes(data / "config.json"), test::bytes_of("live"));
}

TEST_F(BackupFiles, EachEntryIsWrittenOnceAndIconsAndPicturesKeepTheirOwnMaps) {
  using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
  backup::Manifest manifest = manifest_of({});
  model::Config config = model::first_run_config();
  auto& items = config.library.tabs[0].items;
  // A thousand tiles of as many icon files, every record naming one entry.
  for (int i = 0; i < 1000; ++i) {
    const std::string file = "C:\\i\\" + std::to_string(i) + ".ico";
    // The records differ in their original path but share one entry. A restore has to write the
    // file once and point all thousand tiles at it.
    manifest.icons.push_back({file, 0, "files/001_same.ico", true});
    items.push_back(tile(file));
  }
  // Three hundred entries that all restore under one name.
  Entries entries = {{"files/001_same.ico", test::one_colour_ico(1)}};
  // Only the last part of "dir0/x.ico" is kept, so each of these entries asks for the name x.ico.
  // The first gets it and the following ones are numbered from x_2.ico on.
  for (int i = 0; i < 300; ++i) {
    const std::string entry = "dir" + std::to_string(i) + "/x.ico";
    manifest.icons.push_back({"C:\\x" + std::to_string(i) + ".ico", 0, entry, true});
    entries.emplace_back(entry, test::one_colour_ico(i + 2));
  }
  // One entry named by an icon record and a picture record: each kind
  // takes only what it can be, into its own folder (an ICO file is both).
  manifest.icons.push_back({"C:\\both.ico", 0, "files/both.ico", true});
  manifest.pictures.push_back({"C:\\both.jpg", "files/both.ico"});
  manifest.icons.push_back({"C:\\pic.ico", 0, "files/pic.jpg", true});
  manifest.pictures.push_back({"C:\\pic.jpg", "files/pic.jpg"});
  entries.emplace_back("files/both.ico", test::one_colour_ico(999));
  entries.emplace_back("files/pic.jpg", jpeg(9));
  // These come after the thousand tiles, so they are items 1000 and 1001 below.
  items.push_back(tile("C:\\both.ico"));
  items.push_back(tile("C:\\pic.ico"));
  config.settings.background = picture("C:\\both.jpg");
  model::Tab second;
  second.name = "2";
  second.background = picture("C:\\pic.jpg");
  config.library.tabs.push_back(second);

  const fs::path data = root / "data";
  const auto restored = backup::read_backup(backup_of(manifest, config, entries), as_text(data), platform);
  ASSERT_TRUE(restored) << restored.error();
  // The sum is 304: 001_same.ico once, the 300 files named after x.ico, both.ico once in each
  // folder, and pic.jpg in the pictures folder. The icon record for pic.jpg creates nothing, since
  // a JPEG cannot serve as an icon.
  EXPECT_EQ(platform.creations, 1u + 300u + 1u + 1u + 1u)
      << "each entry once, each taken name tried once";
  const auto& now = restored->library.tabs[0].items;
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(now[i].icon->file, as_text(data / "files" / "001_same.ico"));
  EXPECT_EQ(now[1000].icon->file, as_text(data / "files" / "both.ico"));
  EXPECT_EQ(now[1001].icon->file, "C:\\pic.ico");
  EXPECT_EQ(std::get<model::BackgroundImage>(restored->settings.background).path,
            as_text(data / "pictures" / "both.ico"));
  EXPECT_EQ(std::get<model::BackgroundImage>(*restored->library.tabs[1].background).path,
            as_text(data / "pictures" / "pic.jpg"));
  const auto files = files_under(data / "files");
  // both.ico in the pictures folder and pic.jpg are not counted here. With x.ico as the first name
  // and x_2.ico as the second, the 300th file is x_300.ico.
  EXPECT_EQ(files.size(), 1u + 300u + 1u);
  EXPECT_TRUE(files.contains("x_300.ico"));
}

TEST_F(BackupFiles, AnAbsentEntryKeepsItsTilesAndAFailedWriteKeepsWhatWasWritten) {
  using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
  backup::Manifest manifest = manifest_of({});
  model::Config config = model::first_run_config();
  Entries entries;
  for (int i = 1; i <= 4; ++i) {
    const std::string file = "C:\\" + std::to_string(i) + ".ico";
    const std::string entry = "files/00" + std::to_string(i) + "_i.ico";
    manifest.icons.push_back({file, 0, entry, true});
    config.library.tabs[0].items.push_back(tile(file));
    // Number 2 has a record and a tile but no entry in the archive. That is no error: the tile
    // keeps C:\2.ico while its neighbours are restored.
    if (i != 2) entries.emplace_back(entry, test::one_colour_ico(i));
  }
  // A bomb: a kilobyte stated, far more inflated.
  const std::vector<std::uint8_t> zeros(8u << 20, 0);
  // The stated size is 1024 bytes, but the data inflates to 8 MiB. The checksum is that of the
  // full output, so the wrong size is what gives the entry away. Like the absent entry it is
  // passed over, and the restore goes on.
  auto crafted = std::vector<test::CraftedEntry>{
      {"files/005_bomb.ico", test::raw_deflate(zeros, 9), test::crc_of(zeros), 1024, 8, 0}};
  manifest.icons.push_back({"C:\\bomb.ico", 0, "files/005_bomb.ico", true});
  config.library.tabs[0].items.push_back(tile("C:\\bomb.ico"));
  for (const auto& [name, bytes] : entries) crafted.push_back(test::CraftedEntry::deflated(name, bytes));
  crafted.push_back(test::CraftedEntry::deflated("config.json", test::bytes_of(model::config_to_json(config))));
  crafted.push_back(test::CraftedEntry::deflated("manifest.json", test::bytes_of(backup::manifest_to_json(manifest))));
  const std::string archive = at("in/b.zip");
  write_file(as_path(archive), test::craft_zip(crafted));

  const fs::path data = root / "data";
  const auto restored = backup::read_backup(archive, as_text(data), platform);
  ASSERT_TRUE(restored) << restored.error();
  const auto& items = restored->library.tabs[0].items;
  EXPECT_EQ(items[0].icon->file, as_text(data / "files" / "001_i.ico"));
  EXPECT_EQ(items[1].icon->file, "C:\\2.ico");
  EXPECT_EQ(items[3].icon->file, as_text(data / "files" / "004_i.ico"));
  EXPECT_EQ(items[4].icon->file, "C:\\bomb.ico");

  // The third file cannot be made: the first two stay, and nothing points at them.
  fs::remove_all(data);
  // The first restore has already created files on this platform object. Starting again from 0
  // makes the limit of two apply to this restore alone.
  platform.creations = 0;
  platform.fail_create_new_after = 2;
  const auto failed = backup::read_backup(archive, as_text(data), platform);
  ASSERT_FALSE(failed);
  // Entry 2 is absent, so the files are made in the order 001, 003, 004 and the third creation is
  // that of 004. The message names the full path it was meant for.
  EXPECT_EQ(failed.error(), "書き込めません: " + as_text(data / "files" / "004_i.ico") + ": access denied");
  EXPECT_THAT(files_under(data), ElementsAre("files/001_i.ico", "files/003_i.ico"));
}

}  // namespace
