// Tiles from shell shortcuts the tests make themselves, and from plain paths.
#include "app/window/shell_link.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "app/win/text.h"
#include "tests/app/fake_share.h"
#include "tests/app/shell_links.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;

using test::LinkSpec;

// The buffer starts zeroed, so a variable that is not set gives an empty text. Values must fit in
// MAX_PATH characters.
std::wstring env(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  GetEnvironmentVariableW(name, value, MAX_PATH);
  return value;
}

// The functions under test take and give UTF-8, while the paths here are wide, so both sides of a
// comparison go through a conversion.
std::string utf8(const fs::path& path) { return win::to_utf8(path.wstring()); }

// Shortcuts are read and written through COM, so each test runs in an apartment of its own between
// SetUp and TearDown, with a fresh folder for the files it makes.
class ShellLink : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    folder_ = test::fresh_temp_path(L"links");
    // The icon folder is only named here and not created, so its presence later shows that an icon
    // was written.
    icons_ = folder_ / L"files";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file still in use does not fail the
    // test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    CoUninitialize();
  }

  fs::path link(const wchar_t* name, const LinkSpec& spec) {
    const fs::path at = folder_ / name;
    // An ASSERT would not compile here, as it returns without a value; a shortcut that could not
    // be written is reported and the test goes on.
    EXPECT_TRUE(test::write_link(at, spec)) << utf8(at);
    return at;
  }
  model::Item tile_of(const fs::path& path) {
    return util::item_from_dropped_path(utf8(path), icons_);
  }
  // The existence is asked first because is_empty throws for a path that is not there.
  bool icons_made() const { return fs::exists(icons_) && !fs::is_empty(icons_); }

  fs::path folder_;
  fs::path icons_;
};

TEST_F(ShellLink, AShortcutGivesATileOfItsTargetWithExpandedPathsAndItsIcon) {
  // Set for this process so that expanding it would work: were the arguments expanded, they would
  // begin with 展開 instead of the variable's name.
  SetEnvironmentVariableW(L"VORLAPAN_LINK_TEST", L"展開");
  const std::wstring notepad = env(L"SystemRoot") + L"\\notepad.exe";
  const fs::path at = link(L"エディタ.lnk", {notepad,
                                               L"%VORLAPAN_LINK_TEST% \"two words\"",
                                               L"%USERPROFILE%", L"説明の文", SW_SHOWNORMAL,
                                               L"%SystemRoot%\\system32\\shell32.dll", 3});
  const model::Item tile = tile_of(at);
  EXPECT_EQ(tile.name, "エディタ");
  EXPECT_EQ(tile.kind, model::ItemKind::app);
  EXPECT_EQ(win::to_utf16(tile.target), notepad);
  // The arguments stay a parameter text of their own, as written.
  EXPECT_EQ(tile.params, "%VORLAPAN_LINK_TEST% \"two words\"");
  EXPECT_EQ(win::to_utf16(tile.dir), env(L"USERPROFILE"));
  EXPECT_EQ(tile.tip, "説明の文");
  // Has to stop the test when there is no icon, since the next lines read through it.
  ASSERT_TRUE(tile.icon);
  // The shortcut asks for icon 3 of shell32.dll, but the tile points to a file made for that one
  // icon, named after the shortcut, so its index is 0.
  EXPECT_EQ(tile.icon->index, 0);
  const fs::path icon = win::to_utf16(tile.icon->file);
  EXPECT_EQ(icon, icons_ / L"エディタ.ico");
  std::ifstream in(icon, std::ios::binary);
  char header[4] = {};
  in.read(header, 4);
  // The length is given because the bytes contain nulls; without it the expected text would end
  // before its first byte.
  EXPECT_EQ(std::string(header, 4), std::string("\0\0\1\0", 4)) << "an icon file";
}

TEST_F(ShellLink, TheKindComesFromWhatTheTargetIs) {
  // Only this target exists. The two others are missing on purpose, so their kind can come from
  // the extension alone: .exe gives an app, .txt a file.
  const fs::path target_folder = folder_ / L"中身";
  fs::create_directories(target_folder);
  struct Case {
    const wchar_t* name;
    std::wstring target;
    model::ItemKind kind;
  };
  const Case cases[] = {
      {L"folder.lnk", target_folder.wstring(), model::ItemKind::folder},
      {L"missing program.lnk", (folder_ / L"gone.exe").wstring(), model::ItemKind::app},
      {L"missing document.lnk", (folder_ / L"gone.txt").wstring(), model::ItemKind::file},
  };
  for (const Case& c : cases) {
    const model::Item tile = tile_of(link(c.name, {.target = c.target}));
    EXPECT_EQ(tile.kind, c.kind) << utf8(c.name);
    EXPECT_EQ(win::to_utf16(tile.target), c.target) << utf8(c.name);
    EXPECT_FALSE(tile.icon) << "no icon location, no icon";
  }
  // Without an icon location not even the icon folder is made.
  EXPECT_FALSE(icons_made());
}

TEST_F(ShellLink, WhatIsNoReadableShortcutIsAPlainTileOfThePath) {
  const fs::path broken = folder_ / L"broken.lnk";
  // The extension says shortcut but the content does not. The tile then points to the .lnk file
  // itself, and its name still loses the extension.
  std::ofstream(broken, std::ios::binary) << "not a shortcut";
  const model::Item from_broken = tile_of(broken);
  EXPECT_EQ(from_broken.kind, model::ItemKind::file);
  EXPECT_EQ(from_broken.target, utf8(broken));
  EXPECT_EQ(from_broken.name, "broken");

  // A folder may carry the extension too. It is a folder tile and keeps its full name, unlike the
  // broken file above.
  const fs::path folder_named_like_one = folder_ / L"Archive.lnk";
  fs::create_directories(folder_named_like_one);
  const model::Item from_folder = tile_of(folder_named_like_one);
  EXPECT_EQ(from_folder.kind, model::ItemKind::folder);
  EXPECT_EQ(from_folder.name, "Archive.lnk");

  const fs::path program = folder_ / L"tool.exe";
  // An empty file is enough, as the kind does not depend on what the program contains.
  std::ofstream(program) << "";
  EXPECT_EQ(tile_of(program).kind, model::ItemKind::app);
  EXPECT_FALSE(icons_made());
}

// The server is a share that Wine serves from its prefix: had anything read
// it, its icon would be copied and its folder found.
TEST_F(ShellLink, AShortcutToTheNetworkIsReadButNothingOnTheServerIsAsked) {
  const test::FakeShare share(L"vorlapanhost", L"tools");
  if (!share) GTEST_SKIP() << "no Wine prefix to serve a share from";
  const std::wstring icons_source = env(L"SystemRoot") + L"\\system32\\shell32.dll";
  // The same icon source goes to the local folder and to the share, so a missing icon for the
  // remote shortcut cannot come from a file that holds none.
  ASSERT_TRUE(CopyFileW(icons_source.c_str(), (folder_ / L"icons.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(icons_source.c_str(), (share.local() / L"icons.dll").c_str(), FALSE));
  // Made while the folder is not there, so the shortcut stores no kind of it.
  const fs::path to_folder = link(L"share folder.lnk", {.target = share.unc() + L"\\later"});
  // The folder exists from here on, though the shortcut knows nothing of it. A look at the server
  // would find a folder; the file kind expected below shows that none took place.
  fs::create_directories(share.local() / L"later");

  // The counterpart to the remote case: the target is on the server here too, but the icon is
  // local and does get copied.
  const model::Item local = tile_of(link(L"local.lnk", {.target = share.unc() + L"\\tool.exe",
                                                         .icon_file = (folder_ / L"icons.dll").wstring(),
                                                         .icon_index = 3}));
  ASSERT_TRUE(local.icon) << "an icon this test can copy";

  const model::Item remote = tile_of(link(L"remote.lnk", {.target = share.unc() + L"\\tool.exe",
                                                           .arguments = L"-x",
                                                           .icon_file = share.unc() + L"\\icons.dll",
                                                           .icon_index = 3}));
  EXPECT_EQ(win::to_utf16(remote.target), share.unc() + L"\\tool.exe");
  EXPECT_EQ(remote.params, "-x");
  // The .exe in the path decides this without a look at the target.
  EXPECT_EQ(remote.kind, model::ItemKind::app);
  EXPECT_FALSE(remote.icon) << "the icon is on the server";

  const model::Item folder_tile = tile_of(to_folder);
  EXPECT_EQ(folder_tile.kind, model::ItemKind::file) << "only the shortcut's own data is read";
  EXPECT_EQ(util::resolve_link_folder(utf8(to_folder)), std::nullopt);

  // Now the shortcut's own data says that the target is a folder. That alone changes both answers,
  // the kind and the resolved path; the server is as it was.
  ASSERT_TRUE(test::store_folder_attribute(to_folder));
  EXPECT_EQ(tile_of(to_folder).kind, model::ItemKind::folder) << "as the shortcut stores it";
  EXPECT_EQ(util::resolve_link_folder(utf8(to_folder)), utf8(share.unc() + L"\\later"));
}

TEST_F(ShellLink, AShortcutFoundInAFolderPointsToAFolderOnlyWhenItsTargetIsOne) {
  const fs::path target_folder = folder_ / L"行き先";
  fs::create_directories(target_folder);
  // The result is the target's path and not the shortcut's.
  EXPECT_EQ(util::resolve_link_folder(utf8(link(L"to folder.lnk", {.target = target_folder.wstring()}))),
            utf8(target_folder));
  EXPECT_EQ(util::resolve_link_folder(utf8(link(L"to file.lnk", {.target = env(L"SystemRoot") + L"\\notepad.exe"}))),
            std::nullopt);
  // A shortcut that does not exist gives none, just like one that leads to a file.
  EXPECT_EQ(util::resolve_link_folder(utf8(folder_ / L"none.lnk")), std::nullopt);
}

TEST(ExpandEnvVars, OnlyTextsWithAPercentSignAreExpanded) {
  SetEnvironmentVariableW(L"VORLAPAN_TEST_VAR", L"値");
  EXPECT_EQ(util::expand_env_vars("%VORLAPAN_TEST_VAR%\\x"), "値\\x");
  // A single percent sign encloses no name, so the text stays as it is.
  EXPECT_EQ(util::expand_env_vars("100% sure"), "100% sure");
  // The name of a variable that is not set stays in the text, percent signs included, instead of
  // becoming empty.
  EXPECT_EQ(util::expand_env_vars("%VORLAPAN_UNSET_VAR%"), "%VORLAPAN_UNSET_VAR%");
  EXPECT_EQ(util::expand_env_vars("plain"), "plain");
  // A surrogate without its partner has no UTF-8 form and becomes the replacement character, the
  // three bytes EF BF BD. The text ends at the null, so the c does not appear.
  const wchar_t units[] = {L'a', 0xD800, L'b', 0, L'c'};
  // The expected literal is in two parts because b is a hex digit: written together it would be
  // read as part of the last escape.
  EXPECT_EQ(util::wide_to_string(units), "a\xEF\xBF\xBD" "b");
}

}  // namespace
