// Typing for key and text tiles: the records a combination becomes, the wait
// for another program in front, the refusal to type into this program, and
// pastes through the clipboard with the user's contents put back. SendInput
// is replaced by a recorder, so nothing is typed into the desktop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "app/launch/launch.h"
#include "app/win/util.h"
#include "app/win/error.h"
#include "app/win/text.h"
#include "core/keys.h"
#include "tests/app/support.h"

namespace {

// One record as the tests compare it.
struct Key {
  WORD vk;
  DWORD flags;
  bool operator==(const Key&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Key& key) {
  return out << "{vk " << key.vk << ", flags " << key.flags << "}";
}
using Keys = std::vector<Key>;

constexpr DWORD UP = KEYEVENTF_KEYUP;
constexpr DWORD EXT = KEYEVENTF_EXTENDEDKEY;

Keys keys_of(const INPUT* records, UINT count) {
  Keys keys;
  for (UINT i = 0; i < count; ++i) keys.push_back({records[i].ki.wVk, records[i].ki.dwFlags});
  return keys;
}

std::optional<std::wstring> clipboard_text() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::wstring> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = std::wstring(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void copy_text(HWND owner, std::wstring_view text) {
  const std::wstring terminated(text);
  const std::size_t size = (terminated.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(memory), terminated.c_str(), size);
  GlobalUnlock(memory);
  for (int i = 0; i < 100 && !OpenClipboard(owner); ++i) Sleep(10);
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

using test::message_window;

// Every SendInput call of the senders, from whichever thread, with the text
// that was on the clipboard at that moment.
struct Typed {
  Keys keys;
  std::optional<std::wstring> clipboard;
};
struct InputRecorder {
  std::mutex mutex;
  std::vector<Typed> calls;
  DWORD fail_with = 0;                       // SendInput inserts nothing
  std::function<void(const Keys&)> on_call;  // what "the user" does meanwhile
  std::vector<DWORD> fronts;                 // the processes in front, in turn
  std::atomic<int> looks = 0;

  void reset() {
    std::lock_guard lock(mutex);
    calls.clear();
    fail_with = 0;
    on_call = nullptr;
    fronts.clear();
    looks = 0;
  }
  std::vector<Typed> taken() {
    std::lock_guard lock(mutex);
    return calls;
  }
} recorder;

UINT WINAPI record_input(UINT count, LPINPUT records, int size) {
  EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
  const Keys keys = keys_of(records, count);
  std::function<void(const Keys&)> on_call;
  DWORD fail_with = 0;
  {
    std::lock_guard lock(recorder.mutex);
    recorder.calls.push_back({keys, clipboard_text()});
    on_call = recorder.on_call;
    fail_with = recorder.fail_with;
  }
  if (on_call) on_call(keys);
  if (fail_with) {
    SetLastError(fail_with);
    return 0;
  }
  return count;
}

DWORD own_process() { return GetCurrentProcessId(); }
// Any id but ours and 0.
DWORD other_process() { return GetCurrentProcessId() + 4; }

// The processes of recorder.fronts in turn, the last one for good.
DWORD scripted_front() {
  std::lock_guard lock(recorder.mutex);
  const std::size_t look = static_cast<std::size_t>(recorder.looks++);
  if (recorder.fronts.empty()) return 0;
  return recorder.fronts[std::min(look, recorder.fronts.size() - 1)];
}

launch::InputCalls recording(DWORD (*front)() = other_process) {
  launch::InputCalls calls;
  calls.send_input = record_input;
  calls.foreground_process = front;
  return calls;
}

const Keys CTRL_V = {{VK_LCONTROL, 0}, {'V', 0}, {'V', UP}, {VK_LCONTROL, UP}};
const Keys ENTER = {{VK_RETURN, 0}, {VK_RETURN, UP}};

model::Item tile(model::ItemKind kind, std::string name, std::string target) {
  model::Item item;
  item.kind = kind;
  item.name = std::move(name);
  item.target = std::move(target);
  return item;
}

using test::ErrorWindow;

// Polls for up to five seconds. Meanwhile it answers the messages other
// threads send to the test's windows: emptying the clipboard sends one to its
// owner and waits for the answer.
bool wait_for(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(10);
  }
  return condition();
}

// --- The records of a combination -------------------------------------------

TEST(SendKeysChords, ACombinationBecomesKeyboardRecordsInEventOrder) {
  const struct {
    const char* text;
    Keys keys;
  } cases[] = {
      {"Ctrl+Shift+Esc",
       {{VK_LCONTROL, 0},
        {VK_LSHIFT, 0},
        {VK_ESCAPE, 0},
        {VK_ESCAPE, UP},
        {VK_LSHIFT, UP},
        {VK_LCONTROL, UP}}},
      {"Win+E", {{VK_LWIN, EXT}, {'E', 0}, {'E', UP}, {VK_LWIN, EXT | UP}}},
      {"alt+Delete", {{VK_LMENU, 0}, {VK_DELETE, EXT}, {VK_DELETE, EXT | UP}, {VK_LMENU, UP}}},
      {"Enter", {{VK_RETURN, 0}, {VK_RETURN, UP}}},
      {" A + B ", {{'A', 0}, {'A', UP}, {'B', 0}, {'B', UP}}},
      {"Shift", {{VK_LSHIFT, 0}, {VK_LSHIFT, UP}}},
  };
  for (const auto& c : cases) {
    const auto records = launch::parse_key_chords(c.text);
    ASSERT_TRUE(records) << c.text << ": " << records.error();
    EXPECT_EQ(keys_of(records->data(), static_cast<UINT>(records->size())), c.keys) << c.text;
    for (const INPUT& record : *records) {
      EXPECT_EQ(record.type, static_cast<DWORD>(INPUT_KEYBOARD));
      EXPECT_EQ(record.ki.wScan, 0);
      EXPECT_EQ(record.ki.time, 0u);
      EXPECT_EQ(record.ki.dwExtraInfo, 0u);
    }
  }
}

TEST(SendKeysChords, ATextThatIsNoCombinationGivesItsError) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "キーを入力してください"},          {"   ", "キーを入力してください"},
      {"Ctrl+", "知らないキー名です: "},       {"A+Ctrl", "修飾キーは先頭に書いてください: Ctrl"},
      {"Ctrl+Foo", "知らないキー名です: Foo"},
  };
  for (const auto& c : cases) {
    const auto records = launch::parse_key_chords(c.text);
    ASSERT_FALSE(records) << c.text;
    EXPECT_EQ(records.error(), c.error) << c.text;
  }
}

// --- Waiting for another program in front -----------------------------------

class Typing : public testing::Test {
 protected:
  void SetUp() override { recorder.reset(); }
  void TearDown() override { recorder.reset(); }
};

TEST_F(Typing, KeysGoInOneCallOnceAnotherProgramIsInFront) {
  recorder.fronts = {own_process(), 0, own_process(), other_process()};
  EXPECT_TRUE(launch::send_keys(tile(model::ItemKind::keys, "", "Ctrl+Shift+Esc"),
                                recording(scripted_front)));
  EXPECT_EQ(recorder.looks, 4);  // no window in front is not "another program" either
  const auto typed = recorder.taken();
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].keys.size(), 6u);
}

TEST_F(Typing, AProgramAlreadyInFrontIsLookedAtOnce) {
  recorder.fronts = {other_process()};
  EXPECT_TRUE(launch::wait_not_foreground(recording(scripted_front)));
  EXPECT_EQ(recorder.looks, 1);
}

TEST_F(Typing, ThisProgramStayingInFrontSendsNothing) {
  for (DWORD front : {own_process(), DWORD{0}}) {
    recorder.reset();
    recorder.fronts = {front};
    const auto sent =
        launch::send_keys(tile(model::ItemKind::keys, "", "Enter"), recording(scripted_front));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), launch::STILL_IN_FRONT_TEXT);
    // It kept looking for the half second, a look every 10 ms at most.
    EXPECT_GT(recorder.looks, 1);
    EXPECT_LE(recorder.looks, 51);
    EXPECT_TRUE(recorder.taken().empty());
  }
}

TEST_F(Typing, AFailedInjectionGivesTheSystemsReason) {
  recorder.fail_with = ERROR_ACCESS_DENIED;
  const auto sent = launch::send_keys(tile(model::ItemKind::keys, "", "Ctrl+A"), recording());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), win::system_message(ERROR_ACCESS_DENIED));
}

// --- The windows really in front --------------------------------------------

// The build gives the probe's path as the Linux side sees it.
std::wstring edit_probe_path() {
  std::string path = VORLAPAN_EDIT_PROBE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return L"Z:" + win::to_utf16(path);
}

// Another program with a window, ended when it goes.
struct OtherProgram {
  OtherProgram() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + edit_probe_path() + L"\"";
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
      return;
    wait_for([&] {
      window = find_window();
      return window != nullptr;
    });
  }
  ~OtherProgram() {
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  HWND find_window() const {
    for (HWND w = FindWindowW(L"VorlapanEditProbe", nullptr); w;
         w = FindWindowExW(nullptr, w, L"VorlapanEditProbe", nullptr)) {
      DWORD id = 0;
      GetWindowThreadProcessId(w, &id);
      if (id == process.dwProcessId) return w;
    }
    return nullptr;
  }
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

// A visible window of the test process: this program in front.
struct OwnWindow {
  OwnWindow() {
    hwnd = CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  }
  ~OwnWindow() { DestroyWindow(hwnd); }
  bool in_front() const {
    SetForegroundWindow(hwnd);
    return wait_for([&] { return GetForegroundWindow() == hwnd; });
  }
  HWND hwnd;
};

TEST_F(Typing, AnotherProgramsWindowInFrontEndsTheWait) {
  OtherProgram other;
  ASSERT_TRUE(other.window) << "the probe did not start";
  SetForegroundWindow(other.window);
  ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == other.window; }));
  EXPECT_TRUE(launch::wait_not_foreground());
}

// The remembered window is gone and the launcher stayed in front (pinned,
// or a tile that keeps it open): an Enter tile must not press Enter on the
// launcher, which would launch the same tile again and again.
TEST_F(Typing, NothingIsTypedIntoThisProgram) {
  OwnWindow own;
  ASSERT_TRUE(own.in_front());
  const HWND user = message_window();
  copy_text(user, L"ユーザーの内容");
  const DWORD before = GetClipboardSequenceNumber();
  ErrorWindow window;
  {
    const launch::LauncherHandle launcher =
        launch::start(window.hwnd, recording(launch::real_input_calls().foreground_process));
    launch::send_keys_or_text(launcher, tile(model::ItemKind::keys, "改行", "Enter"));
    model::Item text = tile(model::ItemKind::text, "挨拶\n文", "こんにちは");
    text.text_send.enter_at_end = true;
    launch::send_keys_or_text(launcher, text);
    const auto errors = window.errors(2);
    ASSERT_EQ(errors.size(), 2u);
    const std::string expected[] = {
        "キーを送れませんでした: 改行\nEnter\nVorlapan が前面のままです",
        "テキストを送れませんでした: 挨拶文\nVorlapan が前面のままです"};
    // The two senders are separate threads, so either may report first.
    EXPECT_TRUE((errors[0] == expected[0] && errors[1] == expected[1]) ||
                (errors[0] == expected[1] && errors[1] == expected[0]))
        << errors[0] << "\n"
        << errors[1];
  }
  EXPECT_TRUE(recorder.taken().empty());
  EXPECT_EQ(GetClipboardSequenceNumber(), before);  // the clipboard was never touched
  EXPECT_EQ(clipboard_text(), L"ユーザーの内容");
  DestroyWindow(user);
}

TEST_F(Typing, AKeyTileThatIsNoCombinationReportsItsErrorAndTypesNothing) {
  ErrorWindow window;
  const launch::LauncherHandle launcher = launch::start(window.hwnd, recording());
  launch::send_keys_or_text(launcher, tile(model::ItemKind::keys, "壊れた\nキー", "Ctrl+Nokey"));
  launch::send_keys_or_text(launcher, tile(model::ItemKind::keys, "保存", "Ctrl+S"));
  const auto errors = window.errors(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "キーを送れませんでした: 壊れたキー\nCtrl+Nokey\n知らないキー名です: Nokey");
  ASSERT_TRUE(wait_for([] { return !recorder.taken().empty(); }));
  const auto typed = recorder.taken();
  ASSERT_EQ(typed.size(), 1u);  // only the good tile after it
  EXPECT_EQ(typed[0].keys, (Keys{{VK_LCONTROL, 0}, {'S', 0}, {'S', UP}, {VK_LCONTROL, UP}}));
}

// --- Pasting ------------------------------------------------------------------

class Pasting : public Typing {
 protected:
  void SetUp() override {
    Typing::SetUp();
    owner_ = message_window();
    user_ = message_window();
    copy_text(user_, USER_TEXT);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    DestroyWindow(user_);
    Typing::TearDown();
  }
  static constexpr wchar_t USER_TEXT[] = L"ユーザーがコピーした文";
  HWND owner_ = nullptr;
  HWND user_ = nullptr;
};

TEST_F(Pasting, TheTextIsPastedThenEnterPressedAndTheUsersClipboardComesBack) {
  for (const bool enter : {false, true}) {
    recorder.reset();
    model::Item text = tile(model::ItemKind::text, "t", "一行目\n二行目");
    text.text_send.enter_at_end = enter;
    const auto sent = launch::send_text(owner_, text, recording());
    ASSERT_TRUE(sent) << sent.error();
    const auto typed = recorder.taken();
    ASSERT_EQ(typed.size(), enter ? 2u : 1u);
    EXPECT_EQ(typed[0].keys, CTRL_V);
    EXPECT_EQ(typed[0].clipboard, L"一行目\r\n二行目");
    if (enter) {
      EXPECT_EQ(typed[1].keys, ENTER);
    }
    EXPECT_EQ(clipboard_text(), USER_TEXT);
  }
}

TEST_F(Pasting, AFailedPasteStillPutsTheUsersClipboardBack) {
  recorder.fail_with = ERROR_ACCESS_DENIED;
  model::Item text = tile(model::ItemKind::text, "t", "届かない");
  text.text_send.enter_at_end = true;
  const auto sent = launch::send_text(owner_, text, recording());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), win::system_message(ERROR_ACCESS_DENIED));
  EXPECT_EQ(recorder.taken().size(), 1u);  // no Enter after a failed paste
  EXPECT_EQ(clipboard_text(), USER_TEXT);
}

TEST_F(Pasting, WhatTheUserCopiesDuringThePasteStays) {
  recorder.on_call = [this](const Keys&) { copy_text(user_, L"貼り付け中のコピー"); };
  EXPECT_TRUE(launch::send_text(owner_, tile(model::ItemKind::text, "t", "送る"), recording()));
  EXPECT_EQ(clipboard_text(), L"貼り付け中のコピー");
}

// The program pasted into reads a large text for longer than the half
// second before the restore, and keeps the clipboard open meanwhile.
TEST_F(Pasting, ASlowReaderStillGetsTheUsersClipboardBackAfterIt) {
  std::thread reader;
  recorder.on_call = [&reader](const Keys&) {
    const HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reader = std::thread([opened] {
      const HWND window = message_window();
      const bool held = OpenClipboard(window);
      SetEvent(opened);
      Sleep(1500);
      if (held) CloseClipboard();
      DestroyWindow(window);
    });
    WaitForSingleObject(opened, 5000);
    CloseHandle(opened);
  };
  const auto sent =
      launch::send_text(owner_, tile(model::ItemKind::text, "t", "長い"), recording());
  reader.join();
  EXPECT_TRUE(sent) << sent.error();
  EXPECT_EQ(clipboard_text(), USER_TEXT);
}

TEST_F(Pasting, AMebibyteOfTextIsPastedWhole) {
  std::string big;
  while (big.size() < (1u << 20)) big += "長いテキストの一行 0123456789\n";
  EXPECT_TRUE(launch::send_text(owner_, tile(model::ItemKind::text, "t", big), recording()));
  const auto typed = recorder.taken();
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].clipboard, win::to_utf16(keys::with_crlf_line_ends(big)));
  EXPECT_EQ(clipboard_text(), USER_TEXT);
}

// Two text tiles clicked in quick succession: the second must not save the
// first one's text as the user's clipboard.
TEST_F(Pasting, TextSendsOneAfterAnotherLeaveTheUsersClipboard) {
  ErrorWindow window;
  const launch::LauncherHandle launcher = launch::start(window.hwnd, recording());
  const char* texts[] = {"最初", "二番目", "三番目"};
  for (const char* text : texts)
    launch::send_keys_or_text(launcher, tile(model::ItemKind::text, text, text));
  ASSERT_TRUE(wait_for([] { return recorder.taken().size() == 3; }))
      << recorder.taken().size() << " pastes; " << testing::PrintToString(window.errors(1));
  // After the last paste only its own restore can bring the user's text back.
  EXPECT_TRUE(wait_for([] { return clipboard_text() == std::wstring(USER_TEXT); }))
      << win::to_utf8(clipboard_text().value_or(L"(none)"));
  const auto typed = recorder.taken();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(typed[i].keys, CTRL_V);
    EXPECT_EQ(typed[i].clipboard, win::to_utf16(texts[i])) << i;
  }
}

}  // namespace
