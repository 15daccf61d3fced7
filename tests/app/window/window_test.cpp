// Saving from the launcher window: a save that fails tells it in one box,
// however many saves the box's own message loop runs meanwhile.
#include "app/window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win/text.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;

std::wstring class_of(HWND window) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  return name;
}

std::vector<HWND> boxes_of_this_thread() {
  std::vector<HWND> boxes;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) {
        if (class_of(window) == L"#32770")
          reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

std::string box_text(HWND box) {
  std::string text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) {
        wchar_t buffer[1024] = {};
        if (class_of(child) == L"Static" && GetWindowTextW(child, buffer, 1024) > 0)
          *reinterpret_cast<std::string*>(found) = win::to_utf8(buffer);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// What a timer of the thread sees while the boxes are up: it saves again as
// often as asked, as posted changes do, then closes every box.
struct WhileBoxesAreUp {
  window::WindowState* state = nullptr;
  int saves = 0;
  std::size_t most_boxes = 0;
  std::vector<std::string> texts;
};
thread_local WhileBoxesAreUp* while_up = nullptr;

void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD) {
  WhileBoxesAreUp& seen = *while_up;
  const std::vector<HWND> boxes = boxes_of_this_thread();
  if (boxes.empty()) return;
  seen.most_boxes = std::max(seen.most_boxes, boxes.size());
  for (HWND box : boxes) {
    const std::string text = box_text(box);
    if (std::find(seen.texts.begin(), seen.texts.end(), text) == seen.texts.end())
      seen.texts.push_back(text);
  }
  if (seen.saves > 0) {
    --seen.saves;
    window::save_config(*seen.state);
    return;
  }
  for (HWND box : boxes) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

class SaveConfig : public testing::Test {
 protected:
  void SetUp() override {
    state_.data_dir = test::fresh_temp_path(L"save");
    fs::create_directories(state_.data_dir);
    state_.change_config() = model::first_run_config();
    window::save_config(state_);
    // A config.json that cannot be replaced: every save from now on fails.
    ASSERT_TRUE(SetFileAttributesW(config_file().c_str(), FILE_ATTRIBUTE_READONLY));
    while_up = &seen_;
    timer_ = SetTimer(nullptr, 0, 20, on_tick);
    ASSERT_NE(timer_, 0u);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    while_up = nullptr;
    SetFileAttributesW(config_file().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(state_.data_dir, ignored);
  }

  fs::path config_file() const { return state_.data_dir / L"config.json"; }
  // Saves once more for each of `saves` ticks while a box is up.
  void watch(int saves) {
    seen_ = WhileBoxesAreUp{};
    seen_.state = &state_;
    seen_.saves = saves;
  }

  window::WindowState state_;
  WhileBoxesAreUp seen_;
  UINT_PTR timer_ = 0;
};

TEST_F(SaveConfig, AFailingSaveIsToldInOneBoxWhateverSavesWhileItIsUp) {
  const std::string head = "設定を保存できません: " + win::to_utf8(config_file().wstring()) + ": ";
  watch(3);
  window::save_config(state_);
  EXPECT_EQ(seen_.most_boxes, 1u);
  ASSERT_EQ(seen_.texts.size(), 1u);
  EXPECT_EQ(seen_.texts[0].rfind(head, 0), 0u) << seen_.texts[0];
  EXPECT_EQ(state_.modal_depth, 0);

  // The next save after the box closed tells it again.
  watch(0);
  window::save_config(state_);
  EXPECT_EQ(seen_.most_boxes, 1u);
  EXPECT_TRUE(boxes_of_this_thread().empty());
}

}  // namespace
