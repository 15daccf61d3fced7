/*
 * Pins the shell tables of special folders and system actions, and the lookups that lead into
 * them. A lookup by key, display name or item id list gives an index, or a "no" value when nothing
 * matches, and the accessors turn an index back into texts. Keys match exactly, while folder names
 * are compared without white space and letter case. The item id list tests build lists from
 * CLSIDs, then alter one good list byte by byte or in length to show what is refused.
 */
#include "core/shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Holds no index, because a row's position in its array is the index the tests expect.
struct Row {
  std::string_view key;
  std::string_view display_name;
};

// The configuration and other modules depend on these indexes, keys and
// names, so the whole table is pinned here.
constexpr Row SPECIAL_FOLDER_ROWS[] = {
    {"desktop", "デスクトップ"},
    {"pc", "PC"},
    {"network", "ネットワーク"},
    {"control_panel", "すべてのコントロール パネル項目"},
    {"recycle_bin", "ごみ箱"},
    {"documents", "ドキュメント"},
    {"pictures", "ピクチャ"},
    {"music", "ミュージック"},
    {"videos", "ビデオ"},
    {"favorites", "お気に入り"},
    {"recent", "最近使った項目"},
    {"history", "履歴"},
    {"send_to", "送る"},
    {"start_menu", "スタート メニュー"},
    {"programs", "プログラム"},
    {"startup", "スタートアップ"},
    {"profile", "ユーザー フォルダー"},
    {"common_start_menu", "スタート メニュー(全ユーザー)"},
    {"common_programs", "プログラム(全ユーザー)"},
    {"common_startup", "スタートアップ(全ユーザー)"},
    {"windows", "Windows"},
    {"system32", "System32"},
    {"program_files", "Program Files"},
    {"net_hood", "ネットワーク ショートカット"},
};

// The order counts as much as the texts: a row inserted in the middle would shift the index of
// each action after it.
constexpr Row SYSTEM_ACTION_ROWS[] = {
    {"shutdown", "シャットダウン"},
    {"restart", "再起動"},
    {"sign_out", "サインアウト"},
    {"sleep", "スリープ"},
    {"hibernate", "休止状態"},
    {"lock", "ロック"},
    {"screen_saver", "スクリーンセーバー起動"},
    {"monitor_off", "ディスプレイの電源を切る"},
    {"shutdown_menu", "Windows 終了メニュー"},
    {"task_manager", "タスク マネージャー"},
    {"device_manager", "デバイス マネージャー"},
    {"disk_management", "ディスクの管理"},
};

// The loops below run over the rows written here, so an entry added only to the shell's own table
// would go unnoticed without these size checks.
static_assert(std::size(SPECIAL_FOLDER_ROWS) == shell::SPECIAL_FOLDER_COUNT);
static_assert(std::size(SYSTEM_ACTION_ROWS) == shell::SYSTEM_ACTION_COUNT);

TEST(ShellTables, SpecialFoldersHaveTheirIndexKeyAndName) {
  for (std::size_t i = 0; i < std::size(SPECIAL_FOLDER_ROWS); ++i) {
    const Row& row = SPECIAL_FOLDER_ROWS[i];
    const auto index = static_cast<shell::SpecialFolder>(i);
    EXPECT_EQ(shell::special_folder_key(index), row.key) << i;
    EXPECT_EQ(shell::special_folder_display_name(index), row.display_name) << i;
    EXPECT_EQ(shell::special_folder_from_key(row.key), index) << row.key;
    // This works only while display names stay distinct after white space and letter case are
    // dropped; two names that fold to the same text could not both give back their own index.
    EXPECT_EQ(shell::special_folder_from_name(row.display_name), index) << row.display_name;
  }
}

TEST(ShellTables, SystemActionsHaveTheirIndexKeyAndName) {
  for (std::size_t i = 0; i < std::size(SYSTEM_ACTION_ROWS); ++i) {
    const Row& row = SYSTEM_ACTION_ROWS[i];
    const auto index = static_cast<shell::SystemAction>(i);
    EXPECT_EQ(shell::system_action_key(index), row.key) << i;
    EXPECT_EQ(shell::system_action_display_name(index), row.display_name) << i;
    EXPECT_EQ(shell::system_action_from_key(row.key), index) << row.key;
    // Two functions look up an action by key, and they must agree for each row; the key test
    // further down also compares them on keys that match nothing.
    EXPECT_EQ(shell::system_action_index(row.key), index) << row.key;
  }
}

TEST(ShellTables, AccessorsGiveEmptyTextsOutOfRange) {
  // With 24 folders the valid indexes are 0 to 23, so 24 is the first one past the end; for the 12
  // actions it is 12. The "no" values are included so that the result of a failed lookup can go
  // straight to an accessor and give an empty text.
  const std::uint8_t out_of_range[] = {24, 100, shell::NO_SPECIAL_FOLDER};
  for (std::uint8_t i : out_of_range) {
    EXPECT_EQ(shell::special_folder_key(i), "");
    EXPECT_EQ(shell::special_folder_display_name(i), "");
  }
  const std::uint8_t out_of_actions[] = {12, 200, shell::NO_SYSTEM_ACTION};
  for (std::uint8_t i : out_of_actions) {
    EXPECT_EQ(shell::system_action_key(i), "");
    EXPECT_EQ(shell::system_action_display_name(i), "");
  }
}

// Goes from key to index to path. "Videos" already fails at the key, and the path function must
// answer the resulting NO_SPECIAL_FOLDER with an empty text. The shell's own name can differ from
// the key, as with system32 and shell:System.
TEST(ShellPaths, SpecialFoldersByKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"desktop", "shell:Desktop"},
      {"control_panel", "shell:::{21EC2020-3AEA-1069-A2DD-08002B30309D}"},
      {"pictures", "shell:My Pictures"},
      {"videos", "shell:My Video"},  // no final s
      {"common_startup", "shell:Common Startup"},
      {"system32", "shell:System"},
      {"program_files", "shell:ProgramFiles"},
      {"net_hood", "shell:NetHood"},
      {"Videos", ""},  // keys match exactly
      {"", ""},
  };
  for (const auto& [key, path] : cases)
    EXPECT_EQ(shell::special_folder_path(shell::special_folder_from_key(key)), path) << key;
}

// No trimming, case folding or prefix matching is done: "shutdown" gives 0 and "shutdown_menu"
// gives 8, though one begins with the other.
TEST(ShellKeys, MatchOnlyByteForByte) {
  struct Case {
    std::string_view key;
    std::uint8_t expected;
  };
  const Case folders[] = {
      {"net_hood", 23},
      {"NET_HOOD", shell::NO_SPECIAL_FOLDER},
      {"desktop ", shell::NO_SPECIAL_FOLDER},
      {" desktop", shell::NO_SPECIAL_FOLDER},
      {"デスクトップ", shell::NO_SPECIAL_FOLDER},  // a display name is not a key
      {"", shell::NO_SPECIAL_FOLDER},
  };
  for (const Case& c : folders)
    EXPECT_EQ(shell::special_folder_from_key(c.key), c.expected) << c.key;

  const Case actions[] = {
      {"shutdown_menu", 8},
      {"shutdown", 0},
      {"Shutdown", shell::NO_SYSTEM_ACTION},
      {"shutdown ", shell::NO_SYSTEM_ACTION},
      {"reboot", shell::NO_SYSTEM_ACTION},
      {"", shell::NO_SYSTEM_ACTION},
  };
  for (const Case& c : actions) {
    EXPECT_EQ(shell::system_action_from_key(c.key), c.expected) << c.key;
    EXPECT_EQ(shell::system_action_index(c.key), c.expected) << c.key;
  }
}

TEST(ShellNames, IgnoreWhiteSpaceAndLetterCase) {
  struct Case {
    std::string_view typed;
    std::uint8_t expected;
  };
  // Index 3 answers to a short name as well as to its longer display name from the table, each
  // with or without the blank. Text that folds to nothing must match no folder, and part of a name
  // is not enough.
  const Case cases[] = {
      {"コントロール パネル", 3},
      {"コントロールパネル", 3},
      {"すべてのコントロールパネル項目", 3},
      {"system32", 21},
      {"SYSTEM32", 21},
      {"デスクトップ ", 0},
      {"スタートメニュー", 13},
      {"スタート メニュー", 13},
      {"スタート\u3000メニュー", 13},
      {"スタートメニュー(全ユーザー)", 17},  // not taken for its prefix
      {"pc", 1},
      {"Pc", 1},
      {"programfiles", 22},
      {"\tPROGRAM  FILES\u00A0", 22},
      {"   ", shell::NO_SPECIAL_FOLDER},
      {"", shell::NO_SPECIAL_FOLDER},
      {"スタート", shell::NO_SPECIAL_FOLDER},
      {"ｐｃ", shell::NO_SPECIAL_FOLDER},     // full-width letters stay full-width
      {"desktop", shell::NO_SPECIAL_FOLDER},  // a key is not a display name
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::special_folder_from_name(c.typed), c.expected) << c.typed;
}

// --- Item id lists ---------------------------------------------------------------

// A CLSID in the field form of the Windows GUID structure.
struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  // Plain bytes rather than an integer, so their order is kept when the list is written.
  std::array<std::uint8_t, 8> data4;
};

// Builds a list of 22 bytes: a 4-byte head, the 16 bytes of the CLSID and a 2-byte terminator. The
// fourth byte is a parameter because the lookup must not depend on it.
std::vector<std::uint8_t> root_item_list(const Guid& g, std::uint8_t ignored_byte = 0) {
  // The first two bytes are the item's size, low byte first. The 20 counts these two bytes, the
  // two after them and the CLSID, but not the terminator.
  std::vector<std::uint8_t> bytes = {0x14, 0x00, 0x1F, ignored_byte};
  // Writes the lowest byte first, whatever the byte order of the machine: 0x645FF040 becomes 40 F0
  // 5F 64.
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(g.data1 >> shift));
  for (std::uint16_t field : {g.data2, g.data3}) {
    bytes.push_back(static_cast<std::uint8_t>(field));
    bytes.push_back(static_cast<std::uint8_t>(field >> 8));
  }
  bytes.insert(bytes.end(), g.data4.begin(), g.data4.end());
  // An item of size zero ends the list.
  bytes.insert(bytes.end(), {0x00, 0x00});
  return bytes;
}

// The recycle bin {645FF040-5081-101B-9F08-00AA002F954E}, as stored on disk.
const std::vector<std::uint8_t> RECYCLE_BIN_LIST = {
    0x14, 0x00, 0x1F, 0x00,                          // size 20, root folder item
    0x40, 0xF0, 0x5F, 0x64, 0x81, 0x50, 0x1B, 0x10,  // little-endian fields
    0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E,  // bytes as written
    0x00, 0x00,                                      // terminator
};

// Several CLSIDs may stand for one folder: network and control_panel each have two here, so the
// mapping cannot be turned round to get a single CLSID from a folder.
TEST(ShellIdLists, RecogniseEveryListedRootFolder) {
  struct Case {
    Guid clsid;
    std::string_view key;
  };
  const Case cases[] = {
      {{0x20D04FE0, 0x3AEA, 0x1069, {0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}}, "pc"},
      {{0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}},
       "recycle_bin"},
      {{0xF02C1A0D, 0xBE21, 0x4350, {0x88, 0xB0, 0x73, 0x67, 0xFC, 0x96, 0xEF, 0x3C}}, "network"},
      {{0x208D2C60, 0x3AEA, 0x1069, {0xA2, 0xD7, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}}, "network"},
      {{0x21EC2020, 0x3AEA, 0x1069, {0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}},
       "control_panel"},
      {{0x26EE0668, 0xA00A, 0x44D7, {0x93, 0x71, 0xBE, 0xB0, 0x64, 0xC9, 0x86, 0x83}},
       "control_panel"},
      {{0x5399E694, 0x6CE5, 0x4D6C, {0x8F, 0xCE, 0x1D, 0x88, 0x70, 0xFD, 0xCB, 0xA0}},
       "control_panel"},
      {{0x450D8FBA, 0xAD25, 0x11D0, {0x98, 0xA8, 0x08, 0x00, 0x36, 0x1B, 0x11, 0x03}}, "documents"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::special_folder_from_pidl(root_item_list(c.clsid)),
              shell::special_folder_from_key(c.key))
        << c.key;
  }
  // Checks the builder against bytes written by hand, so that a wrong byte order in it shows up
  // here. The index 1 must go on naming the recycle bin's row.
  EXPECT_EQ(root_item_list(cases[1].clsid), RECYCLE_BIN_LIST);
}

TEST(ShellIdLists, EmptyListIsTheDesktop) {
  // A terminator with no item before it names the root of the shell's namespace, which is the
  // desktop, index 0. A vector with no bytes at all is something else and is refused in the last
  // test.
  const std::vector<std::uint8_t> empty = {0x00, 0x00};
  EXPECT_EQ(shell::special_folder_from_pidl(empty), 0);
}

TEST(ShellIdLists, IgnoreTheFourthByte) {
  for (std::uint8_t b :
       {std::uint8_t{0x00}, std::uint8_t{0x50}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
    // A fresh copy each time keeps the shared list intact for the other tests.
    std::vector<std::uint8_t> bytes = RECYCLE_BIN_LIST;
    bytes[3] = b;
    EXPECT_EQ(shell::special_folder_from_pidl(bytes), 4) << int(b);
  }
}

TEST(ShellIdLists, RejectAnythingElse) {
  // Changes one byte in a copy, so each row differs from a good list in a single place. The
  // position must be below 22, as operator[] does not check it.
  auto changed = [](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = RECYCLE_BIN_LIST;
    bytes[at] = value;
    return bytes;
  };
  // Cuts the list or pads it with zeros: 21 loses half of the terminator, while 23 and 24 leave
  // bytes after it.
  auto resized = [](std::size_t size) {
    std::vector<std::uint8_t> bytes = RECYCLE_BIN_LIST;
    bytes.resize(size, 0x00);
    return bytes;
  };
  // The length must be exactly 22, or 2 for the empty list, and both bytes of the size count:
  // changed(1, 0x01) makes it 0x0114, which is 276. Bytes 4 to 19 hold the CLSID, so changing its
  // first or last byte gives one that is not listed.
  const std::vector<std::uint8_t> cases[] = {
      {},
      {0x00},
      {0x00, 0x01},
      {0x01, 0x00},
      {0x00, 0x00, 0x00},
      changed(20, 0x01),  // terminator not zero
      changed(21, 0x01),
      changed(0, 0x15),  // item size not 20
      changed(1, 0x01),
      changed(2, 0x2F),   // not a root folder item
      changed(19, 0x4F),  // a CLSID that is not listed
      changed(4, 0x41),
      resized(21),
      resized(23),
      resized(24),  // a second, empty item after the first
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(shell::special_folder_from_pidl(bytes), shell::NO_SPECIAL_FOLDER)
        << bytes.size() << " bytes";
  }
}

}  // namespace
