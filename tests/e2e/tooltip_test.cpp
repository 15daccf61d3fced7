// A tile's tip shows when the pointer rests on it, and goes with a switch of
// the current tab; a tab shown as a list shows none.
#include <string>

#include "tests/e2e/launcher_fixture.h"

namespace e2e {
namespace {

class E2eTooltip : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (HasFatalFailure()) return;
    config_ = model::first_run_config();
    model::Item first = tile(model::ItemKind::url, "先頭", "https://example.invalid/", 0, 0);
    first.tip = "ヒント: 先頭のタイル";
    model::Item listed = tile(model::ItemKind::url, "一覧", "https://example.invalid/", 0, 0);
    listed.tip = "一覧のヒント";
    config_.library.tabs = {tab("一", {first}), tab("二", {listed})};
    config_.library.tabs[1].view = model::View::list;
    start_shown();
  }
};

TEST_F(E2eTooltip, ATipShowsOverItsTileAndGoesWithATabSwitch) {
  const POINT on_tile = cell_point(0, 0);
  ASSERT_TRUE(move_cursor(on_tile.x, on_tile.y));
  std::optional<std::string> tip;
  EXPECT_TRUE(wait_until([&] { return (tip = shown_tip(program_->id())).has_value(); }))
      << "no tip after resting on the tile";
  EXPECT_EQ(tip, "ヒント: 先頭のタイル");

  ASSERT_TRUE(xdotool("key ctrl+Right"));
  EXPECT_TRUE(wait_until([&] { return !shown_tip(program_->id()); })) << "the tip went";
  ASSERT_TRUE(saved_change());
  // Resting on the list's entry, which sits where the tile was, shows nothing.
  ASSERT_TRUE(move_cursor(on_tile.x + 3, on_tile.y + 3));
  pump_for(3s);
  EXPECT_EQ(shown_tip(program_->id()), std::nullopt) << "a list shows no tips";
}

}  // namespace
}  // namespace e2e
