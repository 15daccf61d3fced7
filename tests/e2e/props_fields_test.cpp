// What the properties dialog puts into its fields by itself and what it
// stores from them: a Windows function or special folder it does not know
// kept as it is, a long stored text cut to what its field holds, an
// automatic name shown by the preview, and OK waiting for a probe that
// answers late. The probes here wait for a gate file the test makes.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/props/props.h"
#include "app/props/props_ids.h"
#include "tests/e2e/props_fixture.h"

namespace e2e {
namespace {

using model::ItemKind;
using std::chrono::steady_clock;

class E2ePropsFields : public PropsDialogTest {
 protected:
  void SetUp() override {
    PropsDialogTest::SetUp();
    if (HasFatalFailure()) return;
    gate_ = temp_folder() / L"vorlapan-probe-gate";
    std::filesystem::remove(gate_);
    SetEnvironmentVariableW(props::PROBE_GATE_VARIABLE, gate_.wstring().c_str());
    std::vector<model::Item> items;
    items.push_back(tile(ItemKind::system, "謎の機能", "bogus", 0, 0));
    items.push_back(tile(ItemKind::special_folder, "謎のフォルダ", "nope", 0, 1));
    items.push_back(tile(ItemKind::text, "長文", std::string(100000, 'x'), 0, 2));
    items.back().tip = std::string(100000, 'y');
    start_with(std::move(items));
  }

  void TearDown() override {
    SetEnvironmentVariableW(props::PROBE_GATE_VARIABLE, nullptr);
    PropsDialogTest::TearDown();
    std::filesystem::remove(gate_);
  }

  // Lets the probe that waits answer; true once it has taken the gate.
  bool open_gate() const {
    if (!write_file(gate_, "")) return false;
    return wait_until([&] { return !path_exists(gate_); });
  }

  std::filesystem::path gate_;
};

// Near-white pixels in the lower third of the preview, where the name of a
// tile with the default style is drawn, light on the dark tile.
int name_pixels(const DialogProbe& dialog) {
  const RECT r = dialog.screen_rect(IDC_PREVIEW);
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  if (side < 3) return 0;
  const int top = r.top + side * 2 / 3;
  int bright = 0;
  for (const std::uint32_t pixel : screen_pixels({r.left, top, r.left + side, r.top + side}))
    if ((pixel & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel >> 16 & 0xFF) > 0xC0) ++bright;
  return bright;
}

TEST_F(E2ePropsFields, AFunctionOrFolderThatNamesNoEntryIsKeptUnlessOneIsPicked) {
  const struct {
    std::uint16_t col;
    int list;
    const char* key;
    const char* name;
  } cases[] = {
      {0, IDC_FUNCTION, "bogus", "謎の機能"},
      {1, IDC_FOLDER, "nope", "謎のフォルダ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto dialog = open_props(0, c.col);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->selection(c.list), -1) << "no entry stands for the key";
    EXPECT_EQ(dialog->text(IDC_NAME), c.name);
    dialog->set_text(IDC_TIP, "ヒントだけ");
    const auto saved = ok_and_saved(*dialog, 0, c.col);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->target, c.key);
    EXPECT_EQ(saved->name, c.name);
    EXPECT_EQ(saved->tip, "ヒントだけ");
  }

  // Emptied, the name stays the tile's own; a picked entry replaces the key.
  const auto dialog = open_props(0, 0);
  ASSERT_TRUE(dialog);
  dialog->set_text(IDC_NAME, "");
  dialog->set_text(IDC_TIP, "");
  const auto kept = ok_and_saved(*dialog, 0, 0);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->target, "bogus");
  EXPECT_EQ(kept->name, "謎の機能");
  const auto picked = open_props(0, 0);
  ASSERT_TRUE(picked);
  picked->select(IDC_FUNCTION, 3);
  const auto saved = ok_and_saved(*picked, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->target, "sleep");
  EXPECT_EQ(saved->name, "謎の機能") << "a name of its own";
}

// A stored text longer than its field holds opens cut to the field's limit,
// at once, and is stored cut: the text's own limit and the tooltip's.
TEST_F(E2ePropsFields, ALongStoredTextOpensAndIsStoredCutToTheFieldsLimit) {
  const auto dialog = open_props(0, 2);
  ASSERT_TRUE(dialog);
  // Read by their lengths: WM_GETTEXT hands another process 4095 units here.
  const auto length = [&](int id) { return SendMessageW(dialog->item(id), WM_GETTEXTLENGTH, 0, 0); };
  EXPECT_EQ(length(IDC_TEXT), 5000);
  // The tooltip has the system's limit, which binds what is filled in too.
  const LRESULT tip_limit = SendMessageW(dialog->item(IDC_TIP), EM_GETLIMITTEXT, 0, 0);
  EXPECT_EQ(length(IDC_TIP), tip_limit);
  dialog->set_text(IDC_NAME, "短く");
  const auto saved = ok_and_saved(*dialog, 0, 2);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->target.size(), 5000u);
  EXPECT_EQ(saved->target.find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(saved->tip.size(), static_cast<std::size_t>(tip_limit));
}

// The name the dialog writes itself raises no change of the name field;
// the preview must show it all the same.
TEST_F(E2ePropsFields, ThePreviewShowsTheAutomaticName) {
  const auto dialog = open_props(1, 0);
  ASSERT_TRUE(dialog);
  // The first paint and the icon's answer are on the screen once the
  // picture has stayed the same for a second.
  int before = name_pixels(*dialog);
  auto changed = steady_clock::now();
  ASSERT_TRUE(wait_until(
      [&] {
        pump_for(std::chrono::milliseconds(200));
        const int now = name_pixels(*dialog);
        if (now != before) changed = steady_clock::now();
        before = now;
        return steady_clock::now() - changed >= std::chrono::seconds(1);
      },
      std::chrono::seconds(20)));
  dialog->set_text(IDC_TARGET, "C:\\Windows\\notepad.exe");
  ASSERT_TRUE(wait_until([&] { return dialog->text(IDC_NAME) == "notepad"; }));
  EXPECT_TRUE(wait_until([&] { return name_pixels(*dialog) > before + 20; }))
      << before << " -> " << name_pixels(*dialog);
  screenshot(test_name());
  dialog->click(IDCANCEL);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
}

// OK greys while the probe has not answered and asks at 2 s; after No the
// late answer counts for nothing: the kind stays and the next OK asks again.
TEST_F(E2ePropsFields, OkAsksAtTwoSecondsAndALateAnswerChangesNothing) {
  const auto dialog = open_props(1, 1);
  ASSERT_TRUE(dialog);
  ASSERT_EQ(dialog->selected_text(IDC_KIND), "ファイル");
  // A folder that is there: an answer that counted would make the tile a
  // folder and need no question.
  dialog->set_text(IDC_TARGET, "C:\\Windows");
  const auto pressed = steady_clock::now();
  dialog->click(IDOK);
  EXPECT_TRUE(wait_until([&] { return !dialog->enabled(IDOK); })) << "OK greys meanwhile";
  auto question = wait_box();
  ASSERT_TRUE(question);
  EXPECT_GE(steady_clock::now() - pressed, std::chrono::milliseconds(1900))
      << "asked before the wait was over";
  EXPECT_EQ(question->text(0xFFFF), "C:\\Windows が見つかりません。\nこのまま登録しますか?");
  question->click(IDNO);
  ASSERT_TRUE(wait_dialog_closed(*question));
  EXPECT_TRUE(wait_until([&] { return dialog->enabled(IDOK); }));

  ASSERT_TRUE(open_gate()) << "the probe took its answer's gate";
  // The answer is posted once the gate is taken; give the dialog a moment.
  pump_for(std::chrono::milliseconds(500));
  EXPECT_EQ(dialog->selected_text(IDC_KIND), "ファイル") << "the late answer changed the kind";

  dialog->click(IDOK);
  question = wait_box();
  ASSERT_TRUE(question) << "the late answer was taken for the next OK";
  EXPECT_EQ(question->text(0xFFFF), "C:\\Windows が見つかりません。\nこのまま登録しますか?");
  question->click(IDYES);
  ASSERT_TRUE(wait_dialog_closed(*dialog));
  const auto made = saved_tile(1, 1);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->kind, ItemKind::file);
  EXPECT_EQ(made->target, "C:\\Windows");
}

}  // namespace
}  // namespace e2e
