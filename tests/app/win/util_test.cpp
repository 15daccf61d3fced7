// The shared services: free file names, icon files, environment variables,
// posted results, message boxes, and UTF-8 at the Windows edge.
#include "app/win/util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/win/text.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;

class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::fresh_temp_path(L"util");
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  void touch(const wchar_t* name) const { std::ofstream(dir_ / name) << "x"; }
  fs::path dir_;
};

using UniqueFileName = TempFolder;

TEST_F(UniqueFileName, NumbersFromTwoBeforeTheLastDot) {
  struct Case {
    std::vector<const wchar_t*> taken;
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{}, L"photo.jpg", L"photo.jpg"},
      {{L"photo.jpg"}, L"photo.jpg", L"photo_2.jpg"},
      {{L"a.ico", L"a_2.ico"}, L"a.ico", L"a_3.ico"},
      {{L"README"}, L"README", L"README_2"},
      {{L".hidden"}, L".hidden", L".hidden_2"},
      {{L"archive.tar.gz"}, L"archive.tar.gz", L"archive.tar_2.gz"},
      {{L"写真.png"}, L"写真.png", L"写真_2.png"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const wchar_t* t : c.taken) touch(t);
    EXPECT_EQ(util::unique_file_name(c.name, dir_), c.expected);
    EXPECT_EQ(util::unique_restore_name(c.name, dir_), c.expected);
  }
  // A folder of that name takes it too.
  fs::create_directory(dir_ / L"taken");
  EXPECT_EQ(util::unique_file_name(L"taken", dir_), L"taken_2");
}

using SaveIconFile = TempFolder;

TEST_F(SaveIconFile, CreatesTheFolderAndNeverOverwrites) {
  const fs::path folder = dir_ / L"files" / L"deeper";
  const std::uint8_t bytes[] = {0, 0, 1, 0};
  const auto first = util::save_icon_file(folder, L"アプリ", bytes);
  const auto second = util::save_icon_file(folder, L"アプリ", bytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, folder / L"アプリ.ico");
  EXPECT_EQ(*second, folder / L"アプリ_2.ico");
  EXPECT_EQ(fs::file_size(*second), sizeof bytes);
  // A folder that cannot be made (a file is in its place) gives none.
  std::ofstream(dir_ / L"blocked") << "x";
  EXPECT_EQ(util::save_icon_file(dir_ / L"blocked" / L"sub", L"x", bytes), std::nullopt);
}

TEST_F(SaveIconFile, IconsOfOneNameSavedAtOnceEachKeepTheirOwnFile) {
  constexpr int kSavers = 16;
  const auto content = [](int i) {
    return std::vector<std::uint8_t>(64 * 1024, static_cast<std::uint8_t>(i));
  };
  std::vector<std::optional<fs::path>> saved(kSavers);
  test::at_once(kSavers,
                [&](int i) { saved[i] = util::save_icon_file(dir_, L"同じ名前", content(i)); });
  std::set<fs::path> paths;
  for (int i = 0; i < kSavers; ++i) {
    ASSERT_TRUE(saved[i]) << i;
    std::ifstream in(*saved[i], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, content(i)) << i;
    paths.insert(*saved[i]);
  }
  EXPECT_EQ(paths.size(), std::size_t{kSavers});
}

TEST(ExpandEnv, ReferencesAreExpandedOtherTextKept) {
  SetEnvironmentVariableW(L"VORLAPAN_TEST_DIR", L"C:\\データ");
  EXPECT_EQ(util::expand_env("%VORLAPAN_TEST_DIR%\\a.exe"), "C:\\データ\\a.exe");
  EXPECT_EQ(util::expand_env("no references"), "no references");
  EXPECT_EQ(util::expand_env("%VORLAPAN_NOT_SET%"), "%VORLAPAN_NOT_SET%");
  EXPECT_EQ(util::expand_env(""), "");
  wchar_t profile[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
  EXPECT_EQ(util::expand_env("%USERPROFILE%"), win::to_utf8(profile));
}

using test::MessageWindow;

// The boxes a window receives, taken as the window procedure takes them.
std::vector<std::unique_ptr<std::string>> receive(UINT message) {
  std::vector<std::unique_ptr<std::string>> received;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, message, message, PM_REMOVE))
    if (auto box = util::take_boxed<std::string>(message, msg.lParam))
      received.push_back(std::move(box));
  return received;
}

constexpr UINT kMessage = WM_APP + 5;

TEST(PostBoxed, TheReceiverGetsWhatWasPostedOnce) {
  MessageWindow window;
  ASSERT_TRUE(window.hwnd);
  ASSERT_TRUE(util::post_boxed(window.hwnd, kMessage, std::string("起動できませんでした")));
  const auto received = receive(kMessage);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(*received[0], "起動できませんでした");
}

TEST(PostBoxed, PointersThisProcessDidNotHandOutAreIgnored) {
  MessageWindow window;
  ASSERT_TRUE(window.hwnd);
  std::string on_stack = "not a box";
  const LPARAM made_up[] = {0, 1, static_cast<LPARAM>(0xDEADBEEF),
                            reinterpret_cast<LPARAM>(&on_stack)};
  for (const LPARAM lparam : made_up) PostMessageW(window.hwnd, kMessage, 0, lparam);
  EXPECT_TRUE(receive(kMessage).empty());

  // A real box claimed with another message or type is refused, and stays
  // its own receiver's.
  ASSERT_TRUE(util::post_boxed(window.hwnd, kMessage, std::string("mine")));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, kMessage, kMessage, PM_REMOVE));
  EXPECT_EQ(util::take_boxed<std::string>(kMessage + 1, msg.lParam), nullptr);
  EXPECT_EQ(util::take_boxed<int>(kMessage, msg.lParam), nullptr);
  const auto box = util::take_boxed<std::string>(kMessage, msg.lParam);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(*box, "mine");
  // Received once; the same lParam again is no longer a box.
  EXPECT_EQ(util::take_boxed<std::string>(kMessage, msg.lParam), nullptr);
}

struct Counted {
  explicit Counted(std::atomic<int>* alive) : alive(alive) { ++*alive; }
  Counted(Counted&& other) noexcept : alive(other.alive) { ++*alive; }
  ~Counted() { --*alive; }
  std::atomic<int>* alive;
};

TEST(PostBoxed, AFailedPostFreesThePayload) {
  std::atomic<int> alive = 0;
  HWND gone = nullptr;
  {
    MessageWindow window;
    gone = window.hwnd;
  }
  EXPECT_FALSE(util::post_boxed(gone, kMessage, Counted(&alive)));
  EXPECT_EQ(alive.load(), 0);
}

constexpr UINT kAtExitMessage = WM_APP + 9;

// The program's workers are never stopped: they still post, and the hook
// thread still takes what was posted to it, while the static destructors run
// after the message loop. This object is made before any box is posted, so
// its destructor runs after those of every static made later. Once armed,
// it takes there a box posted to this thread during the test, and one a
// worker posts there and then, and ends the process with a failing exit code
// when either is lost.
class PostsWhileTheProgramEnds {
 public:
  PostsWhileTheProgramEnds() = default;
  PostsWhileTheProgramEnds(const PostsWhileTheProgramEnds&) = delete;
  PostsWhileTheProgramEnds& operator=(const PostsWhileTheProgramEnds&) = delete;
  ~PostsWhileTheProgramEnds() {
    if (!armed_) return;
    std::thread worker([target = GetCurrentThreadId()] {
      util::post_boxed_to_thread(target, kAtExitMessage, std::string("at exit"));
    });
    worker.join();
    if (taken() == "before the end" && taken() == "at exit") return;
    std::fputs("a box posted while the program ended was lost\n", stderr);
    std::_Exit(EXIT_FAILURE);
  }
  void arm() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue exists
    armed_ = util::post_boxed_to_thread(GetCurrentThreadId(), kAtExitMessage,
                                        std::string("before the end"));
  }

 private:
  static std::string taken() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, kAtExitMessage, kAtExitMessage, PM_REMOVE)) return {};
    const auto box = util::take_boxed<std::string>(kAtExitMessage, msg.lParam);
    return box ? *box : std::string();
  }

  bool armed_ = false;
};
PostsWhileTheProgramEnds posts_while_the_program_ends;

// What this checks happens after the test, at the end of the process: a
// failure there is the process's exit code.
TEST(PostBoxed, WorksWhileTheProgramEnds) { posts_while_the_program_ends.arm(); }

// Runs a message box on this thread while another thread reads where it
// appeared and closes it.
RECT box_rect_for(HWND owner, const char* text) {
  RECT rect{};
  std::thread closer([&rect] {
    for (int i = 0; i < 500; ++i) {
      HWND box = FindWindowW(L"#32770", L"Vorlapan");
      if (box && IsWindowVisible(box)) {
        Sleep(50);  // let the activation (and the centring) happen
        GetWindowRect(box, &rect);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(10);
    }
  });
  EXPECT_EQ(util::message_box(owner, text, MB_OK), IDOK);
  closer.join();
  return rect;
}

RECT work_area() {
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

TEST(MessageBoxPlacement, CentredOnAVisibleOwnerInsideTheWorkArea) {
  HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 300,
                               200, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  const RECT centred = box_rect_for(owner, "centred");
  EXPECT_NEAR((centred.left + centred.right) / 2, 400, 1);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, 250, 1);

  // Near the bottom-right corner the box is pushed in, not centred.
  const RECT area = work_area();
  SetWindowPos(owner, nullptr, area.right - 60, area.bottom - 30, 40, 20, SWP_NOZORDER);
  const RECT pushed = box_rect_for(owner, "pushed in");
  EXPECT_EQ(pushed.right, area.right);
  EXPECT_EQ(pushed.bottom, area.bottom);
  DestroyWindow(owner);
}

TEST(MessageBoxPlacement, NoHookOutlivesItsBox) {
  // A box with a hidden owner is left where Windows puts it; in every case
  // no hook remains, so a later activation of a dialog is not moved.
  HWND hidden = CreateWindowExW(0, L"STATIC", L"hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  box_rect_for(hidden, "hidden owner");
  box_rect_for(nullptr, "no owner");
  HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100,
                               100, 50, 50, nullptr, nullptr, nullptr, nullptr);
  box_rect_for(owner, "centred once");
  HWND dialog = CreateWindowExW(0, L"#32770", L"Vorlapan", WS_POPUP | WS_VISIBLE, 600, 500, 80, 40,
                                nullptr, nullptr, nullptr, nullptr);
  RECT rect;
  GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.left, 600);
  EXPECT_EQ(rect.top, 500);
  DestroyWindow(dialog);
  DestroyWindow(owner);
  DestroyWindow(hidden);
}

// A window that answers each WM_APP+1 with a box of its own, as a dialog
// answers a failure it is told of, and notes when WM_APP+2 comes.
class BoxOnEachPost {
 public:
  static constexpr UINT OPEN = WM_APP + 1;
  static constexpr UINT DONE = WM_APP + 2;
  BoxOnEachPost() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VorlapanTestBoxOnEachPost";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"owner", WS_POPUP | WS_VISIBLE,
                           200, 200, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~BoxOnEachPost() { DestroyWindow(hwnd); }
  HWND hwnd = nullptr;
  std::atomic<int> refused = 0;
  std::atomic<bool> done = false;
  bool nested = false;

 private:
  // A box opened here that takes the next post would open one more for
  // each post after it; one such box is enough to see.
  void on_open(HWND window) {
    if (depth_ > 0) {
      nested = true;
      return;
    }
    ++depth_;
    if (util::message_box(window, "again", MB_OK) == 0) ++refused;
    --depth_;
  }
  int depth_ = 0;

  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<BoxOnEachPost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == OPEN) self->on_open(window);
    if (self && message == DONE) self->done = true;
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

std::vector<HWND> visible_boxes(DWORD thread) {
  std::vector<HWND> boxes;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM out) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) == L"#32770" && IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

TEST(MessageBoxOwner, ShowsOneBoxWhateverIsPostedWhileItIsUp) {
  BoxOnEachPost owner;
  ASSERT_TRUE(owner.hwnd);
  constexpr int POSTS = 2000;
  std::size_t boxes_seen = 0;
  std::thread poster([&] {
    const DWORD thread = GetWindowThreadProcessId(owner.hwnd, nullptr);
    for (int i = 0; i < 1000 && visible_boxes(thread).empty(); ++i) Sleep(10);
    for (int i = 0; i < POSTS; ++i) PostMessageW(owner.hwnd, BoxOnEachPost::OPEN, 0, 0);
    PostMessageW(owner.hwnd, BoxOnEachPost::DONE, 0, 0);
    for (int i = 0; i < 3000 && !owner.done; ++i) Sleep(10);
    const std::vector<HWND> boxes = visible_boxes(thread);
    boxes_seen = boxes.size();
    for (const HWND box : boxes) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(util::message_box(owner.hwnd, "first", MB_OK), IDOK);
  poster.join();
  EXPECT_TRUE(owner.done);
  EXPECT_FALSE(owner.nested);
  EXPECT_EQ(boxes_seen, 1u);
  EXPECT_EQ(owner.refused.load(), POSTS);

  // Once it is closed, the next one is shown again.
  std::thread closer([&] {
    const DWORD thread = GetWindowThreadProcessId(owner.hwnd, nullptr);
    for (int i = 0; i < 1000; ++i) {
      if (const auto boxes = visible_boxes(thread); !boxes.empty()) {
        PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(10);
    }
  });
  EXPECT_EQ(util::message_box(owner.hwnd, "after", MB_OK), IDOK);
  closer.join();
}

TEST(Utf16, ConversionsReplaceWhatCannotBeCarried) {
  EXPECT_EQ(win::to_utf16("タブ1 😀"), L"タブ1 \U0001F600");
  EXPECT_EQ(win::to_utf8(L"タブ1 \U0001F600"), "タブ1 😀");
  EXPECT_EQ(win::to_utf8(std::wstring(1, wchar_t(0xD800)) + L"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(win::to_utf8(std::wstring(1, wchar_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(win::to_utf16("a\xFF"
                          "b"),
            L"a\uFFFDb");
  // A cut sequence is one character; bytes that begin none are one each.
  EXPECT_EQ(win::to_utf16("a\xE3\x81"), L"a\uFFFD");
  EXPECT_EQ(win::to_utf16("\xF0\x9F\x98" "b\xED\xA0\x80"), L"\uFFFDb\uFFFD\uFFFD\uFFFD");
}

}  // namespace
