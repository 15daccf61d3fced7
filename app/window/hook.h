// The hook thread: the system-wide low-level mouse hook (always) and keyboard
// hook (while the open key is double Ctrl) that summon the launcher from
// anywhere on the desktop. It keeps its state to itself; the main window
// talks to it only by thread messages, and it answers only by posting
// WM_APP_TOGGLE.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "app/win/handle.h"
#include "core/hook_rules.h"

namespace hook {

// Thread messages to the hook thread.
inline constexpr UINT WM_APP_HOOK_REINSTALL = WM_APP + 2;   // wParam 0, lParam 0
inline constexpr UINT WM_APP_HOOK_EXCLUSIONS = WM_APP + 3;  // lParam a boxed Exclusions
inline constexpr UINT WM_APP_HOOK_OPEN_KEY = WM_APP + 10;   // wParam 1 double Ctrl on, else off
// Removes the hooks without installing them again, as Windows does to a hook
// that timed out; lets the tests show that the watchdog brings them back.
// Honoured only in a program started with DROP_SEAM_VARIABLE set.
inline constexpr UINT WM_APP_HOOK_DROP = WM_APP + 11;
inline constexpr wchar_t DROP_SEAM_VARIABLE[] = L"VORLAPAN_TEST_HOOK_DROP";

// What the hooks post to the main window (the window's WM_APP_TOGGLE).
inline constexpr UINT WM_APP_TOGGLE = WM_APP + 1;

using Exclusions = std::vector<std::string>;

// What the thread starts with.
struct HookConfig {
  Exclusions exclusions;  // pass-through program file names
  bool double_ctrl = false;
};

// The thread's own state; one per thread that runs the hook procedures.
struct HookState {
  Exclusions exclusions;
  InputState input;  // the double-Ctrl detector and the pending middle release
  VerdictCache verdicts;
  bool double_ctrl = false;
  bool drop_allowed = false;  // WM_APP_HOOK_DROP is for the tests' programs only
  win::UniqueHook mouse_hook;
  win::UniqueHook kbd_hook;
};

// Shared with the main window's thread: the window both procedures post to
// (written by start before the thread exists) and the procedures' call
// counts, which the watchdog compares between its ticks.
inline std::atomic<HWND> MAIN_WINDOW{nullptr};
inline std::atomic<std::uint32_t> MOUSE_EVENTS{0};
inline std::atomic<std::uint32_t> KBD_EVENTS{0};

// Starts the thread (detached) and waits until its hooks are installed; its
// thread id, or 0 when it ended without telling. A thread that cannot be
// started ends the program.
std::uint32_t start(HWND main_window, HookConfig config);
void thread_main(std::promise<std::uint32_t> thread_id, HookConfig config);

// The calling thread's state: the hook thread's own, or one made on first use.
HookState& this_thread_state();
void init_state(HookConfig config);
void set_exclusions(Exclusions exclusions);
void install();
void uninstall();
// What the thread does with a message from its queue; others are ignored.
void on_thread_message(const MSG& msg);

LRESULT CALLBACK mouse_proc(int code, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK keyboard_proc(int code, WPARAM wparam, LPARAM lparam);

// The pass-through verdict for the program under a screen point.
Verdict is_excluded_at(std::int32_t x, std::int32_t y, HookState& state);

}  // namespace hook
