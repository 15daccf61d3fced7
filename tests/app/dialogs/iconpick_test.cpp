// The icon picker opened in the test's own process: icons arrive in any
// order as the workers post them, icons that look alike are one entry in
// the place of their earliest tile, and the choice is that tile's source.
#include "app/dialogs/iconpick.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <thread>
#include <vector>

#include "app/win/util.h"

namespace {

// Sources whose tiles have no icon to draw, so that only the test posts.
std::vector<iconpick::IconSource> silent_sources(std::size_t n) {
  std::vector<iconpick::IconSource> sources;
  for (std::size_t i = 0; i < n; ++i) {
    iconpick::IconSource source;
    source.tile.kind = model::ItemKind::text;
    source.tile.name = "t" + std::to_string(i);
    source.names = {source.tile.name};
    source.location = iconpick::FileLocation{"x" + std::to_string(i) + ".exe", 0};
    sources.push_back(std::move(source));
  }
  return sources;
}

icons::Image solid(std::uint8_t value, std::uint32_t side) {
  return icons::Image{std::vector<std::uint8_t>(std::size_t{side} * side * 4, value), side, side};
}

HWND find_picker() {
  HWND found = nullptr;
  for (int i = 0; i < 500 && !found; ++i) {
    found = FindWindowW(L"#32770", L"アイコンを選ぶ");
    if (found && !IsWindowVisible(found)) found = nullptr;  // still being made
    if (!found) Sleep(10);
  }
  return found;
}

// Opens the picker on the sources and, from another thread, works it as
// `user` says; gives what the picker returned.
std::optional<std::size_t> run_picker(const std::vector<iconpick::IconSource>& sources,
                                      const std::function<void(HWND picker, HWND list)>& user) {
  std::thread worker([&] {
    const HWND picker = find_picker();
    if (!picker) return ADD_FAILURE() << "no picker";
    user(picker, GetDlgItem(picker, 1500));
  });
  const auto chosen = iconpick::open(nullptr, sources);
  worker.join();
  return chosen;
}

// Posts icons as the workers would and waits until the list has the entries.
void arrive(HWND picker, HWND list, std::vector<std::pair<std::uint64_t, std::uint8_t>> icons,
            LRESULT entries) {
  for (const auto& [index, look] : icons)
    util::post_boxed(picker, iconpick::WM_APP_PICK_ICON, iconpick::PickedIcon{index, solid(look, 8)});
  for (int i = 0; i < 200 && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != entries; ++i) Sleep(10);
  SendMessageW(picker, WM_NULL, 0, 0);  // every posted icon is handled
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), entries);
}

void choose(HWND picker, HWND list, int position) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item));
  SendMessageW(picker, WM_COMMAND, IDOK, 0);
}

TEST(IconPicker, EqualIconsAreOneEntryInThePlaceOfTheirEarliestTile) {
  const auto sources = silent_sources(4);
  // Source 3 comes first and stands after source 1; source 0 of the same
  // look moves the entry to the front.
  EXPECT_EQ(run_picker(sources,
                       [](HWND picker, HWND list) {
                         arrive(picker, list, {{3, 0x40}, {1, 0x80}}, 2);
                         arrive(picker, list, {{0, 0x40}, {2, 0x80}}, 2);
                         choose(picker, list, 0);
                       }),
            0u);
  EXPECT_EQ(run_picker(sources,
                       [](HWND picker, HWND list) {
                         arrive(picker, list, {{3, 0x40}, {1, 0x80}}, 2);
                         choose(picker, list, 0);
                       }),
            1u);
  // An icon of another size is brought to the list's size before it is
  // compared.
  EXPECT_EQ(run_picker(sources,
                       [](HWND picker, HWND list) {
                         arrive(picker, list, {{2, 0x40}}, 1);
                         util::post_boxed(picker, iconpick::WM_APP_PICK_ICON,
                                          iconpick::PickedIcon{1, solid(0x40, 3)});
                         arrive(picker, list, {}, 1);
                         choose(picker, list, 0);
                       }),
            1u);
}

TEST(IconPicker, WithoutAnIconOkDoesNothingAndCancelGivesNone) {
  const auto sources = silent_sources(2);
  EXPECT_EQ(run_picker(sources,
                       [](HWND picker, HWND) {
                         SendMessageW(picker, WM_COMMAND, IDOK, 0);
                         EXPECT_TRUE(IsWindowVisible(picker)) << "nothing to choose";
                         SendMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                       }),
            std::nullopt);
  EXPECT_EQ(run_picker(sources,
                       [](HWND picker, HWND list) {
                         arrive(picker, list, {{1, 0x10}}, 1);
                         SendMessageW(picker, WM_COMMAND, IDOK, 0);
                         EXPECT_TRUE(IsWindowVisible(picker)) << "nothing selected";
                         choose(picker, list, 0);
                       }),
            1u)
      << "a choice once an icon is there";
}

TEST(IconPicker, IconsAreThirtyTwoPixelsAt96DpiAndGrowWithIt) {
  const struct {
    std::uint32_t dpi;
    std::uint32_t side;
  } cases[] = {{96, 32}, {120, 40}, {144, 48}, {192, 64}};
  for (const auto& c : cases) EXPECT_EQ(iconpick::icon_size_for_dpi(c.dpi), c.side) << c.dpi;
}

}  // namespace
