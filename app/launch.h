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
#include <string>
#include <variant>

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

// Unbounded, first in first out; one receiver. Receiving waits until a request
// comes or the sender has gone and nothing is left, which closes it.
class Channel {
 public:
  // The request comes back when the receiver has gone.
  std::optional<LaunchRequest> send(LaunchRequest request);
  std::optional<LaunchRequest> receive();
  void close_sending();
  void close_receiving();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<LaunchRequest> requests_;
  bool sender_gone_ = false;
  bool receiver_gone_ = false;
};

// The main window's end of the launcher, kept for the whole run.
class LauncherHandle {
 public:
  LauncherHandle(std::shared_ptr<Channel> channel, HWND hwnd)
      : channel_(std::move(channel)), hwnd_(hwnd) {}
  LauncherHandle(LauncherHandle&&) = default;
  LauncherHandle& operator=(LauncherHandle&&) = default;
  ~LauncherHandle();

  Channel& channel() const { return *channel_; }
  HWND hwnd() const { return hwnd_; }

 private:
  std::shared_ptr<Channel> channel_;
  HWND hwnd_;
};

// Starts the detached launcher thread; std::system_error when it cannot be
// started (the program then ends).
LauncherHandle start(HWND main_window);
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

}  // namespace launch
