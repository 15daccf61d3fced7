// The hook procedures called as Windows calls them, with the desktop's real
// windows under the points; the hook thread started for real; the thread
// messages, and the main window's watchdog and open-key switch that send them.
#include "app/window/hook.h"

#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/win/handle.h"
#include "app/win/text.h"
#include "app/window/window.h"
#include "tests/app/support.h"

namespace {

using namespace std::chrono_literals;

// Polls until the condition holds, dispatching this thread's messages.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds patience = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
}

// A plain window of this program (a static control would be transparent to
// WindowFromPoint).
struct Window {
  Window(DWORD ex_style, DWORD style, RECT r, HWND parent = nullptr) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassW(&wc);  // fails harmlessly once registered
    hwnd =
        CreateWindowExW(ex_style, CLASS_NAME, L"hook test", style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, nullptr, wc.hInstance, nullptr);
  }
  ~Window() {
    if (hwnd) DestroyWindow(hwnd);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  static constexpr wchar_t CLASS_NAME[] = L"VorlapanHookTest";
  HWND hwnd = nullptr;
};

// The posts a window received: (wParam, lParam) of each.
std::vector<std::pair<WPARAM, LPARAM>> take_posts(HWND window, UINT message) {
  std::vector<std::pair<WPARAM, LPARAM>> posts;
  MSG msg;
  while (PeekMessageW(&msg, window, message, message, PM_REMOVE))
    posts.emplace_back(msg.wParam, msg.lParam);
  return posts;
}

using test::take_thread_messages;

std::wstring image_name_of_process(DWORD process_id) {
  win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  wchar_t image[1024];
  DWORD length = 1024;
  if (!process || !QueryFullProcessImageNameW(process.get(), 0, image, &length)) return {};
  const std::wstring path(image, length);
  return path.substr(path.find_last_of(L"\\/") + 1);
}

std::string ascii_upper(std::wstring_view name) {
  std::string out = win::to_utf8(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

LPARAM packed(int x, int y) { return static_cast<LPARAM>(static_cast<LONG>(MAKELONG(x, y))); }

// The hook procedures run on the test's thread with its own hook state; a
// message-only window stands for the main window.
class HookProcs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.hwnd);
    ASSERT_TRUE(own_.hwnd);
    hook::this_thread_state() = hook::HookState{};
    hook::MAIN_WINDOW = main_.hwnd;
    // A window of another program: the taskbar of the desktop's shell.
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_TRUE(taskbar) << "no taskbar on this desktop";
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(taskbar, &bar));
    other_point_ = POINT{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    DWORD process_id = 0;
    GetWindowThreadProcessId(GetAncestor(WindowFromPoint(other_point_), GA_ROOT), &process_id);
    ASSERT_NE(process_id, 0u);
    ASSERT_NE(process_id, GetCurrentProcessId());
    other_name_ = ascii_upper(image_name_of_process(process_id));
    ASSERT_FALSE(other_name_.empty());
  }

  void TearDown() override {
    hook::this_thread_state() = hook::HookState{};
    hook::MAIN_WINDOW = nullptr;
  }

  static LRESULT mouse(UINT message, POINT point, DWORD flags = 0, int code = HC_ACTION) {
    MSLLHOOKSTRUCT info{};
    info.pt = point;
    info.flags = flags;
    return hook::mouse_proc(code, message, reinterpret_cast<LPARAM>(&info));
  }

  static LRESULT key(UINT message, DWORD vk, DWORD time, DWORD flags = 0, int code = HC_ACTION) {
    KBDLLHOOKSTRUCT info{};
    info.vkCode = vk;
    info.time = time;
    info.flags = flags;
    return hook::keyboard_proc(code, message, reinterpret_cast<LPARAM>(&info));
  }

  std::vector<std::pair<WPARAM, LPARAM>> toggles() const {
    return take_posts(main_.hwnd, hook::WM_APP_TOGGLE);
  }

  static hook::HookState& state() { return hook::this_thread_state(); }

  Window main_{0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE};
  Window own_{WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250}};
  const POINT own_point_{150, 150};
  POINT other_point_{};
  std::string other_name_;
};

using Posts = std::vector<std::pair<WPARAM, LPARAM>>;

TEST_F(HookProcs, AMiddleClickOverAnotherProgramIsSwallowedAndSummonsAtThePoint) {
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 1);
  EXPECT_EQ(toggles(), (Posts{{1, packed(other_point_.x, other_point_.y)}}));
  EXPECT_EQ(mouse(WM_MBUTTONUP, POINT{5, 5}), 1);
  EXPECT_EQ(mouse(WM_MBUTTONUP, other_point_), 0);

  // Left of and above the screen: the point's words come out signed.
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, POINT{-5, -7}), 1);
  const Posts posts = toggles();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].second, packed(-5, -7));
  EXPECT_LT(posts[0].second, 0);
  EXPECT_EQ(GET_X_LPARAM(posts[0].second), -5);
  EXPECT_EQ(GET_Y_LPARAM(posts[0].second), -7);
}

TEST_F(HookProcs, AMiddleClickOverAListedProgramReachesIt) {
  hook::set_exclusions({"other.exe", other_name_});
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 0);
  EXPECT_EQ(mouse(WM_MBUTTONUP, other_point_), 0);
  EXPECT_TRUE(toggles().empty());
}

TEST_F(HookProcs, TheOwnProgramIsNeverPassedThroughNorCached) {
  const std::string own_name = ascii_upper(image_name_of_process(GetCurrentProcessId()));
  hook::set_exclusions({own_name});
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, own_point_), 1);
  EXPECT_EQ(mouse(WM_MBUTTONUP, own_point_), 1);
  EXPECT_EQ(toggles(), (Posts{{1, packed(own_point_.x, own_point_.y)}}));
  EXPECT_EQ(hook::is_excluded_at(own_point_.x, own_point_.y, state()), hook::Verdict::own_process);
  EXPECT_EQ(state().verdicts.size(), 0u);
}

TEST_F(HookProcs, AChangedListCountsFromTheNextPressAlsoForCachedPrograms) {
  window::WindowState window_state;
  window_state.hook_thread_id = GetCurrentThreadId();
  auto deliver = [&](std::vector<std::string> list) {
    window::send_hook_exclusions(window_state, std::move(list));
    const std::vector<MSG> posted = take_thread_messages(hook::WM_APP_HOOK_EXCLUSIONS);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0u);
    hook::on_thread_message(posted[0]);
  };
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 1);  // summons, and the verdict is cached
  mouse(WM_MBUTTONUP, other_point_);
  EXPECT_EQ(state().verdicts.size(), 1u);
  deliver({other_name_});
  EXPECT_EQ(state().exclusions, std::vector<std::string>{other_name_});
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 0);
  mouse(WM_MBUTTONUP, other_point_);
  deliver({});
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 1);
  EXPECT_EQ(toggles().size(), 2u);
}

TEST_F(HookProcs, AListPostedByAnyoneElseChangesNothing) {
  hook::set_exclusions({other_name_});
  mouse(WM_MBUTTONDOWN, other_point_);
  mouse(WM_MBUTTONUP, other_point_);
  ASSERT_EQ(state().verdicts.size(), 1u);
  // Made-up values, and a real list of this process that was never boxed.
  std::vector<std::string> not_boxed = {"nothing.exe"};
  const LPARAM made_up[] = {0, 1, -1, static_cast<LPARAM>(0xDEADBEEF),
                            reinterpret_cast<LPARAM>(&not_boxed)};
  for (const LPARAM lparam : made_up)
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), hook::WM_APP_HOOK_EXCLUSIONS, 0, lparam));
  const std::vector<MSG> posted = take_thread_messages(hook::WM_APP_HOOK_EXCLUSIONS);
  ASSERT_EQ(posted.size(), std::size(made_up));
  for (const MSG& msg : posted) hook::on_thread_message(msg);
  EXPECT_EQ(state().exclusions, std::vector<std::string>{other_name_});
  EXPECT_EQ(state().verdicts.size(), 1u);
  EXPECT_EQ(not_boxed, std::vector<std::string>{"nothing.exe"});
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 0);
}

TEST_F(HookProcs, InjectedAndNonActionEventsPassUntouchedButCount) {
  struct Case {
    const char* name;
    int code;
    UINT message;
    DWORD flags;
  };
  const Case cases[] = {
      {"injected middle press", HC_ACTION, WM_MBUTTONDOWN, LLMHF_INJECTED},
      {"injected middle release", HC_ACTION, WM_MBUTTONUP, LLMHF_INJECTED},
      {"lower-integrity injected press", HC_ACTION, WM_MBUTTONDOWN,
       LLMHF_INJECTED | LLMHF_LOWER_IL_INJECTED},
      {"another hook code", HC_NOREMOVE, WM_MBUTTONDOWN, 0},
      {"a move", HC_ACTION, WM_MOUSEMOVE, 0},
      {"a left press", HC_ACTION, WM_LBUTTONDOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t before = hook::MOUSE_EVENTS.load();
    EXPECT_EQ(mouse(c.message, other_point_, c.flags, c.code), 0);
    EXPECT_EQ(hook::MOUSE_EVENTS.load(), before + 1);
    EXPECT_TRUE(toggles().empty());
  }
  // An injected release does not take the place of the swallowed press's own.
  EXPECT_EQ(mouse(WM_MBUTTONDOWN, other_point_), 1);
  EXPECT_EQ(mouse(WM_MBUTTONUP, other_point_, LLMHF_INJECTED), 0);
  EXPECT_EQ(mouse(WM_MBUTTONUP, other_point_), 1);
}

TEST_F(HookProcs, DoubleCtrlPostsOneToggleAndPassesEveryKey) {
  struct Key {
    UINT message;
    DWORD vk;
    DWORD time;
    DWORD flags = 0;
    int code = HC_ACTION;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::size_t toggles;
  };
  const Case cases[] = {
      {"left, then right Ctrl, the second with Alt held",
       {{WM_KEYDOWN, VK_LCONTROL, 1000},
        {WM_KEYUP, VK_LCONTROL, 1100},
        {WM_SYSKEYDOWN, VK_RCONTROL, 1200}},
       1},
      {"the generic Ctrl, high bits in the key code",
       {{WM_KEYDOWN, VK_CONTROL | 0x10000, 1000},
        {WM_KEYUP, VK_CONTROL | 0x10000, 1100},
        {WM_KEYDOWN, VK_CONTROL | 0x10000, 1200}},
       1},
      {"released with Alt held",
       {{WM_KEYDOWN, VK_LCONTROL, 1000},
        {WM_SYSKEYUP, VK_LCONTROL, 1100},
        {WM_KEYDOWN, VK_LCONTROL, 1200}},
       1},
      {"injected",
       {{WM_KEYDOWN, VK_LCONTROL, 1000, LLKHF_INJECTED},
        {WM_KEYUP, VK_LCONTROL, 1100, LLKHF_INJECTED},
        {WM_KEYDOWN, VK_LCONTROL, 1200, LLKHF_INJECTED}},
       0},
      {"another hook code",
       {{WM_KEYDOWN, VK_LCONTROL, 1000, 0, HC_NOREMOVE},
        {WM_KEYUP, VK_LCONTROL, 1100, 0, HC_NOREMOVE},
        {WM_KEYDOWN, VK_LCONTROL, 1200, 0, HC_NOREMOVE}},
       0},
      {"Ctrl+C in between",
       {{WM_KEYDOWN, VK_LCONTROL, 1000},
        {WM_KEYUP, VK_LCONTROL, 1100},
        {WM_KEYDOWN, 'C', 1150},
        {WM_KEYDOWN, VK_LCONTROL, 1200}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().input = hook::InputState{};
    const std::uint32_t before = hook::KBD_EVENTS.load();
    for (const Key& k : c.keys) EXPECT_EQ(key(k.message, k.vk, k.time, k.flags, k.code), 0);
    EXPECT_EQ(hook::KBD_EVENTS.load(), before + c.keys.size());
    EXPECT_EQ(toggles(), Posts(c.toggles, {0, 0}));
  }
}

TEST_F(HookProcs, AClickBetweenTheCtrlPressesCancelsThem) {
  key(WM_KEYDOWN, VK_LCONTROL, 1000);
  key(WM_KEYUP, VK_LCONTROL, 1050);
  mouse(WM_LBUTTONDOWN, other_point_);
  key(WM_KEYDOWN, VK_LCONTROL, 1100);
  EXPECT_TRUE(toggles().empty());
  // An injected click does not.
  key(WM_KEYUP, VK_LCONTROL, 1150);
  mouse(WM_LBUTTONDOWN, other_point_, LLMHF_INJECTED);
  key(WM_KEYDOWN, VK_LCONTROL, 1200);
  EXPECT_EQ(toggles(), (Posts{{0, 0}}));
}

TEST_F(HookProcs, ThreadMessagesSwitchTheHooks) {
  auto handle = [](UINT message, WPARAM wparam) {
    MSG msg{};
    msg.message = message;
    msg.wParam = wparam;
    hook::on_thread_message(msg);
  };
  state().input.detector = hook::Detector{2, 1100};
  handle(hook::WM_APP_HOOK_OPEN_KEY, 1);
  EXPECT_TRUE(state().double_ctrl);
  EXPECT_TRUE(state().mouse_hook);
  EXPECT_TRUE(state().kbd_hook);
  EXPECT_EQ(state().input.detector, (hook::Detector{0, 1100}));

  handle(hook::WM_APP_HOOK_REINSTALL, 0);
  EXPECT_TRUE(state().double_ctrl);
  EXPECT_TRUE(state().mouse_hook);
  EXPECT_TRUE(state().kbd_hook);

  // A program not started for the tests keeps its hooks.
  state().drop_allowed = false;
  handle(hook::WM_APP_HOOK_DROP, 0);
  EXPECT_TRUE(state().mouse_hook);
  EXPECT_TRUE(state().kbd_hook);
  state().drop_allowed = true;
  handle(hook::WM_APP_HOOK_DROP, 0);
  EXPECT_FALSE(state().mouse_hook);
  EXPECT_FALSE(state().kbd_hook);

  for (const WPARAM off : {WPARAM{0}, WPARAM{2}}) {
    handle(hook::WM_APP_HOOK_OPEN_KEY, off);
    EXPECT_FALSE(state().double_ctrl);
    EXPECT_TRUE(state().mouse_hook);
    EXPECT_FALSE(state().kbd_hook);
  }
  hook::uninstall();
}

// --- The hook thread ------------------------------------------------------------

bool send_inputs(std::vector<INPUT> inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

INPUT key_input(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT still_mouse_move() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;  // by (0, 0): the pointer stays where it is
  return input;
}

// A key press and a mouse move, in this order; once the mouse hook has seen
// the move, the keyboard hook has had its turn at the key.
struct Seen {
  bool key = false;
  bool move = false;
};
Seen key_then_move(std::chrono::milliseconds patience = 2s) {
  const std::uint32_t keys = hook::KBD_EVENTS.load();
  const std::uint32_t moves = hook::MOUSE_EVENTS.load();
  Seen seen;
  if (!send_inputs({key_input(VK_F24, false), key_input(VK_F24, true), still_mouse_move()}))
    return seen;
  seen.move = eventually([&] { return hook::MOUSE_EVENTS.load() != moves; }, patience);
  seen.key = hook::KBD_EVENTS.load() != keys;
  return seen;
}

class HookThread : public testing::Test {
 protected:
  void TearDown() override {
    if (thread_id_) {
      win::UniqueHandle thread(OpenThread(SYNCHRONIZE, FALSE, thread_id_));
      PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
      if (thread) WaitForSingleObject(thread.get(), 5000);
    }
    hook::MAIN_WINDOW = nullptr;
  }
  Window main_{0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE};
  std::uint32_t thread_id_ = 0;
};

TEST_F(HookThread, RunsAtTheHighestPriorityWithTheKeyboardHookOnlyForDoubleCtrl) {
  thread_id_ = hook::start(main_.hwnd, hook::HookConfig{{}, false});
  ASSERT_NE(thread_id_, 0u);
  EXPECT_EQ(hook::MAIN_WINDOW.load(), main_.hwnd);
  {
    win::UniqueHandle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, thread_id_));
    ASSERT_TRUE(thread);
    EXPECT_EQ(GetThreadPriority(thread.get()), THREAD_PRIORITY_HIGHEST);
  }
  Seen seen = key_then_move();
  ASSERT_TRUE(seen.move) << "the mouse hook saw nothing";
  EXPECT_FALSE(seen.key) << "a keyboard hook exists without double Ctrl";

  ASSERT_TRUE(PostThreadMessageW(thread_id_, hook::WM_APP_HOOK_OPEN_KEY, 1, 0));
  // The hooks are swapped while input may arrive; a round can miss them.
  EXPECT_TRUE(eventually([] { return key_then_move(300ms).key; }))
      << "double Ctrl switched on, yet no keyboard hook";
  ASSERT_TRUE(PostThreadMessageW(thread_id_, hook::WM_APP_HOOK_OPEN_KEY, 0, 0));
  EXPECT_TRUE(eventually([] {
    const Seen s = key_then_move(300ms);
    return s.move && !s.key;
  })) << "double Ctrl switched off, yet the keyboard hook stayed";
}

TEST_F(HookThread, StartsWithTheKeyboardHookForDoubleCtrl) {
  thread_id_ = hook::start(main_.hwnd, hook::HookConfig{{"a.exe"}, true});
  ASSERT_NE(thread_id_, 0u);
  const Seen seen = key_then_move();
  EXPECT_TRUE(seen.move);
  EXPECT_TRUE(seen.key);
}

// --- The main window's side ------------------------------------------------------

class WindowSide : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.hwnd);
    state_.hwnd = main_.hwnd;
    state_.hook_thread_id = GetCurrentThreadId();
    take_thread_messages(hook::WM_APP_HOOK_REINSTALL);
    take_thread_messages(hook::WM_APP_HOOK_OPEN_KEY);
  }
  void TearDown() override {
    UnregisterHotKey(main_.hwnd, window::HOTKEY_OPEN);
    UnregisterHotKey(probe_.hwnd, PROBE_HOTKEY);
  }

  static POINT cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
  }

  static std::uint32_t last_input() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    GetLastInputInfo(&info);
    return info.dwTime;
  }

  std::size_t reinstalls_asked() {
    return take_thread_messages(hook::WM_APP_HOOK_REINSTALL).size();
  }

  // Whether another window can have the combination as its hot-key now.
  bool combo_taken(const model::OpenKeyCombo& combo) {
    if (!RegisterHotKey(probe_.hwnd, PROBE_HOTKEY, combo.modifiers | MOD_NOREPEAT, combo.vk))
      return true;
    UnregisterHotKey(probe_.hwnd, PROBE_HOTKEY);
    return false;
  }

  static constexpr int PROBE_HOTKEY = 77;
  Window main_{WS_EX_TOOLWINDOW, WS_POPUP, RECT{0, 0, 10, 10}};
  Window probe_{WS_EX_TOOLWINDOW, WS_POPUP, RECT{0, 0, 10, 10}};
  window::WindowState state_;
};

TEST_F(WindowSide, TheWatchdogAsksForNewHooksWhenInputWentUnseen) {
  const POINT c = cursor();
  state_.change_config().settings.open_key = model::OpenKeyOff{};
  // The cursor is elsewhere than at the last tick, and no mouse event came.
  state_.cursor_watch = hook::CursorWatch{true, c.x + 3, c.y, hook::MOUSE_EVENTS.load()};
  window::on_hook_watchdog(state_);
  EXPECT_EQ(reinstalls_asked(), 1u);
  EXPECT_EQ(state_.cursor_watch, (hook::CursorWatch{true, c.x, c.y, hook::MOUSE_EVENTS.load()}));
  EXPECT_FALSE(state_.hook_watch.seen) << "the keyboard sample is kept only for double Ctrl";
  window::on_hook_watchdog(state_);
  EXPECT_EQ(reinstalls_asked(), 0u);

  // With double Ctrl: the system saw input since the last tick, neither hook did.
  state_.change_config().settings.open_key = model::OpenKeyDoubleCtrl{};
  state_.hook_watch = hook::HookWatch{
      true, c.x, c.y, last_input() - 1, hook::MOUSE_EVENTS.load(), hook::KBD_EVENTS.load()};
  window::on_hook_watchdog(state_);
  EXPECT_EQ(reinstalls_asked(), 1u);
  EXPECT_EQ(state_.hook_watch.last_input, last_input());
}

TEST_F(WindowSide, SwitchingTheOpenKeyMovesTheHotKeyAndTellsTheHookThread) {
  const model::OpenKeyCombo f13{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F13};
  const model::OpenKeyCombo f14{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F14};
  struct Case {
    const char* name;
    model::OpenKey old_key;
    model::OpenKey new_key;
    bool f13_taken;
    bool f14_taken;
    std::vector<WPARAM> posted;
  };
  const Case cases[] = {
      {"one combination to another", f13, f14, false, true, {0}},
      {"a combination to double Ctrl", f13, model::OpenKeyDoubleCtrl{}, false, false, {1}},
      {"double Ctrl to off", model::OpenKeyDoubleCtrl{}, model::OpenKeyOff{}, false, false, {0}},
      {"off to a combination", model::OpenKeyOff{}, f14, false, true, {0}},
      {"double Ctrl to a combination", model::OpenKeyDoubleCtrl{}, f13, true, false, {0}},
      {"unchanged", f13, f13, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnregisterHotKey(main_.hwnd, window::HOTKEY_OPEN);
    // As the window has it after start-up.
    if (const auto* combo = std::get_if<model::OpenKeyCombo>(&c.old_key)) {
      ASSERT_TRUE(RegisterHotKey(main_.hwnd, window::HOTKEY_OPEN, combo->modifiers | MOD_NOREPEAT,
                                 combo->vk));
    }
    window::apply_open_key(state_, c.old_key, c.new_key);
    EXPECT_EQ(combo_taken(f13), c.f13_taken);
    EXPECT_EQ(combo_taken(f14), c.f14_taken);
    std::vector<WPARAM> posted;
    for (const MSG& msg : take_thread_messages(hook::WM_APP_HOOK_OPEN_KEY)) {
      posted.push_back(msg.wParam);
      EXPECT_EQ(msg.lParam, 0);
    }
    EXPECT_EQ(posted, c.posted);
  }
}

// Reads the text of the first message box of this process that comes up and
// closes it.
std::string close_next_box() {
  for (int i = 0; i < 500; ++i) {
    if (HWND box = FindWindowW(L"#32770", L"Vorlapan")) {
      std::wstring text;
      EnumChildWindows(
          box,
          [](HWND child, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(child, name, 16);
            wchar_t buffer[512] = {};
            if (std::wstring_view(name) == L"Static" && GetWindowTextW(child, buffer, 512) > 0)
              *reinterpret_cast<std::wstring*>(out) += buffer;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&text));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return win::to_utf8(text);
    }
    Sleep(10);
  }
  return "no box";
}

TEST_F(WindowSide, AHotKeyThatCannotBeHadIsReported) {
  const model::OpenKeyCombo taken{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F15};
  ASSERT_TRUE(RegisterHotKey(probe_.hwnd, PROBE_HOTKEY, taken.modifiers | MOD_NOREPEAT, taken.vk));
  std::string text;
  std::thread closer([&text] { text = close_next_box(); });
  window::apply_open_key(state_, model::OpenKeyOff{}, taken);
  closer.join();
  EXPECT_EQ(text, "開くキーの組み合わせを登録できませんでした。設定で変えてください。");
  EXPECT_EQ(state_.modal_depth, 0);
  EXPECT_EQ(take_thread_messages(hook::WM_APP_HOOK_OPEN_KEY).size(), 1u);
}

}  // namespace
