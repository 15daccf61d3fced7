/*
 * Covers how picture paths are compared, the folder and extension tests, and the listing and
 * replacing of picture backgrounds in a configuration. The case-insensitive comparison is tested
 * first because its rule shows again in the list search, the folder test, the removal of repeats
 * and the replacement. Small helpers build a configuration from one global background and one
 * optional background per tab, and read a path back out of it.
 */
#include "core/backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The tile fit and opacity 80 are checked again after a path is replaced, so changing them here
// means changing them there.
model::Background picture(std::string path) {
  return model::BackgroundImage{std::move(path), model::Fit::tile, 80};
}

// An empty optional is a tab without a background of its own, which differs from a tab that holds
// BackgroundNone.
model::Tab tab_with(std::optional<model::Background> background) {
  model::Tab tab;
  tab.name = "t";
  tab.background = std::move(background);
  return tab;
}

// The tabs keep the order given, which the tests of pictures_in_use depend on.
model::Config config_with(model::Background global,
                          std::vector<std::optional<model::Background>> tabs) {
  model::Config config = model::first_run_config();
  config.settings.background = std::move(global);
  config.library.tabs.clear();
  for (auto& background : tabs) config.library.tabs.push_back(tab_with(std::move(background)));
  return config;
}

// Gives a marker for other kinds of background, so a mismatch fails with readable text. An empty
// result therefore means a picture whose path is empty.
std::string picture_path(const model::Background& background) {
  const auto* image = std::get_if<model::BackgroundImage>(&background);
  return image ? image->path : "(not a picture)";
}

TEST(BackupSamePath, ComparesAfterFullLowerCasingOnly) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
  };
  // Lower-casing works on Unicode text and may change its length: U+0130 becomes two code points,
  // so it equals "i" plus U+0307 but not a plain "i". Hiragana and katakana are different letters,
  // not cases of one. The bytes 0xFF and 0xFE must stay distinct, which would fail if both were
  // turned into one replacement character.
  const Case cases[] = {
      {R"(C:\X\A.png)", R"(c:\x\a.png)", true},
      {R"(C:\X\A.png)", R"(C:/X/A.png)", false},                  // separators are not normalised
      {R"(C:\X\A.png)", R"(C:\X\A.png )", false},                 // nor trimmed
      {R"(%USERPROFILE%\a.png)", R"(C:\Users\me\a.png)", false},  // nor expanded
      {"C:\\Bilder\\ÄRGER.PNG", "c:\\bilder\\ärger.png", true},
      {"C:\\ФОТО\\Кот.jpg", "c:\\фото\\кот.jpg", true},
      {"C:\\ＡＢＣ.png", "c:\\ａｂｃ.png", true},  // full-width letters have case too
      {"C:\\写真\\ねこ.jpg", "c:\\写真\\ねこ.jpg", true},
      {"C:\\写真\\ねこ.jpg", "C:\\写真\\ネコ.jpg", false},
      {"İ.png", "i.png", false},  // U+0130 lower-cases to i and a combining dot
      {"İ.png", "i\u0307.png", true},
      {"", "", true},
      {"\xFF", "\xFE", false},  // broken bytes compare as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    // Checked both ways round, since the result must not depend on which path comes first.
    EXPECT_EQ(backup::same_path(c.a, c.b), c.same);
    EXPECT_EQ(backup::same_path(c.b, c.a), c.same);
  }
}

// Unicode lower-cases a capital sigma to ς when a cased letter comes before it and none follows,
// and to σ otherwise. Characters such as the dot and the apostrophe are skipped in that search,
// while a backslash or a space ends it.
TEST(BackupSamePath, CapitalSigmaEndingAWordLowerCasesToFinalSigma) {
  struct Case {
    std::string_view upper;
    std::string_view lower;
    bool same;
  };
  // The lower-case forms ς and σ are not treated as equal, so in the first two cases only the
  // spelling with ς matches. In "ΟΔΟΣ.png" the search passes the dot and finds "p", which gives σ;
  // in "ΟΔΟΣ'" it finds nothing after the apostrophe, which gives ς.
  const Case cases[] = {
      {"C:\\ΟΔΟΣ\\a.png", "c:\\οδος\\a.png", true},
      {"C:\\ΟΔΟΣ\\a.png", "c:\\οδοσ\\a.png", false},
      {"C:\\ΣΟΦΙΑ.png", "c:\\σοφια.png", true},  // a word's first letter
      {"C:\\Σ.png", "c:\\σ.png", true},          // a sigma alone ends no word
      {"ΟΔΟΣ", "οδος", true},                    // the end of the text
      {"ΟΔΟΣ.png", "οδοσ.png", true},            // "." is looked through to the "p"
      {"ΟΔΟΣ'", "οδος'", true},
      {"ΟΔΟΣ ΜΑΣ", "οδος μας", true},
      {"AΣB", "aσb", true},  // inside a word of any cased script
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.upper) + " / " + std::string(c.lower));
    EXPECT_EQ(backup::same_path(c.upper, c.lower), c.same);
  }
}

TEST(BackupAnyPathMatches, FindsAPathOfTheListIgnoringCase) {
  const std::vector<std::string> paths = {R"(C:\P\a.png)", R"(C:\P\ΟΔΟΣ.jpg)"};
  EXPECT_TRUE(backup::any_path_matches(R"(c:\p\A.PNG)", paths));
  // The sigma is followed by a dot and then a cased letter, so its lower-case form here is σ and
  // not ς.
  EXPECT_TRUE(backup::any_path_matches(R"(C:\P\οδοσ.JPG)", paths));
  EXPECT_FALSE(backup::any_path_matches(R"(C:\P\b.png)", paths));
  EXPECT_FALSE(backup::any_path_matches(R"(C:\P\a.png)", {}));
}

TEST(BackupIsInFolder, OnlyFilesDirectlyInsideTheFolder) {
  struct Case {
    std::string_view path;
    std::string_view folder;
    bool inside;
  };
  // The path is cut at its last separator and the folder loses its trailing ones, so both sides
  // reduce to C:\P in the third case. What remains is compared whole, not as a prefix, which keeps
  // C:\Pictures out of C:\P and leaves out subfolders. Separators inside the remainder still have
  // to be of the same kind. A path that ends in a separator names no file.
  const Case cases[] = {
      {R"(C:\P\a.png)", R"(c:\p\)", true},
      {R"(C:\P\a.png)", R"(C:\P)", true},
      {R"(C:\P\a.png)", R"(C:\P\\/)", true},
      {R"(C:/P/a.png)", R"(C:/P)", true},
      {R"(C:\P\sub\a.png)", R"(C:\P)", false},
      {R"(C:\Pictures\a.png)", R"(C:\P)", false},
      {R"(C:\P\a.png)", R"(C:\P\sub)", false},
      {R"(C:\P/a.png)", R"(C:\P)", true},  // the last separator of either kind
      {R"(C:\P/a.png)", R"(C:/P)", false},
      {"a.png", R"(C:\P)", false},
      {R"(C:\P\)", R"(C:\P)", false},
      {R"(\a.png)", R"(\)", true},  // a folder of separators only is empty
      {"C:\\ΟΔΟΣ\\a.png", "c:\\οδος", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + std::string(c.folder));
    EXPECT_EQ(backup::is_in_folder(c.path, c.folder), c.inside);
  }
}

TEST(BackupIsPictureFile, ByTheExtensionAfterTheLastDot) {
  struct Case {
    std::string_view name;
    bool picture;
  };
  // A dot at the very start does not begin an extension, so ".png" is a bare name. Letter case is
  // ignored for ASCII letters alone.
  const Case cases[] = {
      {"a.JPG", true},      {"b.Jpeg", true},  {"c.png", true}, {"d.gif", true},
      {"e.BMP", true},      {"x.y.png", true}, {".png", false}, {"png", false},
      {"a.png.txt", false}, {"a.tiff", false}, {"a.", false},   {"", false},
      {"a.ｐｎｇ", false},  // full-width letters are not ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(backup::is_picture_file(c.name), c.picture);
  }
}

TEST(BackupPicturesInUse, GlobalFirstThenTabsWithoutRepeatsUnderSamePath) {
  // The tab spells the global picture differently, and the global spelling is the one reported.
  const model::Config config = config_with(
      picture(R"(C:\X\A.png)"), {picture(R"(c:\x\a.png)"), model::BackgroundColor{0x123456}});
  EXPECT_THAT(backup::pictures_in_use(config), ElementsAre(R"(C:\X\A.png)"));

  // A picture with an empty path still counts as one and is listed once. B.PNG repeats b.png, so
  // of the five pictures three remain, in the order they were met.
  const model::Config tabs_only = config_with(
      model::BackgroundNone{}, {std::nullopt, picture(R"(C:\b.png)"), picture(""),
                                picture(R"(C:\a.png)"), picture(R"(C:\B.PNG)"), picture("")});
  EXPECT_THAT(backup::pictures_in_use(tabs_only), ElementsAre(R"(C:\b.png)", "", R"(C:\a.png)"));
}

TEST(BackupPicturesInUse, NoPictureBackgroundsGiveNothing) {
  // A fresh configuration must start without any picture, or other tests here would see an extra
  // path.
  EXPECT_THAT(backup::pictures_in_use(model::first_run_config()), IsEmpty());
  EXPECT_THAT(backup::pictures_in_use(
                  config_with(model::BackgroundColor{1}, {model::BackgroundNone{}, std::nullopt})),
              IsEmpty());
}

TEST(BackupReplacePicturePath, PointsEveryMatchingBackgroundAtTheNewPath) {
  model::Config config =
      config_with(picture(R"(C:\X\A.png)"),
                  {picture(R"(c:\x\a.png)"), std::nullopt, picture(R"(C:\X\other.png)"),
                   model::BackgroundColor{7}, picture(R"(C:\X\A.png)")});
  // Kept to compare a background that must not change with its earlier value.
  const model::Config before = config;
  ASSERT_TRUE(backup::replace_picture_path(config, R"(C:\X\A.png)", R"(D:\P\A.png)"));

  EXPECT_EQ(picture_path(config.settings.background), R"(D:\P\A.png)");
  const auto& tabs = config.library.tabs;
  EXPECT_EQ(picture_path(*tabs[0].background), R"(D:\P\A.png)");
  // A tab without its own background must not be given one by the replacement.
  EXPECT_FALSE(tabs[1].background.has_value());
  EXPECT_EQ(picture_path(*tabs[2].background), R"(C:\X\other.png)");
  EXPECT_EQ(*tabs[3].background, *before.library.tabs[3].background);
  EXPECT_EQ(picture_path(*tabs[4].background), R"(D:\P\A.png)");
  // Fit and opacity stay as they were.
  const auto& image = std::get<model::BackgroundImage>(config.settings.background);
  EXPECT_EQ(image.fit, model::Fit::tile);
  EXPECT_EQ(image.opacity, 80);
}

TEST(BackupReplacePicturePath, TellsWhetherAnythingChanged) {
  struct Case {
    const char* name;
    std::string configured;
    std::string_view old_path;
    std::string_view new_path;
    bool changed;
    std::string after;
  };
  // A background is found by the case-insensitive comparison, but the result tells whether the
  // stored text became different. In the first case c:\p\A.PNG finds the picture, yet the stored
  // path already equals the new one, so the answer is false. In the third only the letters' case
  // changes, and that counts as a change. An empty new path is stored like any other, and the
  // background stays a picture.
  const Case cases[] = {
      {"matches the old path but already is the new one", R"(C:\P\a.png)", R"(c:\p\A.PNG)",
       R"(C:\P\a.png)", false, R"(C:\P\a.png)"},
      {"matches the old path exactly", R"(C:\X\a.png)", R"(C:\X\a.png)", R"(C:\P\a.png)", true,
       R"(C:\P\a.png)"},
      {"the new path in other letter case", R"(C:\p\A.png)", R"(c:\P\a.PNG)", R"(C:\P\a.png)", true,
       R"(C:\P\a.png)"},
      {"another path", R"(C:\Y\a.png)", R"(C:\X\a.png)", R"(C:\P\a.png)", false, R"(C:\Y\a.png)"},
      {"cleared", R"(C:\X\a.png)", R"(c:\x\a.png)", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Config config = config_with(picture(c.configured), {});
    EXPECT_EQ(backup::replace_picture_path(config, c.old_path, c.new_path), c.changed);
    EXPECT_EQ(picture_path(config.settings.background), c.after);
  }
}

TEST(BackupReplacePicturePath, LeavesColourAndPlainBackgroundsAlone) {
  model::Config config = config_with(model::BackgroundColor{0x112233}, {model::BackgroundNone{}});
  const model::Config before = config;
  // The old path is empty on purpose: backgrounds that have no path must not be taken for pictures
  // with an empty one.
  EXPECT_FALSE(backup::replace_picture_path(config, "", R"(C:\P\a.png)"));
  EXPECT_EQ(config, before);
}

}  // namespace
