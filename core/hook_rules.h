// The pure decisions of the hook thread and its watchdog: what the mouse hook
// does with one event, when two presses of Ctrl summon the launcher, which
// programs a middle click passes through to, how long a pass-through verdict
// is trusted, and when the hooks look dead. The Win32 side lives in app/window/hook.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hook {

// The mouse messages of a low-level hook, numbered as Windows numbers them.
inline constexpr std::uint32_t MSG_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t MSG_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t MSG_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t MSG_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t MSG_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t MSG_XBUTTONDOWN = 0x020B;
inline constexpr std::uint32_t MSG_MOUSEHWHEEL = 0x020E;

// The virtual keys that count as Ctrl: either side, or the generic one.
inline constexpr std::uint32_t VK_CTRL = 0x11;
inline constexpr std::uint32_t VK_LEFT_CTRL = 0xA2;
inline constexpr std::uint32_t VK_RIGHT_CTRL = 0xA3;

// Two presses closer than this (ms) are a double press.
inline constexpr std::uint32_t DOUBLE_CTRL_MS = 400;

// --- Double Ctrl ---------------------------------------------------------

// state: 0 idle, 1 first Ctrl down, 2 first Ctrl released, 3 fired and held.
struct Detector {
  std::uint32_t state = 0;
  std::uint32_t time = 0;  // the event time stamp the state is measured from
  bool operator==(const Detector&) const = default;
};

struct KeyEvent {
  bool is_release = false;
  bool is_other_key = false;  // not one of the Ctrl keys
  bool injected = false;
  std::uint32_t time = 0;  // the event's own time stamp, ms, wrapping
};

constexpr bool is_ctrl_key(std::uint32_t vk) {
  return vk == VK_CTRL || vk == VK_LEFT_CTRL || vk == VK_RIGHT_CTRL;
}

// Feeds one key event to the detector; true when it completes a double press.
// Injected events are ignored, so that keys this program (or any other) sends
// never summon the launcher.
bool double_ctrl_step(Detector& detector, const KeyEvent& event);

// --- The mouse hook --------------------------------------------------------

enum class Verdict : std::uint8_t {
  summon = 0,        // the program under the point is not on the list
  pass_through = 1,  // it is on the list: the click reaches it
  own_process = 2,   // a window of this program: summon, and never cache
};

// What the hooks keep between events besides the verdict cache; the
// keyboard hook feeds the detector, the mouse hook cancels it.
struct InputState {
  Detector detector;
  bool swallow_middle_up = false;  // the press was swallowed, so its release is too
};

enum class MouseAction : std::uint8_t {
  pass,          // hand the event on
  swallow,       // keep it from every window
  middle_press,  // decide by the verdict of the point (finish_middle_press)
};

// One event of hook code HC_ACTION. A non-injected button press or wheel turn
// cancels a double press in progress; injected events change nothing.
MouseAction mouse_step(InputState& state, std::uint32_t message, bool injected);
// The rest of a middle press once the verdict is known: swallow and summon,
// or pass. Either way the release follows the press.
MouseAction finish_middle_press(InputState& state, Verdict verdict);

// --- Pass-through programs ---------------------------------------------------

// The file name of a process image path (after the last \ or /) is one of
// the entries, ASCII letters compared without case.
bool is_excluded_exe(std::string_view image_path, std::span<const std::string> exclusions);

// Verdicts by process id. An entry younger than a minute is trusted; a miss
// or a stale entry at 256 entries or more empties the whole cache first, so
// that it never grows with the processes a long session has seen.
class VerdictCache {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t LIMIT = 256;
  static constexpr std::chrono::seconds FRESH_FOR{60};

  // The verdict of an entry made less than FRESH_FOR ago, else nothing (after
  // emptying a full cache).
  std::optional<Verdict> lookup(std::uint32_t process_id, Clock::time_point now);
  void store(std::uint32_t process_id, Verdict verdict, Clock::time_point now);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Verdict verdict;
    Clock::time_point made;
  };
  std::unordered_map<std::uint32_t, Entry> entries_;
};

// --- The watchdog ------------------------------------------------------------

// The mouse sample of the last watchdog tick.
struct CursorWatch {
  bool seen = false;
  std::int32_t cursor_x = 0;
  std::int32_t cursor_y = 0;
  std::uint32_t mouse_events = 0;
  bool operator==(const CursorWatch&) const = default;
};

// The sample of both hooks, kept while the open key is double Ctrl.
struct HookWatch {
  bool seen = false;
  std::int32_t cursor_x = 0;
  std::int32_t cursor_y = 0;
  std::uint32_t last_input = 0;  // the system's last-input tick
  std::uint32_t mouse_events = 0;
  std::uint32_t kbd_events = 0;
  bool operator==(const HookWatch&) const = default;
};

// The cursor moved since the last sample but the mouse hook saw nothing.
// Always takes the new sample.
bool mouse_hook_dead(CursorWatch& watch, std::int32_t x, std::int32_t y,
                     std::uint32_t mouse_events);
// Input arrived (the last-input tick moved) while the cursor and both hooks'
// counters stayed still. Always takes the new sample.
bool missed_input_check(HookWatch& watch, std::uint32_t last_input, std::int32_t x, std::int32_t y,
                        std::uint32_t mouse_events, std::uint32_t kbd_events);

// What one watchdog tick reads; the keyboard part only while the open key is
// double Ctrl.
struct KeyboardSample {
  std::uint32_t kbd_events = 0;
  std::uint32_t last_input = 0;
};
struct WatchdogSample {
  std::int32_t cursor_x = 0;
  std::int32_t cursor_y = 0;
  std::uint32_t mouse_events = 0;
  std::optional<KeyboardSample> keyboard;
};

// True when the hooks should be reinstalled. Both checks run (and take their
// samples) on every tick; without a keyboard sample hook_watch stays as it is.
bool watchdog_wants_reinstall(CursorWatch& cursor_watch, HookWatch& hook_watch,
                              const WatchdogSample& sample);

}  // namespace hook
