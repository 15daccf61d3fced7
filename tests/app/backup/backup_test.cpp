// Backups and restores with the program's own file calls, WIC and the icon
// sources, through the threads the settings dialog starts.
#include "app/backup/backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/render/icons.h"
#include "app/win/util.h"
#include "app/win/text.h"
#include "core/backup.h"
#include "core/ico.h"
#include "tests/app/render/picture_bytes.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;
using testing::StartsWith;

// Goes through the wide form, because path::string() converts to a code page that may lack
// characters such as 犬.
std::string utf8(const fs::path& path) { return win::to_utf8(path.wstring()); }

// Makes the missing folders first, as ofstream does not, and writes in binary so that no line end
// is translated.
void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An icon of 32 by 32 pixels in one opaque colour. The image only views the pixels, so they must
// live until write_ico() returns; value() throws if it refuses.
std::vector<std::uint8_t> own_ico() {
  std::vector<std::uint8_t> pixels(32 * 32 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 0x20;
    pixels[i + 1] = 0x80;
    pixels[i + 2] = 0xE0;
    pixels[i + 3] = 0xFF;
  }
  const ico::SquareImage image{pixels, 32};
  return ico::write_ico(std::span(&image, 1)).value();
}

// Only the icon varies between the tiles; index chooses one within files that hold several, such
// as a DLL.
model::Item tile(std::string file, std::int32_t index) {
  model::Item item;
  item.name = "tile";
  item.target = "C:\\windows\\notepad.exe";
  item.icon = model::IconRef{std::move(file), index};
  return item;
}

// The outcome a worker posts to the window, as the settings dialog takes it.
std::unique_ptr<backup::BackupDone> wait_for_done(HWND window) {
  // 3000 turns of 10 ms give the worker about 30 seconds, after which null lets the test fail
  // instead of hanging.
  for (int i = 0; i < 3000; ++i) {
    MSG msg;
    // Fetches this one message for this one window, and must run on the thread that owns it.
    while (PeekMessageW(&msg, window, backup::WM_APP_BACKUP_DONE, backup::WM_APP_BACKUP_DONE,
                        PM_REMOVE))
      if (auto done = util::take_boxed<backup::BackupDone>(backup::WM_APP_BACKUP_DONE, msg.lParam))
        return done;
    Sleep(10);
  }
  return nullptr;
}

using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// A backup archive of the entries, the configuration and the manifest, as
// another program may have put it together.
bool write_archive(const fs::path& path, const backup::Manifest& manifest,
                   const model::Config& config, const Entries& entries) {
  // Never fails, so a false from write_archive() comes from the Writer's own checks.
  struct MemorySink final : zip::Sink {
    std::vector<std::uint8_t> bytes;
    std::expected<void, std::string> write(std::span<const std::uint8_t> b) override {
      bytes.insert(bytes.end(), b.begin(), b.end());
      return {};
    }
  } sink;
  zip::Writer writer(sink);
  // Views the text without copying it. The strings made in the calls below live until their full
  // expression ends, which covers add().
  const auto bytes_of = [](const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  for (const auto& [name, bytes] : entries)
    if (!writer.add(name, bytes)) return false;
  if (!writer.add("config.json", bytes_of(model::config_to_json(config))) ||
      !writer.add("manifest.json", bytes_of(backup::manifest_to_json(manifest))) ||
      !writer.finish())
    return false;
  // The file appears only after finish(), so no incomplete archive reaches a test.
  write_file(path, sink.bytes);
  return true;
}

// A missing file reads as empty rather than failing.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Gives each test a folder and a message window of its own, with COM running on the test's thread.
struct BackupThreads : testing::Test {
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form does not throw, so a file still held open cannot turn the clean-up into
    // a failure.
    fs::remove_all(root, ignored);
    CoUninitialize();
  }
  const fs::path root = test::fresh_temp_path(L"backup");
  test::MessageWindow window;
};

// Backs up one user's icons and pictures and restores them for another whose data folder does not
// exist yet. The icons come from an .ico, a DLL and a program; one picture lies outside the data
// folder, the other within it.
TEST_F(BackupThreads, AnotherUsersEmptyDataFolderGetsEveryIconAndPictureAndEachDraws) {
  const fs::path alice = root / L"Users" / L"alice";
  const fs::path alice_data = alice / L"AppData" / L"Roaming" / L"Vorlapan";
  write_file(alice / L"icons" / L"own.ico", own_ico());
  // copy_file() does not make folders.
  fs::create_directories(alice_data / L"pictures");
  fs::copy_file(fs::path(VORLAPAN_PICTURES_DIR) / L"cat.jpg", alice_data / L"pictures" / L"cat.jpg");
  fs::create_directories(alice / L"Pictures");
  fs::copy_file(fs::path(VORLAPAN_PICTURES_DIR) / L"dogs.jpg", alice / L"Pictures" / L"犬.jpg");

  model::Config config = model::first_run_config();
  // The first reference is to a plain file, the second goes through an environment variable to
  // icon 3 of a DLL, the third to a program's first icon.
  config.library.tabs[0].items = {tile(utf8(alice / L"icons" / L"own.ico"), 0),
                                  tile("%SystemRoot%\\System32\\shell32.dll", 3),
                                  tile("C:\\windows\\notepad.exe", 0)};
  config.settings.background =
      model::BackgroundImage{utf8(alice / L"Pictures" / L"犬.jpg"), model::Fit::fill, 100};
  model::Tab second;
  second.name = "2";
  second.background =
      model::BackgroundImage{utf8(alice_data / L"pictures" / L"cat.jpg"), model::Fit::tile, 50};
  config.library.tabs.push_back(second);

  const fs::path archive = root / L"バックアップ.zip";
  ASSERT_TRUE(backup::start_backup(
      {config, alice_data / L"pictures", archive, "2026-12-26T09:05:07+09:00", window.hwnd, nullptr}));
  // The restore below reads the archive, so the backup has to have answered first.
  const auto written = wait_for_done(window.hwnd);
  ASSERT_TRUE(written);
  const auto* ok = std::get_if<backup::BackupOk>(written.get());
  ASSERT_TRUE(ok) << std::get<backup::BackupFailed>(*written).error;
  EXPECT_THAT(ok->skipped, testing::IsEmpty());
  // No temporary file may stay beside the finished archive.
  EXPECT_FALSE(fs::exists(archive.wstring() + L".tmp"));

  const fs::path bob_data = root / L"Users" / L"bob" / L"AppData" / L"Roaming" / L"Vorlapan";
  ASSERT_TRUE(backup::start_restore({archive, bob_data, window.hwnd, nullptr}));
  const auto done = wait_for_done(window.hwnd);
  ASSERT_TRUE(done);
  const auto* result = std::get_if<backup::RestoreResult>(done.get());
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->outcome) << result->outcome.error();
  const model::Config& restored = *result->outcome;

  const std::string files = utf8(bob_data / L"files") + "\\";
  const auto& items = restored.library.tabs[0].items;
  ASSERT_EQ(items.size(), 3u);
  // The numbers run on through icons and pictures, 001 to 005. An .ico keeps its name, while an
  // icon taken out of a DLL or program gets its index added: shell32 with index 3 becomes
  // 002_shell32_3.ico.
  EXPECT_EQ(items[0].icon->file, files + "001_own.ico");
  EXPECT_EQ(items[1].icon->file, files + "002_shell32_3.ico");
  EXPECT_EQ(items[2].icon->file, files + "003_notepad_0.ico");
  for (const model::Item& item : items) {
    // The references now lead to .ico files, so even shell32's icon 3 has index 0.
    EXPECT_EQ(item.icon->index, 0);
    // Loading the icon shows that the file can be drawn, which its name alone would not.
    const auto image = icons::item_icon(item, 32);
    EXPECT_TRUE(image && image->width > 0) << item.icon->file;
  }
  const std::string pictures = utf8(bob_data / L"pictures") + "\\";
  EXPECT_EQ(std::get<model::BackgroundImage>(restored.settings.background).path,
            pictures + "004_犬.jpg");
  EXPECT_EQ(std::get<model::BackgroundImage>(*restored.library.tabs[1].background).path,
            pictures + "005_cat.jpg");
  // Covers the pictures of the settings and of the tabs by decoding them.
  for (const std::string& path : backup::pictures_in_use(restored))
    EXPECT_TRUE(icons::decode_image_file(win::to_utf16(path), 256)) << path;
  // The restore hands the configuration back without saving it, and with no earlier config.json
  // there was nothing to set aside.
  EXPECT_FALSE(fs::exists(bob_data / L"config.before-restore.json"));
  EXPECT_FALSE(fs::exists(bob_data / L"config.json"));
}

// As a missing file reads as empty, comparing with bytes that are not empty also shows that the
// file exists.
std::vector<std::uint8_t> bytes_at(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Icons restored into a data folder that already holds files of their names
// take the next free names, and the files there stay as they were.
TEST_F(BackupThreads, IconsRestoredBesideFilesOfTheirNamesTakeFreeNames) {
  write_file(root / L"alice" / L"own.ico", own_ico());
  model::Config config = model::first_run_config();
  config.library.tabs[0].items = {tile(utf8(root / L"alice" / L"own.ico"), 0),
                                  tile("%SystemRoot%\\System32\\shell32.dll", 3)};
  // write_backup() and read_backup() are called directly here, without a worker thread or
  // messages.
  backup::WinPlatform platform;
  const fs::path archive = root / L"b.zip";
  const auto written = backup::write_backup(config, utf8(root / L"none"), utf8(archive), "t", platform);
  ASSERT_TRUE(written) << written.error();
  ASSERT_THAT(*written, testing::IsEmpty());

  const fs::path files = root / L"data" / L"files";
  const std::vector<std::uint8_t> held = {'h', 'e', 'l', 'd'};
  // 001_OWN_2.ico differs in case from the name that would come next. Windows compares file names
  // without regard to case, so it counts as taken.
  for (const wchar_t* name : {L"001_own.ico", L"001_OWN_2.ico", L"002_shell32_3.ico"})
    write_file(files / name, held);
  const auto restored = backup::read_backup(utf8(archive), utf8(root / L"data"), platform);
  ASSERT_TRUE(restored) << restored.error();
  const auto& items = restored->library.tabs[0].items;
  // 001_own.ico and 001_OWN_2.ico are held, which leaves _3 as the first free name.
  EXPECT_EQ(items[0].icon->file, utf8(files / L"001_own_3.ico"));
  // Here only the plain name is held. The 3 is the icon's index and the 2 the added number.
  EXPECT_EQ(items[1].icon->file, utf8(files / L"002_shell32_3_2.ico"));
  EXPECT_EQ(bytes_at(files / L"001_own_3.ico"), own_ico());
  // The files that were there must keep their bytes, whatever was restored beside them.
  for (const wchar_t* name : {L"001_own.ico", L"001_OWN_2.ico", L"002_shell32_3.ico"})
    EXPECT_EQ(bytes_at(files / name), held) << utf8(files / name);
  for (const model::Item& item : items) {
    const auto image = icons::item_icon(item, 32);
    EXPECT_TRUE(image && image->width > 0) << item.icon->file;
  }
}

// Feeds the restore entry names that climb out of the folder, name devices, carry a program's
// extension, name a stream or end in a dot and a space. Names that can be mended are restored
// under a changed name; the others are left out.
TEST_F(BackupThreads, HostileEntriesLandOnlyInTheFoldersAndNeverOnADevice) {
  const std::vector<std::uint8_t> ico = own_ico();
  // Starts with the MZ of a Windows program but goes in under a .jpg name, so its content
  // contradicts its extension.
  const std::vector<std::uint8_t> executable = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  const backup::Manifest manifest{
      1, "Vorlapan", "1.3.0", "",
      {{"C:\\a.ico", 0, "files/../../../escape.ico", true},
       {"C:\\b.ico", 0, "files/CON.ico", true},
       {"C:\\c.ico", 0, "files/nul", true},
       {"C:\\d.ico", 0, "files/run.exe", true},
       {"C:\\e.ico", 0, "files/f.ico:stream", true},
       {"C:\\f.ico", 0, "files/trail.ico. ", true}},
      {{"C:\\g.jpg", "files/fake.jpg"}, {"C:\\h.jpg", "files/COM1.jpg"}}};
  model::Config config = model::first_run_config();
  for (const auto& icon : manifest.icons) config.library.tabs[0].items.push_back(tile(icon.file, 0));
  config.settings.background = model::BackgroundImage{"C:\\h.jpg", model::Fit::fill, 100};
  const std::vector<std::uint8_t> jpeg = read_file(fs::path(VORLAPAN_PICTURES_DIR) / L"sand.jpg");

  Entries entries;
  // Every icon entry holds the same valid icon, so it is the name alone that decides what happens
  // to it.
  for (const auto& icon : manifest.icons) entries.emplace_back(icon.entry, ico);
  entries.emplace_back("files/fake.jpg", executable);
  entries.emplace_back("files/COM1.jpg", jpeg);
  const fs::path archive = root / L"in" / L"hostile.zip";
  ASSERT_TRUE(write_archive(archive, manifest, config, entries));
  const fs::path data = root / L"home" / L"data";
  const std::vector<std::uint8_t> live = {'l', 'i', 'v', 'e'};
  // An existing configuration, to show that the restore copies it aside and leaves it in place.
  write_file(data / L"config.json", live);

  backup::WinPlatform platform;
  const auto restored = backup::read_backup(utf8(archive), utf8(data), platform);
  ASSERT_TRUE(restored) << restored.error();
  std::set<std::wstring> names;
  // Walks home rather than data, so a file that landed beside the data folder would show as well.
  for (const auto& entry : fs::recursive_directory_iterator(root / L"home"))
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), root / L"home").wstring());
  // An exact set: a missing file fails it as much as an extra one. The climbing path is cut to its
  // last part, CON and COM1 get an underscore, and the trailing dot and space are dropped. nul,
  // run.exe, the stream and fake.jpg do not appear.
  EXPECT_EQ(names, (std::set<std::wstring>{
                       L"data\\config.json", L"data\\config.before-restore.json",
                       L"data\\files\\escape.ico", L"data\\files\\_CON.ico",
                       L"data\\files\\trail.ico", L"data\\pictures\\_COM1.jpg"}));
  const auto& items = restored->library.tabs[0].items;
  EXPECT_THAT(items[0].icon->file, StartsWith(utf8(data / L"files")));
  // An icon that was left out keeps the path it had in the backup.
  EXPECT_THAT(items[2].icon->file, "C:\\c.ico");
  EXPECT_THAT(items[3].icon->file, "C:\\d.ico");
  EXPECT_THAT(std::get<model::BackgroundImage>(restored->settings.background).path,
              StartsWith(utf8(data / L"pictures")));
  std::ifstream kept(data / L"config.json", std::ios::binary);
  // read_backup() only returns the new configuration; the file on disk keeps its old bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(kept), {}), live);
}

// A picture whose header claims a frame far past the budget, in a few
// hundred bytes, is left out as other refused files are: the restore thread answers, the
// honest picture beside it is restored, and nothing of the claimed size is
// ever allocated.
TEST_F(BackupThreads, APictureWhoseHeaderLiesIsLeftOutAndTheRestoreAnswers) {
  const std::vector<std::uint8_t> sand = read_file(fs::path(VORLAPAN_PICTURES_DIR) / L"sand.jpg");
  const std::vector<std::uint8_t> small =
      test::encode(GUID_ContainerFormatJpeg, test::solid(8, 8, {90, 160, 40, 255}));
  // 16000 by 16000 is 256 million pixels, about 1 GB at four bytes each, claimed by a file that
  // holds 8 by 8.
  const std::vector<std::uint8_t> lie = test::jpeg_claiming(small, 16000, 16000);
  const std::vector<std::uint8_t> huge_lie = test::jpeg_claiming(small, 65000, 65000);
  // An empty result would not be a lying picture, and the test would prove nothing.
  ASSERT_FALSE(lie.empty());
  ASSERT_LT(lie.size(), 1000u);
  const backup::Manifest manifest{1,
                                  "Vorlapan",
                                  "1.3.0",
                                  "",
                                  {},
                                  {{"C:\\lie.jpg", "files/001_lie.jpg"},
                                   {"C:\\huge.jpg", "files/002_huge.jpg"},
                                   {"C:\\sand.jpg", "files/003_sand.jpg"}}};
  model::Config config = model::first_run_config();
  config.settings.background = model::BackgroundImage{"C:\\lie.jpg", model::Fit::fill, 100};
  // The tabs go in after those of the first run, which is why the checks below count from the end:
  // the huge picture last but one, the honest one last.
  for (const char* path : {"C:\\huge.jpg", "C:\\sand.jpg"}) {
    model::Tab tab;
    tab.name = path;
    tab.background = model::BackgroundImage{path, model::Fit::tile, 100};
    config.library.tabs.push_back(tab);
  }
  const fs::path archive = root / L"lies.zip";
  ASSERT_TRUE(write_archive(archive, manifest, config,
                            {{"files/001_lie.jpg", lie},
                             {"files/002_huge.jpg", huge_lie},
                             {"files/003_sand.jpg", sand}}));
  const fs::path data = root / L"data";
  // Taken after the archive is built, so that the test's own buffers do not count.
  const test::PeakMemory before = test::peak_memory();

  ASSERT_TRUE(backup::start_restore({archive, data, window.hwnd, nullptr}));
  const auto done = wait_for_done(window.hwnd);
  ASSERT_TRUE(done) << "the restore never answered";
  const auto* result = std::get_if<backup::RestoreResult>(done.get());
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->outcome) << result->outcome.error();
  const model::Config& restored = *result->outcome;
  // As with icons, a picture left out keeps its old path in the configuration.
  EXPECT_EQ(std::get<model::BackgroundImage>(restored.settings.background).path, "C:\\lie.jpg");
  const auto& tabs = restored.library.tabs;
  ASSERT_EQ(tabs.size(), config.library.tabs.size());
  EXPECT_EQ(std::get<model::BackgroundImage>(*tabs[tabs.size() - 2].background).path,
            "C:\\huge.jpg");
  EXPECT_EQ(std::get<model::BackgroundImage>(*tabs.back().background).path,
            utf8(data / L"pictures" / L"003_sand.jpg"));
  std::set<std::wstring> pictures;
  for (const auto& entry : fs::directory_iterator(data / L"pictures"))
    pictures.insert(entry.path().filename().wstring());
  // The honest picture alone is on disk, and it keeps the number it had in the archive.
  EXPECT_EQ(pictures, std::set<std::wstring>{L"003_sand.jpg"});
  const test::PeakMemory after = test::peak_memory();
  // 64 MiB, far below the 1 GB that the smaller lie would need. A peak does not fall again, so
  // even memory freed before the answer would show.
  constexpr std::uint64_t kSmall = 64 << 20;
  EXPECT_LT(after.working_set - before.working_set, kSmall);
  EXPECT_LT(after.committed - before.committed, kSmall);
}

// The destination's folder does not exist. The start itself succeeds, and the failure arrives as a
// message.
TEST_F(BackupThreads, AFailedBackupIsPostedAndLeavesNothingBehind) {
  const fs::path destination = root / L"missing folder" / L"b.zip";
  ASSERT_TRUE(backup::start_backup(
      {model::first_run_config(), root / L"pictures", destination, "t", window.hwnd, nullptr}));
  const auto done = wait_for_done(window.hwnd);
  ASSERT_TRUE(done);
  const auto* failed = std::get_if<backup::BackupFailed>(done.get());
  ASSERT_TRUE(failed);
  EXPECT_THAT(failed->error, StartsWith("バックアップを書き込めません: "));
  // The backup must not create the missing folder either.
  EXPECT_FALSE(fs::exists(root / L"missing folder"));
}

// The settings dialog closing while its worker runs hands the worker on to
// the main window: an outcome already queued for the dialog and one that
// comes later both reach the new window, and none is left for the old one.
TEST_F(BackupThreads, OutcomesFollowTheirReplyWhenItIsRedirected) {
  test::MessageWindow main_window;
  // Shared, because the worker holds it while the test can still redirect it.
  auto reply_to = std::make_shared<backup::ReplyTo>(window.hwnd);
  // Posted before the redirect, so this outcome already waits in the old window's queue.
  ASSERT_TRUE(reply_to->post(backup::WM_APP_BACKUP_DONE,
                             backup::BackupDone{backup::BackupFailed{"queued"}}));
  reply_to->redirect(main_window.hwnd);
  // Still names the old window, so the outcome reaches the new one only if reply_to decides.
  ASSERT_TRUE(backup::start_backup({model::first_run_config(), root / L"pictures",
                                    root / L"missing folder" / L"b.zip", "t", window.hwnd,
                                    reply_to}));
  // The outcome that was queued first must also arrive first.
  const auto queued = wait_for_done(main_window.hwnd);
  ASSERT_TRUE(queued);
  EXPECT_EQ(std::get<backup::BackupFailed>(*queued).error, "queued");
  const auto later = wait_for_done(main_window.hwnd);
  ASSERT_TRUE(later);
  EXPECT_THAT(std::get<backup::BackupFailed>(*later).error, StartsWith("バックアップを書き込めません: "));
  MSG msg;
  // Both outcomes have been received by now, so a message found here would be one left behind or
  // sent twice.
  EXPECT_FALSE(PeekMessageW(&msg, window.hwnd, backup::WM_APP_BACKUP_DONE,
                            backup::WM_APP_BACKUP_DONE, PM_REMOVE));
}

}  // namespace
