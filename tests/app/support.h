// What the program's tests share: a folder of each test's own under the
// temporary folder, and message-only windows that take what the program's
// threads post to a window.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <latch>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/launch/launch.h"
#include "app/win/util.h"
#include "app/win/text.h"

namespace test {

// %TEMP%\vorlapan-{what}-{process}-{test}, removed if a run before left it;
// the test creates what it needs in it.
inline std::filesystem::path fresh_temp_path(std::wstring_view what) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path path =
      std::filesystem::path(temp) /
      (L"vorlapan-" + std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
       win::to_utf16(testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  return path;
}

inline HWND message_window() {
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

struct MessageWindow {
  MessageWindow() : hwnd(message_window()) {}
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  ~MessageWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
  HWND hwnd;
};

// Takes the error texts the launcher posts, as the main window takes them,
// until `wanted` have come or five seconds have passed.
struct ErrorWindow : MessageWindow {
  std::vector<std::string> errors(std::size_t wanted) const {
    std::vector<std::string> texts;
    for (int i = 0; i < 500 && texts.size() < wanted; ++i) {
      MSG msg;
      while (PeekMessageW(&msg, hwnd, launch::WM_APP_LAUNCH_ERROR, launch::WM_APP_LAUNCH_ERROR,
                          PM_REMOVE))
        if (auto text = util::take_boxed<std::string>(launch::WM_APP_LAUNCH_ERROR, msg.lParam))
          texts.push_back(*text);
      Sleep(10);
    }
    return texts;
  }
};

// The thread messages of this thread with that number, taken off its queue.
inline std::vector<MSG> take_thread_messages(UINT message) {
  std::vector<MSG> taken;
  MSG msg;
  while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), message, message, PM_REMOVE))
    taken.push_back(msg);
  return taken;
}

// Runs work(i) for i = 0 .. count − 1 on threads of their own that all start
// at the same moment, and waits for them.
template <class Work>
void at_once(int count, Work work) {
  std::latch start(count);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      work(i);
    });
  for (std::thread& thread : threads) thread.join();
}

// Sets an environment variable for one scope, and gives it back its old
// value (or none) at the end.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[512];
    const DWORD n = GetEnvironmentVariableW(name, old, 512);
    if (n > 0 && n < 512) old_ = old;
    SetEnvironmentVariableW(name, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

// The most memory the process has held so far: its working set and what it
// committed.
struct PeakMemory {
  std::uint64_t working_set = 0;
  std::uint64_t committed = 0;
};
inline PeakMemory peak_memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return {};
  return {counters.PeakWorkingSetSize, counters.PeakPagefileUsage};
}

}  // namespace test
