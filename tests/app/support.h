// What the program's tests share: a folder of each test's own under the
// temporary folder, and message-only windows that take what the program's
// threads post to a window.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/launch/launch.h"
#include "app/util.h"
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

}  // namespace test
