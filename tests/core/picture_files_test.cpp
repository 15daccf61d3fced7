/*
 * Runs the same file names through the picture check and the backup check, and compares the open
 * dialogs' patterns with the shared list of extensions, so that a type added in one place cannot
 * be missed in another.
 */
#include "core/picture_files.h"

#include <gtest/gtest.h>

#include <string>

#include "core/backup.h"
#include "core/iconpick.h"

namespace {

using namespace std::string_literals;

// The picture folder, the backup and the open dialogs see the same types.
TEST(PictureFiles, OneListOfTypesForEveryUser) {
  struct Case {
    const char* name;
    bool picture;
  };
  // The last dot decides, letter case is ignored, and something must come before the dot, so .png
  // alone is no picture. Full-width letters do not match.
  const Case cases[] = {
      {"a.png", true},   {"b.JPG", true},   {"c.Jpeg", true},     {"d.bmp", true},
      {"e.GIF", true},   {"f.ico", true},   {"g.WebP", true},     {"x.y.png", true},
      {".png", false},   {"png", false},    {"a.png.txt", false}, {"a.tiff", false},
      {"a.", false},     {"", false},       {"a.svg", false},     {"a.ｐｎｇ", false},
  };
  const std::string patterns = iconpick::picture_extensions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pictures::has_picture_extension(c.name), c.picture);
    EXPECT_EQ(backup::is_picture_file(c.name), c.picture);
  }
  // The entries carry no dot of their own, so it is added here for both forms.
  for (std::string_view extension : pictures::EXTENSIONS) {
    EXPECT_NE(patterns.find("*."s + std::string(extension)), std::string::npos) << extension;
    EXPECT_TRUE(backup::is_picture_file("name."s + std::string(extension))) << extension;
  }
}

TEST(PictureFiles, TheOpenDialogsFilter) {
  EXPECT_EQ(pictures::filter_patterns(), "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.webp");
  EXPECT_EQ(iconpick::picture_extensions(), pictures::filter_patterns());
  // The s suffix keeps the embedded NULs, where a plain literal would end at the first. Each label
  // and pattern ends in one NUL, and an extra NUL closes the list.
  EXPECT_EQ(pictures::open_dialog_filter(),
            "画像 (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.webp)\0"
            "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.webp\0"
            "すべてのファイル\0*.*\0\0"s);
}

}  // namespace
