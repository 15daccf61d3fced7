// Services of the program that several parts share: message boxes, window
// placement, free file names, environment variables, and handing results
// from worker threads to windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>

#include "app/win/handle.h"

namespace util {

inline constexpr wchar_t PRODUCT_NAME[] = L"Vorlapan";

// A box's modal loop goes on taking the messages posted to its owner, and
// any process can post them: a box opened for each would open the next
// inside itself, until the stack runs out. So a window shows one box at a
// time, and what would open a second one while its box is up is not shown.
// Held for as long as a box of the owner is up; a null owner is not counted.
class BoxOpen {
 public:
  explicit BoxOpen(HWND owner);
  ~BoxOpen();
  BoxOpen(const BoxOpen&) = delete;
  BoxOpen& operator=(const BoxOpen&) = delete;
  // False when the owner shows a box already: show none.
  explicit operator bool() const { return held_; }

 private:
  HWND owner_;
  bool held_;
};

// Every error, warning and question: caption "Vorlapan", the flags as given,
// centred on the owner (inside its monitor's work area) when it is visible.
// Gives MessageBoxW's result, 0 when no box could be shown or the owner
// shows one already (see BoxOpen).
int message_box(HWND owner, std::string_view text, UINT flags);
// The CBT hook that centres the box; installed by message_box for one box.
LRESULT CALLBACK center_box_hook(int code, WPARAM wparam, LPARAM lparam);
// Moves a top-level window so that its centre is at the screen point, inside
// the work area of the monitor nearest to it.
void center_window_on_point(HWND window, int x, int y);

// A file name that nothing in the folder has: the name itself, else
// stem_2.ext, stem_3.ext, ...
std::wstring unique_file_name(std::wstring_view name, const std::filesystem::path& folder);
std::wstring unique_restore_name(std::wstring_view name, const std::filesystem::path& folder);

// A new file, open for writing, under the first of the names above that is
// free. The name is taken by creating the file, so two writers choosing at
// the same moment never share one; the system's error code when the file
// cannot be made.
struct NewFile {
  win::UniqueHandle file;
  std::filesystem::path path;
};
std::expected<NewFile, DWORD> create_unique_file(const std::filesystem::path& folder,
                                                 std::wstring_view name);
// Writes all the bytes; the system's error code, 0 when all were written.
DWORD write_all(HANDLE file, std::span<const std::uint8_t> bytes);
// Writes the bytes as name.ico (made free) in the folder, creating it; the
// full path, or none on failure.
std::optional<std::filesystem::path> save_icon_file(const std::filesystem::path& folder,
                                                    std::wstring_view name,
                                                    std::span<const std::uint8_t> ico);
// %NAME% references expanded; the text unchanged on any failure.
std::string expand_env(std::string_view text);

// Starts a thread that runs on its own until it ends or the process does;
// false when the system could not start it, which the caller treats as its
// job failing.
template <class F, class... Args>
bool start_detached(F&& function, Args&&... args) {
  try {
    std::thread(std::forward<F>(function), std::forward<Args>(args)...).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// The same for a thread the program cannot do without (the hook thread, the
// icon workers, the launcher and the text sender): when it cannot be started
// the program ends at once with EXIT_FAILURE.
template <class F, class... Args>
void start_detached_or_exit(F&& function, Args&&... args) {
  if (!start_detached(std::forward<F>(function), std::forward<Args>(args)...))
    ExitProcess(EXIT_FAILURE);
}

// Results cross from worker threads to windows only as posted messages whose
// lParam is a heap box. Any process on the desktop can post the same message
// numbers with any lParam, so a receiver takes ownership only of a box that
// this process handed out for that message and has not yet been received.
namespace detail {
void register_box(void* box, UINT message, const std::type_info& type);
// Forgets the box and gives true when it is outstanding for this message and type.
bool claim_box(void* box, UINT message, const std::type_info& type);
}  // namespace detail

// Moves the payload into a box and posts it; the receiver frees it. When the
// post fails the box is freed here and the result is false.
template <class T>
bool post_boxed(HWND window, UINT message, T payload) {
  auto box = std::make_unique<T>(std::move(payload));
  detail::register_box(box.get(), message, typeid(T));
  if (PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(box.get()))) {
    box.release();
    return true;
  }
  detail::claim_box(box.get(), message, typeid(T));
  return false;
}

// The same for a thread's own queue (PostThreadMessageW), received with
// take_boxed like a window's.
template <class T>
bool post_boxed_to_thread(DWORD thread_id, UINT message, T payload) {
  auto box = std::make_unique<T>(std::move(payload));
  detail::register_box(box.get(), message, typeid(T));
  if (PostThreadMessageW(thread_id, message, 0, reinterpret_cast<LPARAM>(box.get()))) {
    box.release();
    return true;
  }
  detail::claim_box(box.get(), message, typeid(T));
  return false;
}

// The receiving side: the box behind lParam when this process posted it with
// this message and type, else nothing (the message is then ignored).
template <class T>
std::unique_ptr<T> take_boxed(UINT message, LPARAM lparam) {
  void* box = reinterpret_cast<void*>(lparam);
  if (!box || !detail::claim_box(box, message, typeid(T))) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(box));
}

}  // namespace util
