/*
 * Steps small state records through key, mouse and watchdog events and tells the caller what to
 * do. double_ctrl_step moves the Detector through its states, and mouse_step resets that same
 * Detector, so a click between two Ctrl presses breaks the pair. A middle press takes two calls:
 * mouse_step reports it, the caller finds a verdict, and finish_middle_press records whether the
 * release is swallowed too. The watchdog checks compare each sample with the one before, then
 * overwrite it.
 */
#include "core/hook_rules.h"

#include <algorithm>

#include "core/text.h"

namespace hook {
namespace {

// Unsigned difference, so that a tick count wrapping past 2^32 between two
// presses still measures the time between them.
bool within(std::uint32_t from, std::uint32_t to) { return to - from <= DOUBLE_CTRL_MS; }

// Time restarts at the release, so the hold and the gap each get their own 400 ms: down at 1000,
// up at 1300 and down at 1650 still fires. A longer hold, or the release after firing, goes back
// to idle.
Detector after_release(const Detector& d, const KeyEvent& e) {
  if (!e.is_other_key && d.state == 1 && within(d.time, e.time)) return {2, e.time};
  return {0, e.time};
}

Detector after_ctrl_press(const Detector& d, std::uint32_t t, bool& fire) {
  switch (d.state) {
    case 0:
      return {1, t};
    case 1:  // auto-repeat: the first press still counts from when it went down
      return d;
    case 2:
      if (within(d.time, t)) {
        fire = true;
        return {3, t};
      }
      return {1, t};  // too late for a second press: it is a new first one
    // Auto-repeat of the second press lands here and does not fire again until Ctrl is released.
    default:
      return {3, t};
  }
}

// A key pressed while Ctrl is down makes a combination such as Ctrl+C, so the count starts over.
Detector after_other_press(const Detector& d, std::uint32_t t) {
  return {0, d.state == 1 ? d.time : t};
}

bool is_press_or_wheel(std::uint32_t message) {
  switch (message) {
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
    case MSG_MBUTTONDOWN:
    case MSG_MOUSEWHEEL:
    case MSG_XBUTTONDOWN:
    case MSG_MOUSEHWHEEL:
      return true;
    default:
      return false;
  }
}

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool double_ctrl_step(Detector& detector, const KeyEvent& event) {
  if (event.injected) return false;
  bool fire = false;
  if (event.is_release)
    detector = after_release(detector, event);
  else if (event.is_other_key)
    detector = after_other_press(detector, event.time);
  else
    detector = after_ctrl_press(detector, event.time, fire);
  return fire;
}

MouseAction mouse_step(InputState& state, std::uint32_t message, bool injected) {
  if (injected) return MouseAction::pass;
  if (is_press_or_wheel(message)) state.detector.state = 0;
  if (message == MSG_MBUTTONDOWN) return MouseAction::middle_press;
  if (message == MSG_MBUTTONUP && state.swallow_middle_up) {
    state.swallow_middle_up = false;
    return MouseAction::swallow;
  }
  return MouseAction::pass;
}

MouseAction finish_middle_press(InputState& state, Verdict verdict) {
  // Assigned on every press, so a flag left over from a press whose release never came is cleared
  // too.
  state.swallow_middle_up = verdict != Verdict::pass_through;
  return state.swallow_middle_up ? MouseAction::swallow : MouseAction::pass;
}

bool is_excluded_exe(std::string_view image_path, std::span<const std::string> exclusions) {
  const std::string_view name = file_name_of(image_path);
  return std::ranges::any_of(exclusions, [name](const std::string& entry) {
    return entry.size() == name.size() && text::equals_ignoring_ascii_case(entry, name);
  });
}

std::optional<Verdict> VerdictCache::lookup(std::uint32_t process_id, Clock::time_point now) {
  if (!entries_.empty()) {
    const auto it = entries_.find(process_id);
    // A hit does not renew `made`, so even a busy process is judged again after a minute.
    if (it != entries_.end() &&
        std::chrono::duration_cast<std::chrono::seconds>(now - it->second.made) < FRESH_FOR)
      return it->second.verdict;
  }
  // store() does not check the limit, so the bound relies on a lookup coming before each store.
  if (entries_.size() >= LIMIT) entries_.clear();
  return std::nullopt;
}

void VerdictCache::store(std::uint32_t process_id, Verdict verdict, Clock::time_point now) {
  entries_.insert_or_assign(process_id, Entry{verdict, now});
}

bool mouse_hook_dead(CursorWatch& watch, std::int32_t x, std::int32_t y,
                     std::uint32_t mouse_events) {
  const bool moved = x != watch.cursor_x || y != watch.cursor_y;
  // The first sample has nothing to compare with and never counts as dead. Later, a cursor going
  // from x 10 to 50 with the counter at 7 both times does.
  const bool dead = watch.seen && moved && mouse_events == watch.mouse_events;
  watch = CursorWatch{true, x, y, mouse_events};
  return dead;
}

bool missed_input_check(HookWatch& watch, std::uint32_t last_input, std::int32_t x, std::int32_t y,
                        std::uint32_t mouse_events, std::uint32_t kbd_events) {
  const bool still = x == watch.cursor_x && y == watch.cursor_y &&
                     mouse_events == watch.mouse_events && kbd_events == watch.kbd_events;
  const bool missed = watch.seen && still && last_input != watch.last_input;
  watch = HookWatch{true, x, y, last_input, mouse_events, kbd_events};
  return missed;
}

bool watchdog_wants_reinstall(CursorWatch& cursor_watch, HookWatch& hook_watch,
                              const WatchdogSample& sample) {
  // Kept in a local, so that a dead mouse hook cannot short-circuit the keyboard check and leave
  // its sample old.
  const bool mouse_dead =
      mouse_hook_dead(cursor_watch, sample.cursor_x, sample.cursor_y, sample.mouse_events);
  bool missed = false;
  if (sample.keyboard)
    missed = missed_input_check(hook_watch, sample.keyboard->last_input, sample.cursor_x,
                                sample.cursor_y, sample.mouse_events, sample.keyboard->kbd_events);
  return mouse_dead || missed;
}

}  // namespace hook
