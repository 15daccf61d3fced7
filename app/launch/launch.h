// The launcher: one thread that carries out clicked tiles one at a time, in
// the order they were sent, and posts each failure back to the main window as
// the text to show.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/model.h"

namespace launch {

inline constexpr UINT WM_APP_LAUNCH_ERROR = WM_APP + 5;

struct Launch {
  model::Item item;
};
struct OpenLocation {
  std::string path;
};
struct SendKeys {
  model::Item item;
};
// A request owns copies of what it needs: editing the tile afterwards changes
// nothing queued.
using LaunchRequest = std::variant<Launch, OpenLocation, SendKeys>;

// Unbounded, first in first out; one receiver. Receiving waits until an entry
// comes or the sender has gone and nothing is left, which closes it.
template <class T>
class Queue {
 public:
  // The entry comes back when the receiver has gone.
  std::optional<T> send(T entry) {
    {
      std::lock_guard lock(mutex_);
      if (receiver_gone_) return entry;
      entries_.push_back(std::move(entry));
    }
    arrived_.notify_one();
    return std::nullopt;
  }
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !entries_.empty() || sender_gone_; });
    if (entries_.empty()) return std::nullopt;
    T entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
  }
  void close_sending() {
    {
      std::lock_guard lock(mutex_);
      sender_gone_ = true;
    }
    arrived_.notify_all();
  }
  void close_receiving() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    entries_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<T> entries_;
  bool sender_gone_ = false;
  bool receiver_gone_ = false;
};

using Channel = Queue<LaunchRequest>;

// One text send: a copy of the tile, and the main window, which owns the
// clipboard while the text is on it and hears of a failure.
struct SendTextJob {
  model::Item item;
  HWND hwnd = nullptr;
};
// Text sends wait here for the one thread that carries them out in click
// order: one send saves the user's clipboard only after the previous one has
// put it back, so an earlier text can never be taken for the user's.
using TextQueue = Queue<SendTextJob>;

// The main window's end of the launcher, kept for the whole run.
class LauncherHandle {
 public:
  LauncherHandle(std::shared_ptr<Channel> channel, std::shared_ptr<TextQueue> texts, HWND hwnd)
      : channel_(std::move(channel)), texts_(std::move(texts)), hwnd_(hwnd) {}
  LauncherHandle(LauncherHandle&&) = default;
  LauncherHandle& operator=(LauncherHandle&&) = default;
  ~LauncherHandle();

  Channel& channel() const { return *channel_; }
  TextQueue& texts() const { return *texts_; }
  HWND hwnd() const { return hwnd_; }

 private:
  std::shared_ptr<Channel> channel_;
  std::shared_ptr<TextQueue> texts_;
  HWND hwnd_;
};

// What key and text tiles type through. Tests record the input instead of
// typing it, and say which process is in front.
struct InputCalls {
  decltype(&SendInput) send_input = SendInput;
  // The process of the foreground window; 0 when no window is in front.
  DWORD (*foreground_process)() = nullptr;
};
InputCalls real_input_calls();

// Starts the detached launcher and text-send threads; std::system_error when
// they cannot be started (the program then ends).
LauncherHandle start(HWND main_window);
LauncherHandle start(HWND main_window, const InputCalls& calls);
// A request after the launcher has ended is dropped without a message.
void queue(const LauncherHandle& launcher, LaunchRequest request);
void queue_open_location(const LauncherHandle& launcher, std::string path);
void send_keys_or_text(const LauncherHandle& launcher, const model::Item& tile);
// Posts the text; frees it when the post fails.
void post_error(HWND window, std::string text);

// The calls that start programs and change the session. Tests replace them:
// a test must never really shut the machine down, and can make a start fail
// as the system would.
struct SystemCalls {
  decltype(&ShellExecuteExW) shell_execute_ex = nullptr;
  decltype(&InitiateShutdownW) initiate_shutdown = InitiateShutdownW;
  decltype(&ExitWindowsEx) exit_windows = ExitWindowsEx;
  BOOLEAN(WINAPI* set_suspend_state)(BOOLEAN, BOOLEAN, BOOLEAN) = nullptr;  // powrprof's
  decltype(&LockWorkStation) lock_workstation = LockWorkStation;
  decltype(&PostMessageW) post_message = PostMessageW;
  HRESULT (*shutdown_dialog)() = nullptr;  // the Windows shut-down menu
  decltype(&Sleep) sleep = Sleep;
};
SystemCalls real_system_calls();

using Result = std::expected<void, std::string>;

Result launch_item(const model::Item& tile, HWND main_window,
                   const SystemCalls& calls = real_system_calls());
Result shell_execute(const model::Item& tile, const SystemCalls& calls = real_system_calls());
Result run_tool(std::string_view file_name, const SystemCalls& calls);
Result shutdown_with_privilege(bool restart, const SystemCalls& calls);
std::string check_hresult(HRESULT hr);
Result open_location(const std::string& path);

// The texts of one failed request, as the main window shows them.
std::string launch_error_text(const model::Item& tile, std::string_view error);
std::string open_location_error_text(std::string_view path, std::string_view error);
std::string send_keys_error_text(const model::Item& tile, std::string_view error);
std::string send_text_error_text(const model::Item& tile, std::string_view error);

// --- Typing ------------------------------------------------------------------

// The sender's refusal to type while this program is still in front: the
// keys would reach the launcher itself (an Enter tile would launch itself
// again and again).
inline constexpr char STILL_IN_FRONT_TEXT[] = "Vorlapan が前面のままです";

// The keyboard input records of one combination, or the text of its error.
std::expected<std::vector<INPUT>, std::string> parse_key_chords(std::string_view text);
// Looks every 10 ms, for at most 500 ms after the first look, until the
// window in front belongs to another process.
Result wait_not_foreground(const InputCalls& calls = real_input_calls());
// Waits as above, then injects all records in one call.
Result send_inputs(std::span<INPUT> records, const InputCalls& calls = real_input_calls());
// A key tile: its whole target as one combination.
Result send_keys(const model::Item& tile, const InputCalls& calls = real_input_calls());
// A text tile: pasted through the clipboard with Ctrl+V, then Enter when the
// tile asks; the user's clipboard is put back afterwards.
Result send_text(HWND main_window, const model::Item& tile,
                 const InputCalls& calls = real_input_calls());
// The text-send thread: the jobs in order until the main window's end is gone.
void send_text_thread(std::shared_ptr<TextQueue> jobs, InputCalls calls);

}  // namespace launch
