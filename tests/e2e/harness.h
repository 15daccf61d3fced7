// Driving Vorlapan.exe from outside, as a user and a foreign program would:
// starting and ending its processes, finding its windows and message boxes,
// moving the pointer, pressing keys, posting messages, reading the data
// folder and taking screenshots. The test process itself is the probe, so
// it must run on the program's desktop (same Wine prefix and wineserver).
//
// Nothing here depends on GoogleTest: the benchmarks drive the program with
// the same calls.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/win/error.h"
#include "app/win/text.h"

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

inline constexpr wchar_t MAIN_CLASS[] = L"Vorlapan_Main";
inline constexpr wchar_t BOX_CLASS[] = L"#32770";
inline constexpr wchar_t PRODUCT_NAME[] = L"Vorlapan";
inline constexpr UINT WM_APP_TOGGLE = WM_APP + 1;
// How long a step of the program may take before a test gives up on it.
inline constexpr Millis PATIENCE = 5s;

// --- Waiting -----------------------------------------------------------------

// Polls the condition every few milliseconds until it holds or the time is
// up, and dispatches the calling thread's messages meanwhile (the tests own
// windows too). The condition's last value.
bool wait_until(const std::function<bool()>& condition, Millis timeout = PATIENCE);
// Lets the given time pass while dispatching the calling thread's messages.
void pump_for(Millis duration);

// --- Paths -------------------------------------------------------------------

// A Unix path as Wine's DOS name for it (Z:\...).
std::filesystem::path dos_path(std::string_view unix_path);
// build/win/Vorlapan.exe, build/win/save_killer.exe, build/win/e2e-artifacts.
std::filesystem::path program_path();
std::filesystem::path save_killer_path();
std::filesystem::path artifacts_dir();

// --- Processes ---------------------------------------------------------------

// One started process. Destroying it (or kill) ends it with TerminateProcess
// and waits for it; every process also sits in a job that the system kills
// when the test process dies, so that no crashed test leaves one behind.
class Process {
 public:
  static std::optional<Process> start(const std::filesystem::path& exe,
                                      std::wstring_view arguments = {});
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  DWORD id() const { return id_; }
  HANDLE handle() const { return handle_; }
  bool running() const;
  // The exit code once the process has ended within the time, else nothing.
  std::optional<DWORD> wait_exit(Millis timeout = PATIENCE) const;
  void kill();

 private:
  Process(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
  HANDLE handle_ = nullptr;
  DWORD id_ = 0;
};

// The command line that places a probe's window: "left top width height".
std::wstring placement_arguments(const RECT& r);

// Runs a command line of Linux programs with /bin/sh -c (no double quotes
// in it) and waits for it; its exit status, or nothing when it could not be
// started or did not end in time.
std::optional<DWORD> run_unix(std::string_view command_line, Millis timeout = PATIENCE);

// --- Windows -----------------------------------------------------------------

struct WindowInfo {
  HWND hwnd = nullptr;
  bool visible = false;
  RECT rect{};
  LONG style = 0;
  LONG ex_style = 0;
  int width() const { return rect.right - rect.left; }
  int height() const { return rect.bottom - rect.top; }
};

// The process's top-level window of the main class, visible or not.
HWND find_main_window(DWORD process_id);
// The process's first top-level window of the class, visible or not.
HWND find_window(DWORD process_id, std::wstring_view cls);
HWND wait_main_window(DWORD process_id, Millis timeout = PATIENCE);
std::optional<WindowInfo> window_info(HWND window);
bool is_visible(HWND window);
// Waits until the window's visibility is the wanted one; false on time-out.
bool wait_visible(HWND window, bool visible, Millis timeout = PATIENCE);
// True once the window's thread has answered a sent WM_NULL: it is alive
// and back in a message loop. Sent messages overtake posted ones, so this
// does not mean that earlier posts have been handled; a post of one's own
// behind them, and its effect, does.
bool sync_with(HWND window, Millis timeout = PATIENCE);

// A message box of the process: its caption and its static texts (UTF-8,
// the message text first).
struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
};
std::vector<MessageBoxInfo> message_boxes(DWORD process_id);
std::optional<MessageBoxInfo> wait_message_box(DWORD process_id, Millis timeout = PATIENCE);
// Presses the box's OK (or its only) button.
void close_message_box(HWND box);
void close_message_boxes(DWORD process_id);

// The foreground window of the desktop.
HWND foreground_window();

// The window of the edit probe of the process once it is in front and its
// start-up is over, or null. The probe takes the foreground itself as it
// starts: a window summoned before it is done would lose the foreground to
// it again.
inline constexpr wchar_t EDIT_PROBE_CLASS[] = L"VorlapanEditProbe";
HWND wait_edit_probe_in_front(DWORD process_id, Millis timeout = PATIENCE);

// A plain top-level window of the test process, shown at a place away from
// the centre, that takes the foreground when asked: the "other program" a
// user switches to.
class OwnWindow {
 public:
  OwnWindow();
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  ~OwnWindow();
  HWND hwnd() const { return hwnd_; }
  // Makes it the foreground window; true when it became so.
  bool activate();

 private:
  HWND hwnd_ = nullptr;
};

// --- The launcher window -----------------------------------------------------

// Posts WM_APP_TOGGLE for a toggle at the pointer (wParam 0) or at the point
// (wParam 1, x and y packed as signed 16-bit words).
bool post_toggle(HWND window);
bool post_toggle_at(HWND window, int x, int y);
// Toggles and waits until the window has the wanted visibility.
bool toggle_to(HWND window, bool visible);
bool toggle_at_to(HWND window, int x, int y, bool visible);

// The colour of a screen pixel as 0x00RRGGBB, read from the screen DC.
std::optional<std::uint32_t> screen_pixel(int x, int y);
// The screen's pixels inside the rectangle, row by row, each as 0x00RRGGBB;
// none when they could not be read.
std::vector<std::uint32_t> screen_pixels(const RECT& r);

// Near enough for a gradient's first pixel row or a smoothed edge, far from
// the other theme: each channel within the tolerance.
inline bool near_colour(std::optional<std::uint32_t> pixel, std::uint32_t colour,
                        int tolerance = 16) {
  if (!pixel) return false;
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(*pixel >> shift & 0xFF);
    const int b = static_cast<int>(colour >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// --- Input -------------------------------------------------------------------

// Moves the pointer as a mouse would, through the X server, and waits until
// the desktop has taken the new position; false when it did not. (A
// SetCursorPos is seen by other processes only after 100 ms or more: until
// then they may still get the previous position.) The point must lie on
// Wine's desktop.
bool move_cursor(int x, int y);
POINT cursor_pos();
// Key and button events, as the system's input queue gets them (SendInput).
bool press_key(WORD virtual_key);
bool click_at(int x, int y);
// The same through the X server (xdotool ARGUMENTS, e.g. "key Escape",
// "mousemove 10 20 click 2"): slower, but the events are not marked as
// injected, as a low-level hook sees them, and they reach Wine as a real
// device's would.
bool xdotool(std::string_view arguments);

// --- Screen ------------------------------------------------------------------

RECT work_area();
RECT screen_rect();
// Writes a PNG of the whole X screen into the artifacts folder; the file
// name is the given name with unsafe characters replaced, and ".png".
void screenshot(std::string_view name);

// --- The data folder ---------------------------------------------------------

// %APPDATA%\Vorlapan as the program finds it (FOLDERID_RoamingAppData).
std::filesystem::path data_dir();
// Removes whatever is at the data folder's path (folder or file).
void remove_data_dir();
// An empty data folder.
void fresh_data_dir();
std::optional<std::string> read_file(const std::filesystem::path& path);
bool write_file(const std::filesystem::path& path, std::string_view bytes);
bool path_exists(const std::filesystem::path& path);

// What a folder holds: every entry's name, kind, size and bytes, so that two
// snapshots tell whether anything was written in between.
struct FolderEntry {
  std::wstring name;
  bool is_folder = false;
  std::string bytes;
  FILETIME written{};
  bool operator==(const FolderEntry& other) const;
};
std::vector<FolderEntry> snapshot(const std::filesystem::path& folder);

// --- Texts -------------------------------------------------------------------

using win::to_utf16;
using win::to_utf8;
// How the program tells a failed file read or create.
using win::os_error_text;

}  // namespace e2e
