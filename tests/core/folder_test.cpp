/*
 * Feeds hand-built entries to the functions of core/folder.h and compares the results with
 * expected values written out in tables. Small helpers make raw files, directories and shortcuts.
 * The listing tests pass them through sort_listing, which filters, sorts and cuts in one call,
 * while keep_entry, sort_keys and the text and path functions are also tested alone. The tests
 * share no state, so they can run in any order or singly. Several expected numbers are written for
 * a limit of 300 and must change together with FOLDER_LIST_LIMIT.
 */
#include "core/folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using folder::ATTRIBUTE_DIRECTORY;
using folder::ATTRIBUTE_HIDDEN;
using folder::ATTRIBUTE_SYSTEM;
using folder::FOLDER_LIST_LIMIT;
using folder::RawFolderEntry;

// These two bits have no effect on the filter: an entry carrying just one of them is kept as a
// plain file, exactly like one with no attributes.
constexpr std::uint32_t ATTRIBUTE_READONLY = 0x1;
constexpr std::uint32_t ATTRIBUTE_ARCHIVE = 0x20;

RawFolderEntry file(std::string name) { return {std::move(name), ATTRIBUTE_ARCHIVE, std::nullopt}; }
RawFolderEntry directory(std::string name) { return {std::move(name), ATTRIBUTE_DIRECTORY, {}}; }
// The attributes lack the directory bit, so the target alone must make the entry count as a
// folder.
RawFolderEntry folder_shortcut(std::string name, std::string target) {
  return {std::move(name), ATTRIBUTE_ARCHIVE, std::move(target)};
}

std::vector<std::string> names_of(const folder::FolderListing& listing) {
  std::vector<std::string> names;
  for (const folder::FolderEntry& entry : listing.entries) names.push_back(entry.name);
  return names;
}

// Pads with zeros so that string order equals number order: 7 becomes "0007", which sorts before
// "0010". n must be at most 9999, because with five digits the unsigned 4 - s.size() would wrap to
// a huge length.
std::string four_digits(std::size_t n) {
  std::string s = std::to_string(n);
  return std::string(4 - s.size(), '0') + s;
}

// Numbered files in a scrambled but fixed order, so that sorting has work to
// do and the expected result is simply 0000.txt, 0001.txt, ...
std::vector<RawFolderEntry> scrambled_files(std::size_t count) {
  std::vector<RawFolderEntry> raw;
  for (std::size_t i = 0; i < count; ++i) {
    // Gives each number below count exactly once as long as count is not a multiple of 7919. With
    // count 300 the step is 7919 % 300 = 119, so the order read is 0, 119, 238, 57 and so on.
    raw.push_back(file(four_digits((i * 7919) % count) + ".txt"));  // 7919 is prime
  }
  return raw;
}

// --- filter -------------------------------------------------------------

struct FilterCase {
  std::string_view what;
  std::uint32_t attributes;
  bool has_target;
  bool folders_only;
  bool kept;
  // Compared just for rows with kept set, since a dropped entry has no result to look at.
  bool is_folder;
};

// The hidden and system bits win over everything else: a directory or a shortcut to a folder is
// dropped too when it has one. Folders-only mode then removes what is neither a directory nor has
// a target.
TEST(FolderKeepEntry, DropsHiddenSystemAndInFoldersOnlyModeFiles) {
  const FilterCase cases[] = {
      {"plain file", ATTRIBUTE_ARCHIVE, false, false, true, false},
      {"plain file, folders only", ATTRIBUTE_ARCHIVE, false, true, false, false},
      {"read-only file", ATTRIBUTE_READONLY, false, false, true, false},
      {"no attributes at all", 0, false, false, true, false},
      {"directory", ATTRIBUTE_DIRECTORY, false, false, true, true},
      {"directory, folders only", ATTRIBUTE_DIRECTORY, false, true, true, true},
      {"hidden directory", ATTRIBUTE_DIRECTORY | ATTRIBUTE_HIDDEN, false, false, false, false},
      {"hidden directory, folders only", ATTRIBUTE_DIRECTORY | ATTRIBUTE_HIDDEN, false, true, false,
       false},
      {"system directory", ATTRIBUTE_DIRECTORY | ATTRIBUTE_SYSTEM, false, false, false, false},
      {"hidden file", ATTRIBUTE_HIDDEN, false, false, false, false},
      {"system file", ATTRIBUTE_SYSTEM | ATTRIBUTE_ARCHIVE, false, false, false, false},
      {"shortcut to a folder", ATTRIBUTE_ARCHIVE, true, false, true, true},
      {"shortcut to a folder, folders only", ATTRIBUTE_ARCHIVE, true, true, true, true},
      {"hidden shortcut to a folder", ATTRIBUTE_HIDDEN, true, true, false, false},
  };
  for (const FilterCase& c : cases) {
    std::optional<std::string> target;
    if (c.has_target) target = "C:\\Target";
    const auto kept = folder::keep_entry({"name", c.attributes, target}, c.folders_only);
    ASSERT_EQ(kept.has_value(), c.kept) << c.what;
    // An empty optional was the expected result here, and the checks below would dereference it.
    if (!kept) continue;
    EXPECT_EQ(kept->is_folder, c.is_folder) << c.what;
    EXPECT_EQ(kept->name, "name") << c.what;
    // The target must come through unchanged. Comparing the optionals also tells a missing target
    // from an empty string.
    EXPECT_EQ(kept->folder_target, target) << c.what;
  }
}

// --- order --------------------------------------------------------------

struct OrderCase {
  std::string_view what;
  std::vector<RawFolderEntry> read;  // in the order the folder gave them
  // Full names as stored, with the ending and letter case intact; stripping and lower-casing
  // affect just the comparison.
  std::vector<std::string> shown;
};

// Each row isolates one part of the order: kind, then lower-cased name without the ending, then
// read position. Names compare by unsigned byte value, which for valid UTF-8 is the same as code
// point order. That is also why the stray bytes 0xC3 and 0xFF land after "a" in the row on invalid
// names.
TEST(FolderSortListing, OrdersFoldersFirstThenByLowerCaseCodePointsThenReadOrder) {
  const OrderCase cases[] = {
      {"a folder comes before every file whatever its name",
       {file("aaa.txt"), directory("zzz"), file("0.txt"), directory("Yyy")},
       {"Yyy", "zzz", "0.txt", "aaa.txt"}},
      {"a shortcut to a folder sorts among the folders by its name without the ending",
       {directory("c"), file("0.txt"), folder_shortcut("B.lnk", "D:\\b"), directory("a")},
       {"a", "B.lnk", "c", "0.txt"}},
      {"a shortcut to a file sorts by its name without the ending",
       {file("B.LNK"), file("A.zip")},
       {"A.zip", "B.LNK"}},
      // Unstripped, "b.lnk" would follow "b-.txt" ('-' is below '.').
      {"the ending does not take part in the order",
       {file("b-.txt"), file("b.lnk")},
       {"b.lnk", "b-.txt"}},
      {"letter case does not count", {file("b"), file("C"), file("A")}, {"A", "b", "C"}},
      // In ordinal upper case "Ab" would come first ('A' is below '_').
      {"names are lower-cased before they are compared", {file("Ab"), file("_x")}, {"_x", "Ab"}},
      {"digits compare one code point at a time, not as numbers",
       {file("10.txt"), file("2.txt"), file("1.txt"), file("02.txt")},
       {"02.txt", "1.txt", "10.txt", "2.txt"}},
      {"Japanese names follow ASCII, in code point order: hiragana, katakana, kanji",
       {file("亜.txt"), file("ア.txt"), file("z.txt"), file("あ.txt")},
       {"z.txt", "あ.txt", "ア.txt", "亜.txt"}},
      // U+FF22 is below U+FF41, but its lower case U+FF42 is above it.
      {"full-width capitals are lower-cased",
       {file("Ｂ.txt"), file("ａ.txt")},
       {"ａ.txt", "Ｂ.txt"}},
      // Ω (U+03A9) is below α (U+03B1); its lower case ω (U+03C9) is above.
      {"letter case outside ASCII does not count",
       {file("Ωmega"), file("αlpha")},
       {"αlpha", "Ωmega"}},
      {"accented letters follow all of ASCII",
       {file("Émile"), file("ezra"), file("Zoe")},
       {"ezra", "Zoe", "Émile"}},
      {"equal keys keep the read order",
       {file("Readme.lnk"), file("readme")},
       {"Readme.lnk", "readme"}},
      {"equal keys keep the read order, read the other way",
       {file("readme"), file("Readme.lnk")},
       {"readme", "Readme.lnk"}},
      {"duplicate names are all kept", {file("x"), file("x"), directory("x")}, {"x", "x", "x"}},
      {"a name of exactly .lnk is not cut", {file(".lnk"), file("-")}, {"-", ".lnk"}},
      {"empty names come first among their kind",
       {file("a"), file(""), directory("b"), directory("")},
       {"", "b", "", "a"}},
      // A stray byte is kept as it is and sorts by its value, after every ASCII name.
      {"names that are not valid UTF-8 neither crash nor vanish",
       {file("\xff"), file("a\x80"), file("\xc3"), file("A")},
       {"A", "a\x80", "\xc3", "\xff"}},
      {"an empty folder gives an empty listing", {}, {}},
  };
  for (const OrderCase& c : cases) {
    const folder::FolderListing listing = folder::sort_listing(c.read, false);
    EXPECT_EQ(names_of(listing), c.shown) << c.what;
    // No row comes near the limit, so a count above zero would mean that entries were cut wrongly.
    EXPECT_EQ(listing.dropped, 0u) << c.what;
  }
}

TEST(FolderSortListing, KeepsEachEntrysTargetAndKind) {
  const auto listing = folder::sort_listing(
      {file("z.lnk"), folder_shortcut("Home.lnk", "C:\\Users\\me"), directory("docs")}, false);
  const std::vector<folder::FolderEntry> expected = {
      {"docs", std::nullopt, true},
      {"Home.lnk", "C:\\Users\\me", true},
      {"z.lnk", std::nullopt, false},
  };
  // Compares whole entries, so a target or kind that got attached to the wrong name during sorting
  // fails here even though the names are in order.
  EXPECT_EQ(listing.entries, expected);
}

TEST(FolderSortListing, FoldersOnlyListsDirectoriesAndShortcutsToFolders) {
  const auto listing =
      folder::sort_listing({file("a.txt"), directory("Sub"),
                            RawFolderEntry{"Secret", ATTRIBUTE_DIRECTORY | ATTRIBUTE_HIDDEN, {}},
                            folder_shortcut("Link.lnk", "E:\\"), file("b.lnk")},
                           true);
  EXPECT_EQ(names_of(listing), (std::vector<std::string>{"Link.lnk", "Sub"}));
  // Three entries were filtered out, a.txt, Secret and b.lnk, yet the count stays zero: it covers
  // entries cut by the limit, not those the filter removed.
  EXPECT_EQ(listing.dropped, 0u);
}

TEST(FolderSortKeys, LowerCaseNameWithoutEndingAndReadPosition) {
  const std::vector<folder::FolderEntry> entries = {
      {"Docs.LNK", "C:\\Docs", true},
      {"ÄRGER.lnk", std::nullopt, false},
      {"x", std::nullopt, true},
  };
  // The first member is false for folders because false sorts before true, which puts folders on
  // top. The last is the index in the input, so no two keys are equal and ties fall back to read
  // order without needing a stable sort.
  const std::vector<folder::SortKey> expected = {
      {false, "docs", 0},
      {true, "ärger", 1},
      {false, "x", 2},
  };
  EXPECT_EQ(folder::sort_keys(entries), expected);
}

// --- limit --------------------------------------------------------------

struct LimitCase {
  std::string_view what;
  // Visible files, all of which pass the filter, so shown plus dropped equals this number in each
  // row.
  std::size_t files;
  std::size_t hidden;
  std::size_t shown;
  std::size_t dropped;
};

TEST(FolderSortListing, ShowsAtMostTheLimitAndCountsOnlyVisibleEntriesCut) {
  const LimitCase cases[] = {
      {"one below the limit", 299, 0, 299, 0},
      {"exactly the limit", 300, 0, 300, 0},
      {"one over the limit", 301, 0, 300, 1},
      {"hidden entries do not count", 300, 25, 300, 0},
      {"hidden entries are not among the dropped", 305, 40, 300, 5},
      {"thousands of entries", 5000, 0, 300, 4700},
  };
  for (const LimitCase& c : cases) {
    std::vector<RawFolderEntry> raw = scrambled_files(c.files);
    for (std::size_t i = 0; i < c.hidden; ++i) {
      // A space sorts below '.', so "0000 hidden 0" would come before "0000.txt". A hidden entry
      // that slipped through would take a place at the top and shift the names checked below.
      raw.push_back({"0000 hidden " + std::to_string(i), ATTRIBUTE_HIDDEN, {}});
    }
    const folder::FolderListing listing = folder::sort_listing(std::move(raw), false);
    // Stops the test on a wrong size, because the loop below indexes entries up to c.shown.
    ASSERT_EQ(listing.entries.size(), c.shown) << c.what;
    EXPECT_EQ(listing.dropped, c.dropped) << c.what;
    // The entries shown are the first ones in order, not the first ones read.
    for (std::size_t i = 0; i < c.shown; ++i) {
      ASSERT_EQ(listing.entries[i].name, four_digits(i) + ".txt") << c.what << " at " << i;
    }
  }
}

// The files are read first and their names sort before "dir", so they would show up if they were
// let in. With them filtered out before counting, 310 - 300 leaves 10 dropped; counting them would
// give 60.
TEST(FolderSortListing, FoldersOnlyCountsOnlyFoldersAsDropped) {
  std::vector<RawFolderEntry> raw;
  for (std::size_t i = 0; i < 50; ++i) raw.push_back(file("0 file " + std::to_string(i)));
  for (std::size_t i = 0; i < 310; ++i) raw.push_back(directory("dir " + four_digits(i)));
  const folder::FolderListing listing = folder::sort_listing(std::move(raw), true);
  ASSERT_EQ(listing.entries.size(), FOLDER_LIST_LIMIT);
  EXPECT_EQ(listing.dropped, 10u);
  EXPECT_EQ(listing.entries.back().name, "dir 0299");
}

// By name alone all the "a" files would precede the "z" directories. The kind decides first, so
// 300 of the 400 directories fill the list, and the other 100 plus all 400 files make 500 dropped.
TEST(FolderSortListing, FolderCutByTheLimitIsNeverReplacedByAFile) {
  std::vector<RawFolderEntry> raw;
  for (std::size_t i = 0; i < 400; ++i) raw.push_back(file("a" + four_digits(i)));
  for (std::size_t i = 0; i < 400; ++i) raw.push_back(directory("z" + four_digits(i)));
  const folder::FolderListing listing = folder::sort_listing(std::move(raw), false);
  ASSERT_EQ(listing.entries.size(), FOLDER_LIST_LIMIT);
  EXPECT_EQ(listing.dropped, 500u);
  for (const folder::FolderEntry& entry : listing.entries)
    EXPECT_TRUE(entry.is_folder) << entry.name;
}

TEST(FolderSortListing, ManyEqualNamesKeepTheReadOrderUnderTheLimit) {
  // The targets number the entries in read order.
  std::vector<RawFolderEntry> raw;
  for (std::size_t i = 0; i < 2000; ++i) {
    // Both spellings reduce to the key "same", so nothing but the read position can order these
    // entries.
    raw.push_back(folder_shortcut(i % 2 == 0 ? "Same.lnk" : "same", std::to_string(i)));
  }
  const folder::FolderListing listing = folder::sort_listing(std::move(raw), false);
  ASSERT_EQ(listing.entries.size(), FOLDER_LIST_LIMIT);
  EXPECT_EQ(listing.dropped, 1700u);
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    // The first 300 read must be the 300 shown, in sequence. A partial or unstable sort that
    // ignored the read position could pick others or mix them up.
    ASSERT_EQ(listing.entries[i].folder_target, std::to_string(i)) << i;
  }
}

// --- menu texts ---------------------------------------------------------

TEST(FolderStripLnk, CutsTheShortcutEndingInAnyAsciiCase) {
  // The ending is cut just when something stands before it: "..lnk" leaves ".", but ".lnk" stays
  // whole, so a non-empty name does not become an empty menu text. A trailing space or a further
  // extension also prevents the cut.
  const struct {
    std::string_view name;
    std::string_view shown;
  } cases[] = {
      {"Notepad.lnk", "Notepad"},
      {"Notepad.LNK", "Notepad"},
      {"Notepad.LnK", "Notepad"},
      {"a.lnk", "a"},
      {"..lnk", "."},
      {"メモ帳.lnk", "メモ帳"},
      {".lnk", ".lnk"},
      {".LNK", ".LNK"},
      {"lnk", "lnk"},
      {"", ""},
      {"a.lnk.txt", "a.lnk.txt"},
      {"a.lnk ", "a.lnk "},
      {"alnk", "alnk"},
      {"a.url", "a.url"},
      {"a.ｌｎｋ", "a.ｌｎｋ"},  // full-width letters are not the ending
  };
  for (const auto& c : cases) {
    const std::string_view shown = folder::strip_lnk(c.name);
    EXPECT_EQ(shown, c.shown) << c.name;
    // Compares addresses, not text: the result must be a view into the argument, starting at its
    // first character. A caller therefore has to keep the original string alive while using the
    // result.
    EXPECT_EQ(shown.data(), c.name.data()) << c.name;
  }
}

// In Windows menu text a single ampersand marks the access key and a doubled one shows as one
// character. Text that is already doubled is doubled again, "&&" to "&&&&", so the function must
// be applied once per text.
TEST(FolderEscapeAmpersands, DoublesEveryAmpersandAndNothingElse) {
  const struct {
    std::string_view text;
    std::string_view escaped;
  } cases[] = {
      {"Tom & Jerry", "Tom && Jerry"},
      {"&", "&&"},
      {"&&", "&&&&"},
      {"R&D&", "R&&D&&"},
      {"&amp;", "&&amp;"},
      {"写真&動画", "写真&&動画"},
      {"no ampersand", "no ampersand"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(folder::escape_ampersands(c.text), c.escaped) << c.text;
}

TEST(FolderEscapeAmpersands, MenuTextOfAShortcutWithAnAmpersand) {
  EXPECT_EQ(folder::escape_ampersands(folder::strip_lnk("Save & Quit.lnk")), "Save && Quit");
}

TEST(FolderMoreLine, ShowsTheDroppedCountInDecimal) {
  EXPECT_EQ(folder::more_line(1), "…ほか 1 件");
  EXPECT_EQ(folder::more_line(4700), "…ほか 4700 件");
  // The largest value catches a conversion through a signed or narrower type, which would print a
  // different number.
  EXPECT_EQ(folder::more_line(std::numeric_limits<std::size_t>::max()),
            "…ほか " + std::to_string(std::numeric_limits<std::size_t>::max()) + " 件");
}

// --- ancestors ----------------------------------------------------------

struct AncestorCase {
  std::string_view what;
  std::string_view path;
  // Members are judged independently, and one match is enough for true.
  std::vector<std::string> chain;
  bool expected;
};

// Letter case and trailing backslashes are ignored, and a match must end where a component ends.
// "c:\USERS\" matches "C:\Users\me\Documents" because a backslash follows "Users" there, while
// "C:\Us" fails against "C:\Users" because 'e' follows. The relation runs one way: a descendant of
// a member does not match. A path that is empty or all backslashes gives true even for an empty
// chain, whereas an empty member matches no ordinary path.
TEST(FolderIsSameOrAncestor, MatchesWholePathComponentsWithoutLetterCase) {
  const AncestorCase cases[] = {
      {"identical paths", "C:\\Users\\me", {"C:\\Users\\me"}, true},
      {"another letter case and trailing backslash, above a member",
       "c:\\USERS\\",
       {"C:\\Users\\me\\Documents"},
       true},
      {"a member with trailing backslashes", "C:\\Tools", {"c:\\tools\\\\"}, true},
      {"the root of a drive", "C:\\", {"C:\\Windows\\System32"}, true},
      {"a drive root against itself", "C:", {"C:\\"}, true},
      {"a prefix that ends inside a member's component", "C:\\Us", {"C:\\Users"}, false},
      {"a longer name with the same start", "C:\\Users\\me2", {"C:\\Users\\me"}, false},
      {"a member's descendant", "C:\\Users\\me\\Documents", {"C:\\Users\\me"}, false},
      {"an unrelated folder", "D:\\Music", {"C:\\Users\\me", "C:\\Users\\me\\Music"}, false},
      {"a later member of the chain", "D:\\Music", {"C:\\Users\\me", "d:\\music\\Jazz"}, true},
      {"an empty list", "C:\\Users", {}, false},
      {"an empty member", "C:\\Users", {""}, false},
      {"an empty path", "", {}, true},
      {"a path of backslashes only", "\\\\\\", {}, true},
      {"the forward slash is no separator", "C:/Users", {"C:/Users/me"}, false},
      {"a forward slash matches only itself", "C:/Users", {"c:/users"}, true},
      {"letter case outside ASCII does not count", "C:\\ΑΡΧΕΙΑ", {"c:\\αρχεια\\2024"}, true},
      {"full-width capitals", "C:\\ＤＡＴＡ", {"C:\\ｄａｔａ"}, true},
      {"Japanese folder names", "C:\\写真", {"C:\\写真\\旅行"}, true},
      {"Japanese name prefix inside a component", "C:\\写", {"C:\\写真"}, false},
      {"UNC paths", "\\\\Server\\Share", {"\\\\server\\share\\dir"}, true},
      {"invalid UTF-8 is compared as it is", "C:\\\xff", {"C:\\\xff\\x"}, true},
  };
  for (const AncestorCase& c : cases) {
    EXPECT_EQ(folder::is_same_or_ancestor(c.path, c.chain), c.expected) << c.what;
  }
}

}  // namespace
