// A dialog's workers post through its link: while the dialog lives their
// answers arrive, after its end they are freed at once, and what was posted
// but not yet received when it ended is freed by the dialog.
#include "app/dialogs/dialog_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/app/support.h"

namespace {

constexpr UINT WM_TEST_ANSWER = WM_APP + 77;

// Its token's use count tells whether a payload is still alive somewhere.
struct Answer {
  std::shared_ptr<int> token;
  int value = 0;
};

TEST(DialogLink, AnswersArriveWhileTheDialogLivesAndAreFreedAfterItsEnd) {
  test::MessageWindow window;
  ASSERT_TRUE(window.hwnd);
  const auto token = std::make_shared<int>(0);
  auto link = std::make_shared<dialog::Link>(window.hwnd);

  ASSERT_TRUE(link->post(WM_TEST_ANSWER, Answer{token, 1}));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, window.hwnd, WM_TEST_ANSWER, WM_TEST_ANSWER, PM_REMOVE));
  {
    const auto answer = util::take_boxed<Answer>(WM_TEST_ANSWER, msg.lParam);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, 1);
  }
  EXPECT_EQ(token.use_count(), 1);

  // Two answers wait in the queue when the dialog ends; a third comes later,
  // when the handle may already name another window.
  ASSERT_TRUE(link->post(WM_TEST_ANSWER, Answer{token, 2}));
  ASSERT_TRUE(link->post(WM_TEST_ANSWER, Answer{token, 3}));
  EXPECT_EQ(token.use_count(), 3);
  link->close();
  dialog::drop_pending<Answer>(window.hwnd, WM_TEST_ANSWER);
  EXPECT_EQ(token.use_count(), 1) << "the queued answers are freed";
  EXPECT_FALSE(PeekMessageW(&msg, window.hwnd, WM_TEST_ANSWER, WM_TEST_ANSWER, PM_NOREMOVE));

  EXPECT_FALSE(link->post(WM_TEST_ANSWER, Answer{token, 4}));
  EXPECT_EQ(token.use_count(), 1) << "a late answer is freed by its worker";
  EXPECT_FALSE(PeekMessageW(&msg, window.hwnd, WM_TEST_ANSWER, WM_TEST_ANSWER, PM_NOREMOVE))
      << "and reaches no window";
}

TEST(DialogLink, AWorkerPostingAsTheDialogEndsLeavesNothingBehind) {
  test::MessageWindow window;
  ASSERT_TRUE(window.hwnd);
  const auto token = std::make_shared<int>(0);
  auto link = std::make_shared<dialog::Link>(window.hwnd);
  std::thread worker([link, token] {
    for (int i = 0; i < 2000; ++i)
      if (!link->post(WM_TEST_ANSWER, Answer{token, i})) return;
  });
  Sleep(1);
  link->close();
  dialog::drop_pending<Answer>(window.hwnd, WM_TEST_ANSWER);
  worker.join();
  dialog::drop_pending<Answer>(window.hwnd, WM_TEST_ANSWER);
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
