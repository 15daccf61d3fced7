/*
 * Tests the rules behind an icon picker: where a tile's icon comes from, how tiles that share a
 * location fold into one source, how sources with equal keys form ordered groups, and how a chosen
 * file is named and copied. Data runs from model items through icon_location to icon_sources, and
 * source indexes then go into group_insert, whose returned change must describe what happened to
 * the vector. Most tests are tables, with the failing row's input added to the message. The rest
 * cover text rules on paths and names, where letter case, separators and Unicode matter.
 */
#include "core/iconpick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace iconpick {
// GoogleTest finds this by argument-dependent lookup through the variant's alternatives, so it has
// to stand in their namespace; moved to the unnamed one below, it would no longer be found.
void PrintTo(const IconLocation& location, std::ostream* os) {
  if (const auto* file = std::get_if<FileLocation>(&location))
    *os << "File(" << file->file << ", " << file->index << ")";
  else
    *os << "Shell(" << int(std::get<ShellLocation>(location).kind) << ", "
        << std::get<ShellLocation>(location).target << ")";
}
// A variant holds one alternative at a time, so just one of the three tests writes anything.
void PrintTo(const GroupChange& change, std::ostream* os) {
  if (const auto* c = std::get_if<GroupNew>(&change)) *os << "New(" << c->at << ")";
  if (const auto* c = std::get_if<GroupJoined>(&change)) *os << "Joined(" << c->at << ")";
  if (const auto* c = std::get_if<GroupMoved>(&change))
    *os << "Moved(" << c->from << ", " << c->to << ")";
}
}  // namespace iconpick

namespace {

using iconpick::FileLocation;
using iconpick::IconLocation;
using iconpick::ShellLocation;
using model::ItemKind;

// Builds an item with only the fields the icon rules look at. Row and column keep their defaults
// until placed() sets them.
model::Item tile(ItemKind kind, std::string target, std::string name = "tile",
                 std::optional<model::IconRef> icon = std::nullopt) {
  model::Item item;
  item.kind = kind;
  item.target = std::move(target);
  item.name = std::move(name);
  item.icon = std::move(icon);
  return item;
}

// Takes the item by value and returns it, so it can wrap a tile() call inside an initializer list.
model::Item placed(model::Item item, std::uint16_t row, std::uint16_t col) {
  item.row = row;
  item.col = col;
  return item;
}

// A tile's own icon wins whatever the kind and even if the target is blank, and its file and index
// are passed on unchecked, an empty file and -2 included. Without one, an app gives icon 0 of its
// target, items the shell knows give a shell location, and a system function gives its fixed file.
// The other kinds have none.
TEST(IconpickIconLocation, FromTheTilesOwnIconElseByKind) {
  const model::IconRef own{"%SystemRoot%\\System32\\shell32.dll", 3};
  struct Case {
    model::Item tile;
    std::optional<IconLocation> expected;
  };
  // Targets are trimmed before use, so " lock " still finds its function, while "Lock" does not
  // because trimming leaves the case alone.
  const Case cases[] = {
      {tile(ItemKind::app, "  C:\\Tools\\a.exe\t"), FileLocation{"C:\\Tools\\a.exe", 0}},
      {tile(ItemKind::app, " \u3000 "), std::nullopt},  // blank, Unicode spaces too
      {tile(ItemKind::app, "  ", "t", own), FileLocation{own.file, 3}},
      {tile(ItemKind::url, "https://example.com/", "t", own), FileLocation{own.file, 3}},
      {tile(ItemKind::keys, "", "t", model::IconRef{"", -2}), FileLocation{"", -2}},
      {tile(ItemKind::file, " C:\\a.txt "), ShellLocation{ItemKind::file, "C:\\a.txt"}},
      {tile(ItemKind::folder, "C:\\Users"), ShellLocation{ItemKind::folder, "C:\\Users"}},
      {tile(ItemKind::shell_item, "14001F50"), ShellLocation{ItemKind::shell_item, "14001F50"}},
      {tile(ItemKind::control_panel, "x"), ShellLocation{ItemKind::control_panel, "x"}},
      {tile(ItemKind::special_folder, "pc"), ShellLocation{ItemKind::special_folder, "pc"}},
      {tile(ItemKind::system, " lock "), FileLocation{"%SystemRoot%\\System32\\imageres.dll", 54}},
      {tile(ItemKind::system, "Lock"), std::nullopt},  // keys match exactly
      {tile(ItemKind::system, "reboot"), std::nullopt},
      {tile(ItemKind::url, "https://example.com/"), std::nullopt},
      {tile(ItemKind::keys, "Ctrl+C"), std::nullopt},
      {tile(ItemKind::text, "hello"), std::nullopt},
      {tile(ItemKind::shutdown, "x"), std::nullopt},
      {tile(ItemKind::restart, "x"), std::nullopt},
      {tile(ItemKind::sign_out, "x"), std::nullopt},
  };
  for (const Case& c : cases) {
    // The kind is cast to int because a number is all the message needs to find the row.
    EXPECT_EQ(iconpick::icon_location(c.tile), c.expected)
        << int(c.tile.kind) << " [" << c.tile.target << "]";
  }
}

// Functions whose icon belongs to a program or console file use index 0 of that file, so a tile
// for the same program can share their source.
TEST(IconpickIconLocation, EachWindowsFunctionHasAFileIcon) {
  const std::string dir = "%SystemRoot%\\System32\\";
  struct Case {
    const char* key;
    const char* file;
    std::int32_t index;
  };
  const Case cases[] = {
      {"shutdown", "shell32.dll", 27},       {"restart", "imageres.dll", 229},
      {"sign_out", "imageres.dll", 209},     {"sleep", "shell32.dll", 25},
      {"hibernate", "shell32.dll", 258},     {"lock", "imageres.dll", 54},
      {"screen_saver", "imageres.dll", 145}, {"monitor_off", "imageres.dll", 193},
      {"shutdown_menu", "shell32.dll", 112}, {"task_manager", "taskmgr.exe", 0},
      {"device_manager", "devmgmt.msc", 0},  {"disk_management", "diskmgmt.msc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iconpick::icon_location(tile(ItemKind::system, c.key)),
              std::optional<IconLocation>(FileLocation{dir + c.file, c.index}))
        << c.key;
  }
}

// Reduces the sources to their tile names, which show both the grouping and the order in one
// comparison.
std::vector<std::vector<std::string>> names_of(const std::vector<iconpick::IconSource>& sources) {
  std::vector<std::vector<std::string>> names;
  for (const auto& source : sources) names.push_back(source.names);
  return names;
}

// Tabs are taken in turn and each tab's tiles by row, then column. The first tab is thus read web,
// A1, tm, late, and web adds nothing because it has no location. Later tiles join an earlier
// source only if the location is equal: same alternative, same text byte for byte, same index.
TEST(IconpickIconSources, OneSourcePerLocationInTabAndPlacementOrder) {
  model::Tab first;
  first.items = {
      placed(tile(ItemKind::app, "C:\\Tools\\b.exe", "late"), 1, 0),
      placed(tile(ItemKind::app, "C:\\Tools\\a.exe", "A1"), 0, 5),
      placed(tile(ItemKind::url, "https://example.com/", "web"), 0, 0),
      placed(tile(ItemKind::system, "task_manager", "tm"), 0, 6),
  };
  model::Tab second;
  // A2 is at column 0, before "other case", yet joins the first tab's A1. The path in other letter
  // case makes a source of its own, and so do the folder and file tiles on the same path, since
  // their kind is part of the location. The url tile joins "late" through its own icon.
  second.items = {
      placed(tile(ItemKind::app, "c:\\tools\\A.EXE", "other case"), 0, 1),
      placed(tile(ItemKind::app, "C:\\Tools\\a.exe", "A2"), 0, 0),
      placed(tile(ItemKind::app, "%SystemRoot%\\System32\\taskmgr.exe", "taskmgr"), 2, 2),
      placed(tile(ItemKind::folder, "C:\\Tools\\a.exe", "as folder"), 3, 0),
      placed(tile(ItemKind::file, "C:\\Tools\\a.exe", "as file"), 3, 1),
      placed(tile(ItemKind::file, "C:\\Tools\\a.exe", "as file too"), 3, 2),
      placed(tile(ItemKind::url, "https://x/", "own", model::IconRef{"C:\\Tools\\b.exe", 0}), 4, 0),
  };
  const std::vector<model::Tab> tabs = {first, second};
  const auto sources = iconpick::icon_sources(tabs);

  const std::vector<std::vector<std::string>> expected_names = {
      {"A1", "A2"},   {"tm", "taskmgr"}, {"late", "own"},
      {"other case"}, {"as folder"},     {"as file", "as file too"},
  };
  EXPECT_EQ(names_of(sources), expected_names);
  ASSERT_EQ(sources.size(), expected_names.size());
  // Index 1 is the stored position of A1, which shows that the source carries the first tile in
  // placement order and not the first one stored.
  EXPECT_EQ(sources[0].tile, first.items[1]);  // the first tile found, whole
  EXPECT_EQ(sources[0].location, IconLocation(FileLocation{"C:\\Tools\\a.exe", 0}));
  EXPECT_EQ(sources[1].location,
            IconLocation(FileLocation{"%SystemRoot%\\System32\\taskmgr.exe", 0}));
  EXPECT_EQ(sources[4].location, IconLocation(ShellLocation{ItemKind::folder, "C:\\Tools\\a.exe"}));
  EXPECT_EQ(sources[5].location, IconLocation(ShellLocation{ItemKind::file, "C:\\Tools\\a.exe"}));
}

// Tiles b and c share row 0, column 1, so only a stable sort guarantees that b stays ahead of c.
TEST(IconpickIconSources, TilesOnOneCellKeepTheirStoredOrder) {
  model::Tab tab;
  tab.items = {
      placed(tile(ItemKind::app, "C:\\b.exe", "b"), 0, 1),
      placed(tile(ItemKind::app, "C:\\c.exe", "c"), 0, 1),
      placed(tile(ItemKind::app, "C:\\a.exe", "a"), 0, 0),
  };
  const std::vector<model::Tab> tabs = {tab};
  EXPECT_EQ(names_of(iconpick::icon_sources(tabs)),
            (std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}}));
  EXPECT_TRUE(iconpick::icon_sources({}).empty());
}

// A new key makes a group at the place its index calls for. A known key takes the index into its
// sorted members: if the smallest member stays the same the change is Joined, and if the index
// becomes the smallest it is Moved, with the position before and after.
TEST(IconpickGroupInsert, KeepsTheGroupsOrderedBySmallestMember) {
  using iconpick::GroupChange;
  using iconpick::GroupJoined;
  using iconpick::GroupMoved;
  using iconpick::GroupNew;
  using iconpick::IconGroup;
  constexpr std::uint64_t A = 0xA, B = 0xB, C = 0xC;
  struct Step {
    std::uint64_t index, key;
    GroupChange change;
    std::vector<IconGroup> after;
  };
  // Each step starts from the groups the one before left, so rows can't be reordered or dropped
  // alone. Index 3 in B lowers its smallest member from 5 to 3, still behind A's 2, so it reports
  // a move from 1 to 1. Index 1 then puts B ahead of A, a move from 2 to 1. Index 6 lands between
  // 2 and 7, which leaves A's smallest member as it was.
  const Step steps[] = {
      {5, B, GroupNew{0}, {{B, {5}}}},
      {2, A, GroupNew{0}, {{A, {2}}, {B, {5}}}},
      {7, A, GroupJoined{0}, {{A, {2, 7}}, {B, {5}}}},
      {3, B, GroupMoved{1, 1}, {{A, {2, 7}}, {B, {3, 5}}}},
      {0, C, GroupNew{0}, {{C, {0}}, {A, {2, 7}}, {B, {3, 5}}}},
      {1, B, GroupMoved{2, 1}, {{C, {0}}, {B, {1, 3, 5}}, {A, {2, 7}}}},
      {6, A, GroupJoined{2}, {{C, {0}}, {B, {1, 3, 5}}, {A, {2, 6, 7}}}},
      {9, C, GroupJoined{0}, {{C, {0, 9}}, {B, {1, 3, 5}}, {A, {2, 6, 7}}}},
  };
  std::vector<IconGroup> groups;
  for (const Step& s : steps) {
    EXPECT_EQ(iconpick::group_insert(groups, s.index, s.key), s.change) << s.index;
    EXPECT_EQ(groups, s.after) << s.index;
  }

  // The cases named for the picker, each from the same start.
  struct Case {
    std::uint64_t index, key;
    GroupChange change;
  };
  const Case cases[] = {{3, B, GroupMoved{1, 1}}, {7, A, GroupJoined{0}}, {0, C, GroupNew{0}}};
  for (const Case& c : cases) {
    // Built anew in each pass, because group_insert changes the vector it is given.
    std::vector<IconGroup> start = {{A, {2}}, {B, {5}}};
    EXPECT_EQ(iconpick::group_insert(start, c.index, c.key), c.change) << c.index;
  }
}

// A position past the end gives an empty range and no failure, so a caller may ask with a stale or
// unset position.
TEST(IconpickGroupMembers, EmptyOutOfRange) {
  const std::vector<iconpick::IconGroup> groups = {{1, {0, 4}}, {2, {3}}};
  // Begin and end come from two separate calls, which form one range only because the result
  // refers to the members stored in groups and doesn't copy them.
  EXPECT_EQ(std::vector(iconpick::group_members(groups, 0).begin(),
                        iconpick::group_members(groups, 0).end()),
            (std::vector<std::uint64_t>{0, 4}));
  EXPECT_EQ(iconpick::group_members(groups, 1).size(), 1u);
  // Position 2 is the first past the two groups; SIZE_MAX would slip through a check that adds one
  // to the position before comparing.
  EXPECT_TRUE(iconpick::group_members(groups, 2).empty());
  EXPECT_TRUE(iconpick::group_members(groups, SIZE_MAX).empty());
}

// The name is what follows the last slash of either kind, cut at its last dot and then sanitized.
// A dot in a folder name cuts nothing, and if nothing usable remains the name is "icon".
TEST(IconpickNames, StemOfTheFileNameFitForAFile) {
  struct Case {
    const char* path;
    const char* name;
  };
  // In " ..b.. .png" the last dot leaves " ..b.. ", and trimming spaces and dots from both ends
  // leaves "b". "..." is cut to "..", which trims to nothing. Each forbidden character becomes one
  // underscore, so neighbours give several: b*"c" turns into b__c_.
  const Case cases[] = {
      {"C:\\icons\\.ico", "icon"},
      {"C:\\icons\\", "icon"},
      {"", "icon"},
      {"archive.tar.gz", "archive.tar"},
      {"C:/pics/My Logo.png", "My Logo"},
      {"C:\\dir.v2\\noext", "noext"},
      {"C:\\x\\ ..b.. .png", "b"},
      {"C:\\x\\...", "icon"},
      {"C:\\x\\a:b*\"c\".ico", "a_b__c_"},
      {"C:\\x\\tab\there.ico", "tab_here"},
      {"C:\\x\\アイコン.png", "アイコン"},
  };
  for (const Case& c : cases) EXPECT_EQ(iconpick::icon_name_from_path(c.path), c.name) << c.path;

  EXPECT_EQ(iconpick::sanitize_icon_name(""), "icon");
  EXPECT_EQ(iconpick::sanitize_icon_name(" . . "), "icon");
  EXPECT_EQ(iconpick::sanitize_icon_name("a|b<c>?"), "a_b_c__");
  // Both characters are controls beyond the ASCII range below 32. U+0085 takes two bytes in UTF-8
  // but gives a single underscore, so the replacement works on characters and not on bytes.
  EXPECT_EQ(iconpick::sanitize_icon_name("x\u0085y\u007F"), "x_y_");
  EXPECT_EQ(iconpick::sanitize_icon_name("\u3000名前."),
            "\u3000名前");  // only ASCII spaces trimmed
}

// Windows reserves device names whatever their letter case and even with an extension. The part
// before the first dot, less its trailing spaces, is what gets compared, and the underscore goes
// right after that part: "prn  .x" becomes "prn_  .x". Added at the end of the whole name, it
// would leave the reserved part as it was.
TEST(IconpickNames, NeverADeviceName) {
  struct Case {
    const char* name;
    const char* sanitized;
  };
  // The port names need exactly one digit after them, with 0 and the superscript one counted as
  // digits, so "LPT" and "COM10" pass unchanged. The match covers the whole part, which lets
  // "CONSOLE" and "my con" through.
  const Case cases[] = {
      {"CON", "CON_"},
      {"nul", "nul_"},
      {"Aux.tar", "Aux_.tar"},
      {"prn  .x", "prn_  .x"},
      {"COM1", "COM1_"},
      {"lpt9.a.b", "lpt9_.a.b"},
      {"COM\u00B9", "COM\u00B9_"},
      {"com0", "com0_"},
      {"CONOUT$", "CONOUT$_"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"my con", "my con"},
      {"LPT", "LPT"},
      {"ＣＯＮ", "ＣＯＮ"},  // full-width letters name no device
  };
  for (const Case& c : cases)
    EXPECT_EQ(iconpick::sanitize_icon_name(c.name), c.sanitized) << c.name;
  EXPECT_EQ(iconpick::icon_name_from_path("\\\\?\\C:\\x\\aux.png"), "aux_");
}

TEST(IconpickPictureExtensions, TheOpenDialogFilter) {
  EXPECT_EQ(iconpick::picture_extensions(), "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico;*.webp");
}

// A copy is needed if the file name ends in .ico and the file isn't inside the folder at any
// depth. Pictures of other types give false wherever they are.
TEST(IconpickNeedsCopy, OnlyIconFilesOutsideTheFolder) {
  // Ends in a separator on purpose; other rows leave it out or add several, and the answer must
  // not depend on that.
  const char* folder = "C:\\Users\\x\\Data\\files\\";
  struct Case {
    const char* path;
    const char* folder;
    bool copy;
  };
  // The folder has to match up to a separator: "files2" and "filesa.ico" begin with "files" but
  // lie outside it. Slashes of both kinds are equal, and case is ignored for letters beyond ASCII
  // too, though accents still count, so "äpfel" is not "APFEL".
  const Case cases[] = {
      {"C:/Users/x/Data/FILES/a.ICO", folder, false},
      {"C:\\Users\\x\\Data\\files\\sub\\a.ico", folder, false},
      {"C:\\Users\\x\\Data\\files\\a.ico", "C:/Users/x/Data/files//\\", false},
      {"C:\\Users\\x\\Other\\a.ico", folder, true},
      {"C:\\Users\\x\\Data\\files2\\a.ico", "C:\\Users\\x\\Data\\files", true},
      {"C:\\Users\\x\\Data\\filesa.ico", "C:\\Users\\x\\Data\\files", true},
      {"C:\\Users\\x\\Data\\files.ico", folder, true},
      {"D:\\.ico", folder, true},
      {"C:\\Users\\x\\Other\\a.png", folder, false},
      {"C:\\Users\\x\\Other\\a.ico.png", folder, false},
      {"C:\\Users\\x\\a.ico\\b", folder, false},
      {"C:\\ico", folder, false},
      {"c:\\äpfel\\ΣΟΦΊΑ\\a.ico", "C:\\ÄPFEL\\σοφία", false},  // full Unicode case
      {"c:\\äpfel\\b.ico", "C:\\APFEL", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iconpick::needs_copy(c.path, c.folder), c.copy) << c.path << " in " << c.folder;
  }
}

// Just the last path component is looked at, so a folder called x.ico doesn't count. The dot is
// required, which rules out "ico", while ".ico" passes with nothing before it.
TEST(IconpickIsIco, TheFileNameEndsInIco) {
  EXPECT_TRUE(iconpick::is_ico("C:\\x\\a.ICO"));
  EXPECT_TRUE(iconpick::is_ico("a.Ico"));
  EXPECT_TRUE(iconpick::is_ico(".ico"));
  EXPECT_FALSE(iconpick::is_ico("C:\\x.ico\\a.png"));
  EXPECT_FALSE(iconpick::is_ico("C:/x/a.icon"));
  EXPECT_FALSE(iconpick::is_ico("ico"));
  EXPECT_FALSE(iconpick::is_ico(""));
}

}  // namespace
