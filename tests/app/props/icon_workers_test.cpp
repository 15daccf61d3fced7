// The properties dialog's icon workers: a picture made into an icon file in
// the files folder (an .ico copied as it is), another tile's icon saved
// under its name, each new file under the next free name, and what they
// post back.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/props/props_state.h"
#include "app/render/icons.h"
#include "core/ico.h"
#include "tests/app/render/picture_bytes.h"
#include "tests/app/shell_links.h"
#include "tests/app/support.h"

namespace {

using props::IconStored;

// Each test calls a worker function directly on its own thread, so by the time the call returns,
// anything it posted is already queued for window_ and can be read without waiting.
class IconWorkers : public testing::Test {
 protected:
  void SetUp() override {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Only dir_ is created. files_ is left absent, so the first worker of a test must also cope
    // with a missing files folder.
    dir_ = test::fresh_temp_path(L"iconworkers");
    files_ = dir_ / L"files";
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(window_.hwnd);
    link_ = std::make_shared<dialog::Link>(window_.hwnd);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The worker's one answer, as the dialog takes it.
  std::optional<IconStored> answer() {
    // The filter admits this one message and PM_REMOVE takes it off the queue, so each call sees
    // the next answer. An empty queue gives nullopt at once.
    MSG msg;
    if (!PeekMessageW(&msg, window_.hwnd, props::WM_APP_PROPS_ICON_STORED,
                      props::WM_APP_PROPS_ICON_STORED, PM_REMOVE))
      return std::nullopt;
    const auto box = util::take_boxed<IconStored>(props::WM_APP_PROPS_ICON_STORED, msg.lParam);
    return box ? std::optional<IconStored>(*box) : std::nullopt;
  }

  // The expected IconRef is compared as text, so it is built from files_ in the same UTF-8 form.
  std::string path(const std::wstring& name) const { return win::to_utf8((files_ / name).wstring()); }

  // Sources go in dir_, outside files_, so they never take a name there: star.ico can be copied
  // under its own name without becoming star_2.ico.
  std::string write(const std::wstring& name, const test::Bytes& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // worker opens it.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return win::to_utf8((dir_ / name).wstring());
  }

  // Declared before link_, which holds its handle, so the window is destroyed after the fixture's
  // link is released.
  test::MessageWindow window_;
  dialog::SharedLink link_;
  std::filesystem::path dir_;
  std::filesystem::path files_;
};

TEST_F(IconWorkers, APictureBecomesAnIconFileUnderItsNameAndTheNextFreeOne) {
  const std::string photo =
      write(L"写真.png", test::encode(GUID_ContainerFormatPng, test::solid(40, 30, {0x40, 0xC0, 0x20, 0xFF})));
  // The same picture is stored twice: the first run takes 写真.ico, so the second must move on to
  // 写真_2.ico.
  for (const std::wstring name : {L"写真.ico", L"写真_2.ico"}) {
    props::icon_file_thread(photo, files_, link_, 7, true);
    const auto stored = answer();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->generation, 7u);
    EXPECT_TRUE(stored->report_failure);
    ASSERT_TRUE(stored->icon);
    EXPECT_EQ(*stored->icon, (model::IconRef{path(name), 0}));
    const auto image = icons::decode_image_file(files_ / name, 256);
    ASSERT_TRUE(image) << "an icon file the decoder reads";
    // Byte 1 is the green of the top-left pixel. A 40 × 30 picture fitted whole would leave clear
    // rows at the top, so this also shows that it fills the square.
    EXPECT_EQ(image->pixels[1], 0xC0) << "of the picture's colour";
  }

  // An .ico is copied byte for byte; a file that is no picture gives none.
  const test::Bytes ico = test::ico_file({test::bitmap_entry(test::solid(16, 16, {1, 2, 3, 255}))});
  props::icon_file_thread(write(L"star.ico", ico), files_, link_, 8, false);
  auto stored = answer();
  ASSERT_TRUE(stored && stored->icon);
  EXPECT_EQ(stored->icon->file, path(L"star.ico"));
  std::ifstream copy(files_ / L"star.ico", std::ios::binary);
  EXPECT_EQ(test::Bytes(std::istreambuf_iterator<char>(copy), {}), ico);

  props::icon_file_thread(write(L"壊れ.png", {'n', 'o'}), files_, link_, 9, true);
  // A failure is still answered, with the icon left empty.
  stored = answer();
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->icon);
  EXPECT_TRUE(stored->report_failure) << "the dialog then warns";
  EXPECT_FALSE(std::filesystem::exists(files_ / L"壊れ.ico"));
}

TEST_F(IconWorkers, AnotherTilesIconIsSavedUnderItsNameMadeFitForAFile) {
  model::Item tile;
  tile.kind = model::ItemKind::app;
  tile.name = "a/b:c";
  tile.icon = model::IconRef{"%SystemRoot%\\System32\\shell32.dll", 3};
  // The worker gets a clone, so the tile stays here to be altered for the second run.
  props::tile_icon_thread(model::clone_item(tile), files_, link_, 2);
  const auto stored = answer();
  ASSERT_TRUE(stored && stored->icon);
  // Slash and colon each become an underscore. The index goes from 3 to 0 because the new file
  // holds just the one icon.
  EXPECT_EQ(*stored->icon, (model::IconRef{path(L"a_b_c.ico"), 0}));
  EXPECT_FALSE(stored->report_failure);
  EXPECT_TRUE(icons::extract_icon(stored->icon->file, 0, 32));

  tile.icon.reset();
  tile.kind = model::ItemKind::text;  // no icon at all
  props::tile_icon_thread(model::clone_item(tile), files_, link_, 3);
  const auto none = answer();
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->icon);
}

// Each worker that saves an icon file and finishes after the dialog posts
// nothing, and leaves no file that nothing will name.
TEST_F(IconWorkers, AWorkerThatFinishesAfterTheDialogPostsNothingAndLeavesNoFile) {
  const std::string photo =
      write(L"late.bmp", test::encode(GUID_ContainerFormatBmp, test::solid(8, 8, {9, 9, 9, 255})));
  wchar_t root[MAX_PATH] = {};
  GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  const std::filesystem::path shortcut = dir_ / L"遅い.lnk";
  ASSERT_TRUE(test::write_link(shortcut, {.target = std::wstring(root) + L"\\notepad.exe",
                                          .icon_file = std::wstring(root) + L"\\system32\\shell32.dll",
                                          .icon_index = 3}));
  model::Item tile;
  tile.kind = model::ItemKind::app;
  tile.name = "遅いタイル";
  tile.icon = model::IconRef{"%SystemRoot%\\System32\\shell32.dll", 3};
  // Each worker takes its link as an argument, so the same call can run once with the dialog open
  // and once with it closed.
  const struct {
    const char* what;
    std::function<void(dialog::SharedLink)> run;
    UINT message;
  } workers[] = {
      {"a picture", [&](dialog::SharedLink link) { props::icon_file_thread(photo, files_, link, 1, true); },
       props::WM_APP_PROPS_ICON_STORED},
      {"another tile's icon",
       [&](dialog::SharedLink link) { props::tile_icon_thread(model::clone_item(tile), files_, link, 1); },
       props::WM_APP_PROPS_ICON_STORED},
      {"a shortcut",
       [&](dialog::SharedLink link) {
         props::shortcut_thread(win::to_utf8(shortcut.wstring()), files_, link, 1);
       },
       props::WM_APP_PROPS_ITEM_RESOLVED},
  };
  for (const auto& worker : workers) {
    SCOPED_TRACE(worker.what);
    // Open, the worker saves its icon: the check that the file is made at all.
    worker.run(link_);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window_.hwnd, worker.message, worker.message, PM_REMOVE));
    // The two messages carry different types, and each box must be taken as the type it was posted
    // with.
    if (worker.message == props::WM_APP_PROPS_ICON_STORED)
      (void)util::take_boxed<IconStored>(worker.message, msg.lParam);
    else
      (void)util::take_boxed<props::ItemResolved>(worker.message, msg.lParam);
    // One file after the open run proves the worker does save. The folder is then removed, so the
    // later count covers the closed run alone.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(files_), {}), 1);
    std::filesystem::remove_all(files_);

    // A separate link is closed because link_ must stay open for the next worker in the table.
    const auto closed = std::make_shared<dialog::Link>(window_.hwnd);
    closed->close();
    worker.run(closed);
    EXPECT_FALSE(PeekMessageW(&msg, window_.hwnd, worker.message, worker.message, PM_REMOVE));
    std::error_code none;
    // The folder may not exist after the removal above. With an error code the iterator then
    // equals the end instead of throwing, so a missing folder and an empty one both count as 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files_, none), {}), 0);
  }
}

}  // namespace
