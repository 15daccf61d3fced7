// Older configurations are brought up to date on load, in memory only.
#include <gtest/gtest.h>

#include <string>

#include "core/model.h"
#include "tests/core/config_fixtures.h"

namespace {

using model::ItemKind;

// Loads a text that is expected to be valid and returns the configuration after the reader has
// migrated it. EXPECT is used because the ASSERT macros return without a value and so cannot stand
// in a function that returns one. After a failed load the caller carries on with a default Config.
// The error text is streamed only when the expectation fails, so error() is not called on a
// successful result.
model::Config read_ok(const std::string& text) {
  auto result = model::config_from_json(text);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(model::Config{});
}

// Spells out the five required settings instead of using kRequiredSettings, which already fixes
// the view to tile; adding a second view key would be refused as a duplicate. The tabs argument is
// the inside of the array and may be empty.
std::string doc_with_view_and_tabs(std::string_view view, std::string_view tabs) {
  return fixtures::doc(R"("tile_dip":64,"theme":"light","view":")" + std::string(view) +
                           R"(","excluded":[],"autostart":true)",
                       R"("cols":6,"rows":5,"tabs":[)" + std::string(tabs) + R"(],"last_tab":0)");
}

// A global list view is pushed down into the tabs that have none of their own. Tab a has null and
// becomes list, while b and c keep the tile and list they already state.
TEST(ConfigMigrate, GlobalListViewMovesIntoTabsWithoutAView) {
  const model::Config c = read_ok(doc_with_view_and_tabs(
      "list", R"({"name":"a","items":[],"view":null},{"name":"b","items":[],"view":"tile"},)"
              R"({"name":"c","items":[],"view":"list"})"));
  // The global setting itself goes back to tile once its value has been handed to the tabs.
  EXPECT_EQ(c.settings.view, model::View::tile);
  // Stops the test here if the count is wrong, so the indexing below cannot run past the end.
  ASSERT_EQ(c.library.tabs.size(), 3u);
  EXPECT_EQ(c.library.tabs[0].view, std::optional(model::View::list));
  EXPECT_EQ(c.library.tabs[1].view, std::optional(model::View::tile));
  EXPECT_EQ(c.library.tabs[2].view, std::optional(model::View::list));

  // With no tab to receive the list view, the global setting is still reset to tile.
  const model::Config no_tabs = read_ok(doc_with_view_and_tabs("list", ""));
  EXPECT_EQ(no_tabs.settings.view, model::View::tile);
  EXPECT_TRUE(no_tabs.library.tabs.empty());

  // Only a global list view is moved. Under tile, a tab without a view key stays unset and does
  // not get an explicit tile.
  const model::Config tile = read_ok(doc_with_view_and_tabs("tile", R"({"name":"a","items":[]})"));
  EXPECT_EQ(tile.library.tabs[0].view, std::nullopt);
}

// An item's kind and target before migrate_item, and what both must be afterwards.
struct KindCase {
  ItemKind kind;
  std::string target;
  ItemKind expected_kind;
  std::string expected_target;
};

// The 22-byte id list of a root folder item naming the recycle bin's CLSID;
// byte 3 is not looked at.
const std::string kRecycleBin = "14001F5840F05F6481501B109F0800AA002F954E0000";
// Differs from kRecycleBin only in byte 3, counted from zero: FF in place of 58.
const std::string kRecycleBinOtherByte3 = "14001FFF40F05F6481501B109F0800AA002F954E0000";
// The same bytes as kRecycleBin in lower-case digits, so a plain comparison with the upper-case
// text would miss it.
const std::string kRecycleBinLowerCase = "14001f5840f05f6481501b109f0800aa002f954e0000";
// Laid out like the recycle bin's list: the size 14 00 is 20 in little-endian order, and the
// 20-byte item plus the two-byte terminator make 22 bytes.
const std::string kPc = "14001F50E04FD020EA3A6910A2D808002B30309D0000";
// Well-formed, but not a folder the migration knows: a 6-byte item (06 00 41 42 00 00) and the
// terminator 00 00.
const std::string kSomeFile = "0600414200000000";

// Calls migrate_item directly, without any JSON, so a failure here points at the conversion and
// not at the reader.
TEST(ConfigMigrate, OlderKindsAndKnownShellFolders) {
  // The four older kinds drop whatever target they had, so shutdown with "anything" becomes system
  // with "shutdown". A shell_item changes only if its id list matches a known folder, the bare
  // terminator 0000 being the desktop; unknown or malformed lists stay as they are. The last two
  // rows show that the kind decides: 0000 under app is left alone.
  const KindCase cases[] = {
      {ItemKind::shutdown, "anything", ItemKind::system, "shutdown"},
      {ItemKind::restart, "", ItemKind::system, "restart"},
      {ItemKind::sign_out, "x", ItemKind::system, "sign_out"},
      {ItemKind::control_panel, "", ItemKind::special_folder, "control_panel"},
      {ItemKind::shell_item, "0000", ItemKind::special_folder, "desktop"},
      {ItemKind::shell_item, kRecycleBin, ItemKind::special_folder, "recycle_bin"},
      {ItemKind::shell_item, kRecycleBinOtherByte3, ItemKind::special_folder, "recycle_bin"},
      {ItemKind::shell_item, kRecycleBinLowerCase, ItemKind::special_folder, "recycle_bin"},
      {ItemKind::shell_item, kPc, ItemKind::special_folder, "pc"},
      {ItemKind::shell_item, kSomeFile, ItemKind::shell_item, kSomeFile},
      {ItemKind::shell_item, "000", ItemKind::shell_item, "000"},
      {ItemKind::shell_item, "00", ItemKind::shell_item, "00"},
      {ItemKind::shell_item, "0100", ItemKind::shell_item, "0100"},
      {ItemKind::shell_item, "", ItemKind::shell_item, ""},
      {ItemKind::shell_item, "00 0", ItemKind::shell_item, "00 0"},
      {ItemKind::shell_item, "14001F5840F05F6481501B109F0800AA002F954E0001", ItemKind::shell_item,
       "14001F5840F05F6481501B109F0800AA002F954E0001"},
      {ItemKind::app, "0000", ItemKind::app, "0000"},
      {ItemKind::system, "shutdown_menu", ItemKind::system, "shutdown_menu"},
  };
  for (const KindCase& c : cases) {
    model::Item item;
    item.kind = c.kind;
    item.target = c.target;
    // A field the migration has no business with, checked below to be unchanged.
    item.name = "kept";
    // Works in place on the item.
    model::migrate_item(item);
    EXPECT_EQ(item.kind, c.expected_kind) << c.target;
    EXPECT_EQ(item.target, c.expected_target);
    EXPECT_EQ(item.name, "kept");
  }
}

TEST(ConfigMigrate, RunsOnEveryItemOfEveryTab) {
  const std::string item = fixtures::item_with("");
  std::string shutdown = item;
  // Five characters are replaced, the three letters and both quotes. Searching with the quotes
  // keeps the one-letter name "a" from matching.
  shutdown.replace(shutdown.find("\"app\""), 5, "\"shutdown\"");
  const model::Config c = read_ok(fixtures::doc(
      fixtures::kRequiredSettings, R"("cols":6,"rows":5,"tabs":[{"name":"a","items":[)" + item +
                                       "," + shutdown + R"(]},{"name":"b","items":[)" + shutdown +
                                       R"(]}],"last_tab":0)"));
  // An app item placed before an older one must come through unchanged.
  EXPECT_EQ(c.library.tabs[0].items[0].kind, ItemKind::app);
  EXPECT_EQ(c.library.tabs[0].items[1].kind, ItemKind::system);
  // The plain item's target was "t", so seeing "shutdown" in the second tab shows that the
  // conversion reached it too.
  EXPECT_EQ(c.library.tabs[1].items[0].target, "shutdown");
}

// An id list is a chain of items, each starting with its own size as two little-endian bytes that
// count themselves, ended by a size of zero. Decoding succeeds only if the chain lands exactly on
// the last two bytes.
TEST(PidlFromHex, DecodesOnlyWellFormedIdLists) {
  using Bytes = std::vector<std::uint8_t>;
  // A list with no items, just the terminator, is valid.
  EXPECT_EQ(model::pidl_from_hex("0000"), std::optional(Bytes{0, 0}));
  EXPECT_EQ(model::pidl_from_hex("0600414200000000"), model::pidl_from_hex("0600414200000000"));
  EXPECT_EQ(model::pidl_from_hex("0600414200000000"),
            (std::optional(Bytes{6, 0, 0x41, 0x42, 0, 0, 0, 0})));
  EXPECT_EQ(model::pidl_from_hex(kRecycleBin), model::pidl_from_hex(kRecycleBinLowerCase));
  // Size 3 covers its own two bytes and one byte of content, so odd sizes are fine. The digits A
  // and b also show that upper and lower case may be mixed.
  EXPECT_EQ(model::pidl_from_hex("0300Ab0000"), (std::optional(Bytes{3, 0, 0xAB, 0, 0})));
  // Size 2 is the smallest an item can have: the size field with no content after it.
  EXPECT_EQ(model::pidl_from_hex("02000000"), (std::optional(Bytes{2, 0, 0, 0})));

  // The first row holds texts that are too short, have an odd number of digits, or contain a sign,
  // space, newline or other non-hex character; nothing is trimmed. The others decode to bytes but
  // break the chain. In 0400000000 the item takes four of the five bytes, leaving one where the
  // terminator needs two.
  const char* refused[] = {
      "", "00", "000", "0100", "+0000", "00 00", "0g00", "0000\n", "00000",
      // Item sizes that do not chain exactly to the terminator.
      "01000000",        // a size below its own two bytes
      "14000000",        // an item longer than the bytes
      "0400000000",      // runs into the terminator
      "00000000",        // bytes after the terminator
      "0300AA00000000",  // likewise
      "FFFF0000",        // a size far past the end
      "0300AA",          // no terminator at all
  };
  for (const char* hex : refused) EXPECT_EQ(model::pidl_from_hex(hex), std::nullopt) << hex;
}

}  // namespace
