// The launcher: what a tile starts and how, the Windows functions through
// their seam, every failure's text, and the thread's order and reports.
#include "app/launch/launch.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/win/util.h"
#include "app/win/error.h"
#include "app/win/text.h"
#include "tests/app/support.h"

namespace {

namespace fs = std::filesystem;

// The build gives the recorder's path as the Linux side sees it.
std::wstring recorder_path() {
  // The build's path may hold forward slashes, which are turned into backslashes before the drive
  // is put in front: /build/recorder.exe becomes Z:\build\recorder.exe. Wine maps Z: to the root
  // of the Linux file system by default.
  std::string path = VORLAPAN_ARG_RECORDER;
  for (char& c : path)
    if (c == '/') c = '\\';
  return L"Z:" + win::to_utf16(path);
}

// Fixture for tests that really start a program. The program writes what it was given to one file,
// and recorded() reads that file back. The process id in the file's name keeps test processes
// running at the same time apart.
class Recorder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    out_ =
        fs::path(temp) / (L"vorlapan-recorder-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    // A file left from before must go, because recorded() takes the file's mere existence as the
    // sign that the program has run.
    fs::remove(out_);
    // A child process inherits the environment, so the started program learns from this variable
    // where to write.
    SetEnvironmentVariableW(L"VORLAPAN_RECORDER_OUT", out_.c_str());
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that cannot be removed yet does
    // not fail a finished test.
    fs::remove(out_, ignored);
  }

  // Command line, working folder and window state, once the recorder wrote them.
  std::vector<std::wstring> recorded() const {
    // Waits up to five seconds, 500 looks 10 ms apart. If the file never appears, the stream below
    // reads nothing and the result is an empty vector, which the callers' size checks catch.
    for (int i = 0; i < 500 && !fs::exists(out_); ++i) Sleep(10);
    // The file exists as soon as it is created, possibly before its contents are written; this
    // pause gives the writer time to finish.
    Sleep(50);
    std::ifstream in(out_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string raw = bytes.str();
    // The bytes are taken as UTF-16, two to a character on Windows: 10 bytes give 5 characters,
    // and an odd last byte would be dropped.
    const std::wstring text(reinterpret_cast<const wchar_t*>(raw.data()),
                            raw.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    std::wstringstream split(text);
    // A newline at the very end adds no empty line, so the count is that of the lines written.
    for (std::wstring line; std::getline(split, line);) lines.push_back(line);
    return lines;
  }

  // Sets neither parameters, folder nor window state, so a test that adds none of them checks the
  // launcher's defaults.
  static model::Item app_tile() {
    model::Item tile;
    tile.kind = model::ItemKind::app;
    tile.name = "記録";
    tile.target = win::to_utf8(recorder_path());
    return tile;
  }

  fs::path out_;
};

TEST_F(Recorder, AnAppTileRunsItsTargetWithItsParametersFolderAndState) {
  model::Item tile = app_tile();
  tile.params = "--one \"two words\"";
  tile.dir = "C:\\windows";
  tile.show = model::Show::minimized;
  ASSERT_TRUE(launch::shell_execute(tile));
  const auto lines = recorded();
  // An ASSERT, because the lines below index into the vector and must not run when the recorder
  // wrote nothing.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find(L"--one \"two words\""), std::wstring::npos) << lines[0];
  EXPECT_EQ(fs::path(lines[1]), fs::path(L"C:\\windows"));
  EXPECT_EQ(lines[2], std::to_wstring(SW_SHOWMINNOACTIVE));  // minimized without the focus
}

TEST_F(Recorder, AnAppTileWithoutAFolderRunsInItsProgramsFolder) {
  ASSERT_TRUE(launch::shell_execute(app_tile()));
  const auto lines = recorded();
  ASSERT_EQ(lines.size(), 4u);
  // The folder is expected to come from the target, since the tile names none: for
  // Z:\build\recorder.exe it is Z:\build.
  EXPECT_EQ(fs::path(lines[1]), fs::path(recorder_path()).parent_path());
  EXPECT_EQ(lines[2], std::to_wstring(SW_SHOWNORMAL));
}

// What the shell was handed last. Wine's shell expands variables in every
// file and folder it is given; Windows' does so only when asked
// (SEE_MASK_DOENVSUBST), so the launcher must hand them over expanded.
struct Handed {
  std::wstring file;
  std::wstring directory;
};
// The tests call shell_execute directly, so the replacement runs on the test's own thread and this
// copy is the one the test reads.
thread_local Handed handed;

BOOL WINAPI recording_execute(SHELLEXECUTEINFOW* info) {
  // The strings belong to the caller and may be gone after the call, so they are copied. A null
  // pointer is kept as an empty string.
  handed = {info->lpFile ? info->lpFile : L"", info->lpDirectory ? info->lpDirectory : L""};
  return ShellExecuteExW(info);
}

// A tile keeps the %VAR% references it was given; they are expanded when it
// is run, in its target, its folder and the folder taken from its target.
TEST_F(Recorder, VariablesInTargetsAndFoldersAreExpandedWhenRun) {
  const fs::path recorder = recorder_path();
  const test::ScopedVariable bin(L"VORLAPAN_TEST_BIN", recorder.parent_path().c_str());
  const test::ScopedVariable windows(L"VORLAPAN_TEST_WINDOWS", L"C:\\windows");
  const std::string target = "%VORLAPAN_TEST_BIN%\\" + win::to_utf8(recorder.filename().wstring());
  struct Case {
    const char* what;
    model::ItemKind kind;
    std::string dir;
    // Checked twice: against the folder handed to the shell and against the one the started
    // program reports.
    fs::path ran_in;
  };
  const Case cases[] = {
      {"an app in its program's folder", model::ItemKind::app, "", recorder.parent_path()},
      {"an app in its own folder", model::ItemKind::app, "%VORLAPAN_TEST_WINDOWS%", L"C:\\windows"},
      {"a file", model::ItemKind::file, "%VORLAPAN_TEST_WINDOWS%\\system32",
       L"C:\\windows\\system32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, recorded() would find the previous case's file at once and return its lines.
    fs::remove(out_);
    model::Item tile = app_tile();
    tile.kind = c.kind;
    tile.target = target;
    tile.dir = c.dir;
    launch::SystemCalls calls = launch::real_system_calls();
    // Only this call is replaced, and the replacement passes on to the real shell, so the program
    // still starts.
    calls.shell_execute_ex = recording_execute;
    const auto ran = launch::shell_execute(tile, calls);
    ASSERT_TRUE(ran) << ran.error();
    // The program's own report could not show this under Wine, whose shell would have expanded a
    // variable left in the path anyway.
    EXPECT_EQ(fs::path(handed.file), recorder);
    EXPECT_EQ(fs::path(handed.directory), c.ran_in);
    const auto lines = recorded();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(fs::path(lines[1]), c.ran_in);
  }
}

// The Explorer window that shows a folder, by the folder's name; null when
// there is none.
HWND explorer_showing(const std::wstring& folder_name) {
  // The callback is a plain function pointer and cannot capture, so the name and the result travel
  // through its LPARAM as the address of this local. EnumWindows returns only after its last
  // callback, so the address stays valid.
  struct Search {
    const std::wstring& name;
    HWND found = nullptr;
  } search{folder_name};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        wchar_t title[MAX_PATH] = {};
        GetWindowTextW(window, title, MAX_PATH);
        if (IsWindowVisible(window) && s.name == title) s.found = window;
        // Returning FALSE ends the enumeration, so the first visible window with exactly this
        // title is the one returned.
        return !s.found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(LaunchOpenLocation, VariablesInThePathAreExpanded) {
  // As on the launcher thread.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  const fs::path folder = test::fresh_temp_path(L"open-location");
  fs::create_directories(folder);
  std::ofstream(folder / L"x.txt") << "x";
  const test::ScopedVariable place(L"VORLAPAN_TEST_PLACE", folder.c_str());
  const auto opened = launch::open_location("%VORLAPAN_TEST_PLACE%\\x.txt");
  // From here on the checks are EXPECTs, so a failure still reaches the closing of the window, the
  // removal of the folder and CoUninitialize.
  EXPECT_TRUE(opened) << opened.error();
  HWND shown = nullptr;
  // Looks for up to five seconds, but not at all when opening failed, as no window would come.
  for (int i = 0; i < 500 && opened && !(shown = explorer_showing(folder.filename().wstring()));
       ++i)
    Sleep(10);
  EXPECT_TRUE(shown) << "no Explorer window shows " << win::to_utf8(folder.wstring());
  // Posted rather than sent, so the test does not wait for Explorer to handle it.
  if (shown) PostMessageW(shown, WM_CLOSE, 0, 0);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  CoUninitialize();
}

TEST(LaunchFailures, EveryFailureHasItsText) {
  model::Item missing;
  missing.kind = model::ItemKind::file;
  missing.target = "C:\\no such folder\\nothing.txt";
  const auto not_found = launch::shell_execute(missing);
  ASSERT_FALSE(not_found);
  EXPECT_FALSE(not_found.error().empty());

  // An empty target names nothing; it must not open whatever the shell
  // takes an empty name for.
  for (const model::ItemKind kind : {model::ItemKind::app, model::ItemKind::file,
                                     model::ItemKind::folder, model::ItemKind::url}) {
    model::Item empty;
    empty.kind = kind;
    EXPECT_EQ(launch::shell_execute(empty).error(), win::system_message(ERROR_FILE_NOT_FOUND));
  }

  model::Item folder;
  folder.kind = model::ItemKind::special_folder;
  // The capital D is what makes this key unknown.
  folder.target = "Desktop";  // keys are compared exactly
  EXPECT_EQ(launch::shell_execute(folder).error(), "知らない特殊フォルダです");

  // Each text, from the odd-length 000 to the empty string, must end in the same message. The text
  // is printed on failure because the loop would otherwise not show which one it was.
  for (const char* bad : {"000", "00zz", "0100", "", "14000000"}) {
    model::Item item;
    item.kind = model::ItemKind::shell_item;
    item.target = bad;
    EXPECT_EQ(launch::shell_execute(item).error(), "PIDL が不正です") << bad;
  }

  model::Item unknown;
  unknown.kind = model::ItemKind::system;
  // Differs from the key shutdown only in its capital S, and must be refused as unknown.
  unknown.target = "Shutdown";
  EXPECT_EQ(launch::launch_item(unknown, nullptr).error(), "知らない機能です");
}

// What the fake calls saw.
struct Seen {
  std::wstring verb;
  DWORD shutdown_flags = 0;
  UINT exit_flags = 0;
  int suspends = 0;
  BOOLEAN hibernate = FALSE;
  int locks = 0;
  // The wparam of each WM_SYSCOMMAND, in the order posted; other messages leave no trace here.
  std::vector<WPARAM> commands;
  int dialogs = 0;
  // The sum of all waits asked for, in milliseconds.
  DWORD slept = 0;
};
thread_local Seen seen;
// The error the fakes for execute, shutdown and suspend give; 0 lets them succeed. The other fakes
// succeed regardless. It outlives a test, so tests that set it put it back to 0.
thread_local DWORD fail_with = 0;

BOOL WINAPI fake_execute(SHELLEXECUTEINFOW* info) {
  seen.verb = info->lpVerb ? info->lpVerb : L"";
  if (fail_with) {
    // Fails the way ShellExecuteExW does: FALSE is returned and the reason is left in the last
    // error.
    SetLastError(fail_with);
    return FALSE;
  }
  return TRUE;
}
DWORD WINAPI fake_shutdown(LPWSTR, LPWSTR, DWORD, DWORD flags, DWORD) {
  seen.shutdown_flags = flags;
  // InitiateShutdownW returns its error code itself, with 0 for success, so the last error is not
  // touched here.
  return fail_with;
}
BOOL WINAPI fake_exit(UINT flags, DWORD) {
  seen.exit_flags = flags;
  return TRUE;
}
BOOLEAN WINAPI fake_suspend(BOOLEAN hibernate, BOOLEAN, BOOLEAN) {
  ++seen.suspends;
  seen.hibernate = hibernate;
  if (fail_with) SetLastError(fail_with);
  return fail_with == 0;
}
BOOL WINAPI fake_lock() {
  ++seen.locks;
  return TRUE;
}
BOOL WINAPI fake_post(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_SYSCOMMAND) seen.commands.push_back(wparam);
  return TRUE;
}
HRESULT fake_dialog() {
  ++seen.dialogs;
  return S_OK;
}
// Adds up the time without waiting, so the test does not slow down.
void WINAPI fake_sleep(DWORD ms) { seen.slept += ms; }

launch::SystemCalls fakes() {
  // Starts from the real table, so a member not replaced below keeps its real function.
  launch::SystemCalls calls = launch::real_system_calls();
  calls.shell_execute_ex = fake_execute;
  calls.initiate_shutdown = fake_shutdown;
  calls.exit_windows = fake_exit;
  calls.set_suspend_state = fake_suspend;
  calls.lock_workstation = fake_lock;
  calls.post_message = fake_post;
  calls.shutdown_dialog = fake_dialog;
  calls.sleep = fake_sleep;
  return calls;
}

model::Item system_tile(const char* key) {
  model::Item tile;
  tile.kind = model::ItemKind::system;
  tile.target = key;
  return tile;
}

TEST(LaunchWindowsFunctions, EachKeyReachesItsCall) {
  const launch::SystemCalls calls = fakes();
  fail_with = 0;
  // The record is shared by the whole thread; clearing it makes the counts below start at 0.
  seen = {};
  EXPECT_TRUE(launch::launch_item(system_tile("shutdown"), nullptr, calls));
  EXPECT_EQ(seen.shutdown_flags, static_cast<DWORD>(SHUTDOWN_POWEROFF));
  EXPECT_TRUE(launch::launch_item(system_tile("restart"), nullptr, calls));
  EXPECT_EQ(seen.shutdown_flags, static_cast<DWORD>(SHUTDOWN_RESTART));
  EXPECT_TRUE(launch::launch_item(system_tile("sign_out"), nullptr, calls));
  EXPECT_EQ(seen.exit_flags, static_cast<UINT>(EWX_LOGOFF));
  EXPECT_TRUE(launch::launch_item(system_tile("sleep"), nullptr, calls));
  // FALSE is also the starting value, so this alone would pass without a call; the count of two
  // suspends below shows that sleep made one.
  EXPECT_FALSE(seen.hibernate);
  EXPECT_TRUE(launch::launch_item(system_tile("hibernate"), nullptr, calls));
  EXPECT_TRUE(seen.hibernate);
  EXPECT_EQ(seen.suspends, 2);
  EXPECT_TRUE(launch::launch_item(system_tile("lock"), nullptr, calls));
  EXPECT_EQ(seen.locks, 1);
  EXPECT_TRUE(launch::launch_item(system_tile("screen_saver"), nullptr, calls));
  EXPECT_TRUE(launch::launch_item(system_tile("monitor_off"), nullptr, calls));
  EXPECT_EQ(seen.commands, (std::vector<WPARAM>{SC_SCREENSAVE, SC_MONITORPOWER}));
  EXPECT_EQ(seen.slept, 500u);  // the displays go off half a second later
  EXPECT_TRUE(launch::launch_item(system_tile("shutdown_menu"), nullptr, calls));
  EXPECT_EQ(seen.dialogs, 1);
  for (const char* tool : {"task_manager", "device_manager", "disk_management"})
    EXPECT_TRUE(launch::launch_item(system_tile(tool), nullptr, calls)) << tool;
}

TEST(LaunchWindowsFunctions, RefusalsGiveTheSystemsReason) {
  const launch::SystemCalls calls = fakes();
  fail_with = ERROR_NOT_SUPPORTED;
  const std::string reason = win::system_message(ERROR_NOT_SUPPORTED);
  // Hibernation puts its own hint on a line before the system's reason, while sleep, which goes
  // through the same fake, gives the reason alone.
  EXPECT_EQ(launch::launch_item(system_tile("hibernate"), nullptr, calls).error(),
            "休止状態にできませんでした(Windows の設定で休止状態が無効かもしれません)\n" + reason);
  EXPECT_EQ(launch::launch_item(system_tile("sleep"), nullptr, calls).error(), reason);
  // Here the reason comes from the call's return value, not from the last error as for the two
  // above.
  EXPECT_EQ(launch::launch_item(system_tile("shutdown"), nullptr, calls).error(), reason);
  fail_with = 0;
}

TEST(LaunchElevation, ARefusedPromptIsNoFailure) {
  const launch::SystemCalls calls = fakes();
  model::Item tile;
  tile.kind = model::ItemKind::app;
  tile.target = "C:\\tools\\setup.exe";
  tile.run_as_admin = true;
  fail_with = ERROR_CANCELLED;  // what the call really leaves: 1223
  EXPECT_TRUE(launch::shell_execute(tile, calls));
  EXPECT_EQ(seen.verb, L"runas");
  // A file tile never asks for elevation, so the same failure is reported.
  tile.kind = model::ItemKind::file;
  // The tile still has run_as_admin set, so it is the kind alone that changes the outcome.
  EXPECT_FALSE(launch::shell_execute(tile, calls));
  // The verb was runas after the first launch, so an empty one also proves that a second call was
  // made.
  EXPECT_EQ(seen.verb, L"");
  fail_with = 0;
}

using test::ErrorWindow;

TEST_F(Recorder, TheThreadRunsRequestsInOrderAndReportsEachFailure) {
  // Declared before the launcher and so destroyed after it: the window is still there while the
  // launcher shuts down.
  ErrorWindow window;
  const launch::LauncherHandle launcher = launch::start(window.hwnd);
  model::Item broken;
  broken.kind = model::ItemKind::special_folder;
  // The line break in the name must be gone from the report, where line breaks separate the name,
  // the target and the reason.
  broken.name = "壊れた\nタイル";
  broken.target = "nowhere";
  launch::queue(launcher, launch::Launch{broken});
  launch::queue(launcher, launch::Launch{app_tile()});
  launch::queue_open_location(launcher, "C:\\no such folder\\x.txt");
  const auto errors = window.errors(2);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "起動できませんでした: 壊れたタイル\nnowhere\n知らない特殊フォルダです");
  // Finding the text at position 0 means the message starts with it. The reason that follows is
  // the system's own wording, so it is left out of the comparison.
  EXPECT_EQ(errors[1].rfind("親フォルダを開けませんでした: C:\\no such folder\\x.txt\n", 0), 0u)
      << errors[1];
  EXPECT_EQ(recorded().size(), 4u);  // the launch after the failure was still carried out
}

TEST(LaunchChannel, ASendAfterTheReceiverHasGoneComesBack) {
  launch::Channel channel;
  // Nothing comes back when the channel has taken the request.
  EXPECT_EQ(channel.send(launch::OpenLocation{"a"}), std::nullopt);
  channel.close_receiving();
  // The refused request is handed back whole, so the sender still has it and can act on it.
  const auto back = channel.send(launch::OpenLocation{"b"});
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<launch::OpenLocation>(*back).path, "b");
}

TEST(LaunchChannel, TheReceiverEndsWhenTheSenderHasGoneAndNothingIsLeft) {
  launch::Channel channel;
  channel.send(launch::OpenLocation{"last"});
  // Closed while a request is still queued: that request must be delivered before the end is
  // reported.
  channel.close_sending();
  const auto last = channel.receive();
  ASSERT_TRUE(last);
  EXPECT_EQ(std::get<launch::OpenLocation>(*last).path, "last");
  // The end is an empty optional and not a wait; with a single thread here, a receive that blocked
  // would never return.
  EXPECT_EQ(channel.receive(), std::nullopt);
}

}  // namespace
