/*
 * Checks the rules behind a folder menu: what it shows while a listing is awaited, read or failed,
 * how paths are told apart and joined, and which child folders are read ahead. Small helpers build
 * the listings by hand, and the age of a request is computed back from one fixed moment, so no
 * test sleeps. The tables put the failing row's text in the message.
 */
#include "core/foldermenu.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using foldermenu::CachedListing;
using foldermenu::Clock;
using foldermenu::MenuContent;
using foldermenu::Shows;
using namespace std::chrono_literals;

folder::FolderEntry file(std::string name) { return {std::move(name), std::nullopt, false}; }
folder::FolderEntry directory(std::string name) { return {std::move(name), std::nullopt, true}; }
// The folder flag is true for a shortcut as well; what sets it apart from a plain directory is the
// target, and the read-ahead is expected to follow that target rather than the .lnk name.
folder::FolderEntry shortcut_to(std::string name, std::string target) {
  return {std::move(name), std::move(target), true};
}

TEST(FolderMenuContent, FollowsTheListingAndGivesUpAfterTwoWholeSeconds) {
  const Clock::time_point now = Clock::now();
  folder::FolderListing some;
  some.entries.push_back(file("a.txt"));
  struct Case {
    std::string_view what;
    std::optional<CachedListing> cached;
    MenuContent content;
  };
  // The limit is inclusive: a request 1999 ms old still shows loading, one exactly 2000 ms old has
  // no answer.
  const Case cases[] = {
      {"not asked for yet", std::nullopt, {Shows::loading, false}},
      {"asked for just now", foldermenu::Pending{now}, {Shows::loading, false}},
      {"asked for 1999 ms ago", foldermenu::Pending{now - 1999ms}, {Shows::loading, false}},
      {"asked for 2 s ago", foldermenu::Pending{now - 2s}, {Shows::no_answer, true}},
      {"asked for a minute ago", foldermenu::Pending{now - 60s}, {Shows::no_answer, true}},
      {"unreadable", foldermenu::Failed{}, {Shows::no_answer, true}},
      {"read, nothing visible", foldermenu::Loaded{}, {Shows::empty, true}},
      {"read, with entries", foldermenu::Loaded{some}, {Shows::entries, true}},
  };
  for (const Case& c : cases) {
    // A null pointer stands for a folder that was never asked for, which must look the same as a
    // request made just now.
    EXPECT_EQ(foldermenu::content_for(c.cached ? &*c.cached : nullptr, now), c.content) << c.what;
    if (!c.cached) continue;
    // Only a pending request can time out. A failed listing is done and shows the same grey text,
    // yet timed_out must be false for it.
    const bool pending = std::holds_alternative<foldermenu::Pending>(*c.cached);
    EXPECT_EQ(foldermenu::timed_out(*c.cached, now), pending && c.content.done) << c.what;
  }
  EXPECT_EQ(foldermenu::grey_text(Shows::loading), "読み込み中…");
  EXPECT_EQ(foldermenu::grey_text(Shows::no_answer), "(応答なし)");
  EXPECT_EQ(foldermenu::grey_text(Shows::empty), "(空)");
}

TEST(FolderMenuPaths, NetworkPathsAreToldFromLocalOnes) {
  struct Case {
    std::string_view path;
    bool network;
  };
  const Case cases[] = {
      {"\\\\host\\share", true},
      {"\\\\host\\share\\dir\\", true},
      {"//host/share", true},
      {"\\/host/share", true},
      {"\\\\?\\UNC\\host\\share", true},
      {"\\\\?\\unc\\host\\share", true},
      {"\\\\.\\UNC\\host\\share", true},
      {"\\\\?\\C:\\Users", false},
      {"\\\\.\\pipe\\name", false},
      {"\\\\?\\UNCLE\\x", false},
      {"C:\\Users\\me", false},
      {"\\Windows", false},
      {"relative\\path", false},
      {"", false},
      {"\\", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(foldermenu::is_network_path(c.path), c.network) << c.path;
}

TEST(FolderMenuPaths, JoinPutsOneSeparatorBetweenFolderAndName) {
  EXPECT_EQ(foldermenu::join_path("C:\\Users", "me"), "C:\\Users\\me");
  EXPECT_EQ(foldermenu::join_path("C:\\", "Users"), "C:\\Users");
  EXPECT_EQ(foldermenu::join_path("D:/music/", "a.mp3"), "D:/music/a.mp3");
  EXPECT_EQ(foldermenu::join_path("\\\\host\\share", "日本語"), "\\\\host\\share\\日本語");
}

TEST(FolderMenuPrefetch, ReadsAheadLocalChildFoldersButNeverTheNetworkOrItself) {
  folder::FolderListing listing;
  listing.entries = {
      directory("Sub"),
      shortcut_to("Elsewhere.lnk", "D:\\Elsewhere"),
      shortcut_to("Server.lnk", "\\\\fileserver\\share"),
      shortcut_to("Long server.lnk", "\\\\?\\UNC\\fileserver\\share"),
      shortcut_to("Self.lnk", "C:\\Top\\"),
      shortcut_to("Up.lnk", "c:\\"),
      shortcut_to("Down.lnk", "C:\\Top\\Sub\\Deeper"),
      file("a.txt"),
  };
  EXPECT_EQ(foldermenu::prefetch_children("C:\\Top", listing),
            (std::vector<std::string>{"C:\\Top\\Sub", "D:\\Elsewhere", "C:\\Top\\Sub\\Deeper"}));
}

TEST(FolderMenuPrefetch, TakesTheFirstFiftyFolders) {
  folder::FolderListing listing;
  // 70 folders exceed the limit, so the last one kept, d49, shows that the cut takes the front of
  // the list in order.
  for (int i = 0; i < 70; ++i) listing.entries.push_back(directory("d" + std::to_string(i)));
  const std::vector<std::string> children = foldermenu::prefetch_children("C:\\x", listing);
  ASSERT_EQ(children.size(), foldermenu::PREFETCH_LIMIT);
  EXPECT_EQ(children.front(), "C:\\x\\d0");
  EXPECT_EQ(children.back(), "C:\\x\\d49");
}

}  // namespace
