/*
 * Pins the JSON text of a backup manifest, the inputs its reader takes or refuses, and the strings
 * built from a date. One sample manifest feeds the tests, either as it stands or as a copy with
 * some fields changed. Reading yields an optional, so a refused text shows as an empty result.
 * Whether the program and format number suit a restore is asked separately, on a manifest already
 * held as a struct.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/backup.h"

namespace {

// Must match kSampleText field for field, so a change to one needs the same change in the other.
// The values are picked to strain the writer: a negative index, backslashes, quotes, a tab and a
// non-ASCII file name.
backup::Manifest sample() {
  return backup::Manifest{
      1,
      "Vorlapan",
      "1.3.0",
      "2026-12-26T09:05:07+09:00",
      {{"%SystemRoot%\\System32\\shell32.dll", -2, "files/001_shell32_-2.ico", false},
       {"C:\\Icons\\\"q\"\t.ico", 0, "files/002_q_.ico", true}},
      {{"C:\\Users\\a\\Pictures\\夜.jpg", "files/003_夜.jpg"}},
  };
}

// In this raw string the backslashes belong to the JSON, so \t here is the two-character escape
// for the tab in sample(). The comparison is exact: two-space indents, key order and the missing
// final newline all count, and 夜 stands unescaped.
constexpr std::string_view kSampleText = R"({
  "format": 1,
  "app": "Vorlapan",
  "app_version": "1.3.0",
  "created": "2026-12-26T09:05:07+09:00",
  "icons": [
    {
      "file": "%SystemRoot%\\System32\\shell32.dll",
      "index": -2,
      "entry": "files/001_shell32_-2.ico",
      "copied": false
    },
    {
      "file": "C:\\Icons\\\"q\"\t.ico",
      "index": 0,
      "entry": "files/002_q_.ico",
      "copied": true
    }
  ],
  "pictures": [
    {
      "path": "C:\\Users\\a\\Pictures\\夜.jpg",
      "entry": "files/003_夜.jpg"
    }
  ]
})";

TEST(BackupManifest, WritesTheConfigLayoutAndReadsItBack) {
  EXPECT_EQ(backup::manifest_to_json(sample()), kSampleText);
  EXPECT_EQ(backup::manifest_from_json(kSampleText), sample());

  // Empty lists take their own path in the layout: the brackets stay together on the key's line
  // instead of opening a block.
  backup::Manifest empty = sample();
  empty.icons.clear();
  empty.pictures.clear();
  const std::string text = backup::manifest_to_json(empty);
  EXPECT_NE(text.find("\n  \"icons\": [],\n  \"pictures\": []\n}"), std::string::npos) << text;
  EXPECT_EQ(backup::manifest_from_json(text), empty);
}

TEST(BackupManifest, ReadsOnlyOneWholeManifest) {
  // Leaves the object open after a comma, so that each case supplies the two lists and the closing
  // brace.
  const std::string head =
      R"({"format": 1, "app": "Vorlapan", "app_version": "1.3.0", "created": "x", )";
  struct Case {
    std::string text;
    bool readable;
  };
  // Unknown keys are skipped at both levels, but a missing index, entry or created, or a repeated
  // key, refuses the whole text. After the closing brace only whitespace may follow. The index
  // 2147483648 is one more than a signed 32-bit integer holds.
  const Case cases[] = {
      {head + R"("icons": [{"file": "a", "index": 3, "entry": "e"}], "pictures": []})", true},
      {head + R"("icons": [{"file": "a", "entry": "e"}], "pictures": []})", false},
      {head + R"("icons": [], "pictures": [], "extra": {"deep": [1]}})", true},
      {head + R"("icons": [{"file": "a", "index": 0, "entry": "e", "more": 1}], "pictures": []})",
       true},
      {head + R"("icons": [], "pictures": [], "created": "again"})", false},
      {R"({"format": 1, "app": "Vorlapan", "app_version": "1.3.0", "icons": [], "pictures": []})",
       false},
      {head + R"("icons": [], "pictures": []} {})", false},
      {head + R"("icons": [], "pictures": []} x)", false},
      {head + R"("icons": [], "pictures": []}  )" "\r\n\t", true},
      {"\xEF\xBB\xBF" + head + R"("icons": [], "pictures": []})", false},
      {head + R"("icons": [], "pictures": [{"path": "p"}]})", false},
      {head + R"("icons": [{"file": "a", "index": 2147483648, "entry": "e"}], "pictures": []})",
       false},
      {R"({"format": -1, "app": "Vorlapan", "app_version": "", "created": "", "icons": [], "pictures": []})",
       false},
      {head + R"("icons": [], "pictures": [{"path": 1, "entry": "e"}]})", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(backup::manifest_from_json(c.text).has_value(), c.readable) << c.text;
  // The first case has no "copied" key, which reads as false. The assertion ends the test before
  // an empty optional could be dereferenced.
  const auto copied = backup::manifest_from_json(cases[0].text);
  ASSERT_TRUE(copied);
  EXPECT_FALSE(copied->icons[0].copied);
}

TEST(BackupManifest, MoreRecordsThanAnArchiveCanHoldAreNoManifest) {
  // Both lists are replaced in full, so the arguments are the exact record counts.
  auto manifest_of = [](std::size_t icons, std::size_t pictures) {
    backup::Manifest m = sample();
    m.icons.assign(icons, {"f", 0, "e", false});
    m.pictures.assign(pictures, {"p", "e"});
    return backup::manifest_to_json(m);
  };
  // The limit is on icons and pictures together: 30000 + 35535 = 65535 is read, while one more
  // picture makes 65536 and is refused, though neither list is too long alone.
  EXPECT_TRUE(backup::manifest_from_json(manifest_of(65535, 0)));
  EXPECT_TRUE(backup::manifest_from_json(manifest_of(30000, 35535)));
  EXPECT_FALSE(backup::manifest_from_json(manifest_of(65536, 0)));
  EXPECT_FALSE(backup::manifest_from_json(manifest_of(0, 65536)));
  EXPECT_FALSE(backup::manifest_from_json(manifest_of(30000, 35536)));
}

TEST(BackupManifest, ChecksTheProgramBeforeTheFormat) {
  struct Case {
    const char* app;
    std::uint32_t format;
    std::optional<std::string> error;
  };
  // The program name is compared with its letter case. "Other" with format 7 is wrong on both
  // counts and must report the program, since a format number means nothing in another program's
  // file. 4000000000 would turn negative if it were printed as a signed 32-bit number.
  const Case cases[] = {
      {"Vorlapan", 0, std::nullopt},
      {"Vorlapan", 1, std::nullopt},
      {"Vorlapan", 2, "新しい版の Vorlapan で作られたバックアップです(形式 2)"},
      {"Vorlapan", 4000000000u, "新しい版の Vorlapan で作られたバックアップです(形式 4000000000)"},
      {"vorlapan", 1, "Vorlapan のバックアップではありません"},
      {"", 1, "Vorlapan のバックアップではありません"},
      {"Other", 7, "Vorlapan のバックアップではありません"},
  };
  for (const Case& c : cases) {
    backup::Manifest m = sample();
    m.app = c.app;
    m.format = c.format;
    EXPECT_EQ(backup::check_manifest(m), c.error) << c.app << " " << c.format;
  }
}

TEST(BackupManifest, TimeTextsArePaddedAndCarryTheOffset) {
  // The last argument is the offset in minutes: 540 = 9 * 60 gives +09:00 and 345 = 5 * 60 + 45
  // gives +05:45. For -330 the sign is written once and the rest split as 330 = 5 * 60 + 30.
  EXPECT_EQ(backup::created_text(2026, 12, 26, 9, 5, 7, 540), "2026-12-26T09:05:07+09:00");
  EXPECT_EQ(backup::created_text(2027, 1, 2, 0, 0, 0, 0), "2027-01-02T00:00:00+00:00");
  EXPECT_EQ(backup::created_text(2027, 1, 2, 23, 59, 59, -300), "2027-01-02T23:59:59-05:00");
  EXPECT_EQ(backup::created_text(999, 3, 4, 1, 2, 3, 345), "0999-03-04T01:02:03+05:45");
  EXPECT_EQ(backup::created_text(2027, 3, 4, 1, 2, 3, -330), "2027-03-04T01:02:03-05:30");
  EXPECT_EQ(backup::default_file_name(2026, 12, 26), "Vorlapan_20261226.zip");
  EXPECT_EQ(backup::default_file_name(2027, 3, 5), "Vorlapan_20270305.zip");
}

}  // namespace
