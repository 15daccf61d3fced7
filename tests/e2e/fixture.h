// The fixture of every end-to-end test: a fresh data folder and no other
// instance before the test; after it, every started process ended, every box
// it left closed, the data folder removed, and a screenshot when it failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/layout.h"
#include "core/model.h"
#include "core/palette.h"
#include "tests/e2e/harness.h"

namespace e2e {

inline constexpr wchar_t INSTANCE_MUTEX[] = L"Vorlapan_SingleInstance";

inline bool instance_mutex_exists() {
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, INSTANCE_MUTEX);
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

inline std::string test_name() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

inline std::string describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

inline std::string describe(const std::vector<MessageBoxInfo>& boxes) {
  std::string text;
  for (const MessageBoxInfo& box : boxes) text += "[" + box.caption + "] " + box.text + "\n";
  return text.empty() ? "no box" : text;
}

// The layout the program sizes its window by, at the primary monitor's DPI.
inline layout::Layout window_layout(const model::Config& config) {
  return layout::build(config.settings, config.library.cols, config.library.rows,
                       GetDpiForSystem());
}

inline layout::Size window_size(const model::Config& config) {
  return layout::window_size(window_layout(config));
}

// The first colour of the top bar's gradient in each theme.
inline std::uint32_t top_bar_colour(model::Theme theme) {
  return render::palette_for(theme).frame_top;
}

// Once the shown window is painted (its top bar has the theme's colour) and
// has the foreground, input sent to it is its own: before, Wine may still
// hand keys to the previous window.
inline bool wait_painted_in_front(HWND window, model::Theme theme) {
  return wait_until([&] {
    RECT r{};
    if (!GetWindowRect(window, &r) || foreground_window() != window) return false;
    return near_colour(screen_pixel((r.left + r.right) / 2, r.top + 1), top_bar_colour(theme));
  });
}

class E2eTest : public testing::Test {
 protected:
  void SetUp() override {
    // Another instance would own the mutex and turn every start of the test
    // into a second start; the previous test's processes may still be ending.
    ASSERT_TRUE(wait_until([] { return !instance_mutex_exists(); }))
        << "another Vorlapan instance is running on this desktop";
    fresh_data_dir();
  }

  void TearDown() override {
    if (HasFailure()) screenshot(test_name() + ".failed");
    for (Process& process : processes_) {
      close_message_boxes(process.id());
      process.kill();
    }
    processes_.clear();
    remove_data_dir();
  }

  // Starts Vorlapan.exe; it is ended at the end of the test at the latest.
  Process& start_program() { return start(program_path()); }

  Process& start(const std::filesystem::path& exe) {
    std::optional<Process> process = Process::start(exe);
    if (!process)
      throw std::runtime_error("cannot start " + to_utf8(exe.wstring()) + ": " +
                               os_error_text(GetLastError()));
    processes_.push_back(std::move(*process));
    return processes_.back();
  }

  // Starts the program and waits for its (hidden) main window; no box must
  // come up on the way.
  HWND start_to_window(Process*& started) {
    started = &start_program();
    const HWND window = wait_main_window(started->id());
    EXPECT_TRUE(window) << "no main window; " << describe(message_boxes(started->id()));
    if (window) {
      EXPECT_TRUE(message_boxes(started->id()).empty()) << describe(message_boxes(started->id()));
    }
    return window;
  }

  static std::filesystem::path data_file(const wchar_t* name) { return data_dir() / name; }

  static void write_config(const wchar_t* name, const model::Config& config) {
    ASSERT_TRUE(write_file(data_file(name), model::config_to_json(config)));
  }

  // A deque, so that references handed out stay valid as processes start.
  std::deque<Process> processes_;
};

}  // namespace e2e
