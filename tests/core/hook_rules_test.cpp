/*
 * Replays short sequences of input events and clock ticks against the rules of the keyboard and
 * mouse hooks, without installing a hook. Helper functions feed each sequence through a fresh
 * state and return one character per event, so an expected string shows exactly at which event
 * something happened. Keyboard and mouse rules share one InputState, which is how a click can
 * cancel a half-finished double Ctrl. The verdict cache and the watchdog are driven the same way,
 * with times and counters passed in as plain values.
 */
#include "core/hook_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using hook::MouseAction;
using hook::Verdict;

// --- Double Ctrl, with the mouse events that cancel it ----------------------

// One input event of a sequence. Keys: C/c Ctrl press/release, K/k another
// key's press/release, I/i an injected Ctrl press/release. Mouse: L left
// press, l injected left press, U left release, M move, W wheel.
struct Input {
  char kind;
  // Used for key events only; the mouse rules take no time, so the times given to mouse events
  // merely help the reader.
  std::uint32_t time = 0;
};

// Feeds the sequence to the hooks' rules; one character per event, F where
// the detector fired.
std::string fired(const std::vector<Input>& inputs) {
  // One state for the whole sequence: the detector inside it carries the first press over to the
  // second.
  hook::InputState state;
  std::string out;
  for (const Input& in : inputs) {
    bool fire = false;
    // Stores the detector's answer in fire. Mouse events never call this, so they always yield a
    // dot and can show their effect only on a later key.
    auto key = [&](bool release, bool other, bool injected) {
      fire = hook::double_ctrl_step(state.detector, {release, other, injected, in.time});
    };
    switch (in.kind) {
      case 'C':
        key(false, false, false);
        break;
      case 'c':
        key(true, false, false);
        break;
      case 'K':
        key(false, true, false);
        break;
      case 'k':
        key(true, true, false);
        break;
      case 'I':
        key(false, false, true);
        break;
      case 'i':
        key(true, false, true);
        break;
      case 'L':
        // The returned action is of no interest here; the call matters for what it does to the
        // detector in the shared state.
        hook::mouse_step(state, hook::MSG_LBUTTONDOWN, false);
        break;
      case 'l':
        hook::mouse_step(state, hook::MSG_LBUTTONDOWN, true);
        break;
      case 'U':
        hook::mouse_step(state, 0x0202, false);
        break;
      case 'M':
        hook::mouse_step(state, 0x0200, false);
        break;
      case 'W':
        hook::mouse_step(state, hook::MSG_MOUSEWHEEL, false);
        break;
      default:
        // ADD_FAILURE does not leave the function, so a mistyped event fails the test but the rest
        // of the sequence still runs.
        ADD_FAILURE() << "unknown event kind " << in.kind;
    }
    out += fire ? 'F' : '.';
  }
  return out;
}

TEST(DoubleCtrl, FiresOnTheSecondPressOfAQuickPair) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::string fired;
  };
  // Two spans count, each at most 400 ms: from the first press to its release, and from that
  // release to the second press. In the late case the press at 501 comes 401 ms after the release
  // at 100, so it opens a new pair, which fires at 700. A press that fires does not open another
  // pair, hence four presses fire twice, not three times. In the wrapping case unsigned
  // subtraction gives 0x10 - 0xFFFFFF80 = 0x90, or 144 ms, so the pair still counts.
  const Case cases[] = {
      {"quick pair", {{'C', 0}, {'c', 100}, {'C', 200}}, "..F"},
      {"first press held exactly 400 ms", {{'C', 0}, {'c', 400}, {'C', 500}}, "..F"},
      {"first press held 401 ms", {{'C', 0}, {'c', 401}, {'C', 500}}, "..."},
      {"second press exactly 400 ms after the release", {{'C', 0}, {'c', 100}, {'C', 500}}, "..F"},
      {"a late second press is a new first press",
       {{'C', 0}, {'c', 100}, {'C', 501}, {'c', 600}, {'C', 700}},
       "....F"},
      {"holding the second press repeats nothing",
       {{'C', 0}, {'c', 100}, {'C', 200}, {'C', 230}, {'C', 900}, {'c', 1000}},
       "..F..."},
      {"auto-repeat of the first press keeps its start",
       {{'C', 0}, {'C', 200}, {'C', 390}, {'c', 400}, {'C', 500}},
       "....F"},
      {"auto-repeat does not stretch the 400 ms of the first press",
       {{'C', 0}, {'C', 300}, {'C', 450}, {'c', 500}, {'C', 550}},
       "....."},
      {"three quick presses toggle once",
       {{'C', 0}, {'c', 50}, {'C', 100}, {'c', 150}, {'C', 200}},
       "..F.."},
      {"four quick presses toggle twice",
       {{'C', 0}, {'c', 50}, {'C', 100}, {'c', 150}, {'C', 200}, {'c', 250}, {'C', 300}},
       "..F...F"},
      {"Ctrl+C between the presses",
       {{'C', 0}, {'c', 50}, {'K', 60}, {'k', 70}, {'C', 100}},
       "....."},
      {"Ctrl+C as the first press",
       {{'C', 0}, {'K', 10}, {'k', 20}, {'c', 30}, {'C', 60}},
       "....."},
      {"another key released while Ctrl is down",
       {{'C', 0}, {'k', 50}, {'c', 100}, {'C', 150}},
       "...."},
      {"Ctrl released twice", {{'C', 0}, {'c', 50}, {'c', 60}, {'C', 100}}, "...."},
      {"tick count wrapping between the presses",
       {{'C', 0xFFFFFF00u}, {'c', 0xFFFFFF80u}, {'C', 0x10}},
       "..F"},
      {"injected keys in between change nothing",
       {{'C', 0}, {'c', 50}, {'I', 60}, {'i', 70}, {'C', 100}},
       "....F"},
      {"injected presses alone never fire", {{'I', 0}, {'i', 50}, {'I', 100}}, "..."},
      {"a click between the presses", {{'C', 0}, {'c', 50}, {'L', 60}, {'C', 100}}, "...."},
      {"a wheel turn between the presses", {{'C', 0}, {'c', 50}, {'W', 60}, {'C', 100}}, "...."},
      {"an injected click between the presses",
       {{'C', 0}, {'c', 50}, {'l', 60}, {'C', 100}},
       "...F"},
      {"moves and releases between the presses",
       {{'C', 0}, {'M', 10}, {'c', 50}, {'U', 55}, {'M', 60}, {'C', 100}},
       ".....F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole strings also catches a detector that fires too early or twice, not just one
    // that stays silent.
    EXPECT_EQ(fired(c.inputs), c.fired);
  }
}

TEST(DoubleCtrl, LeftRightAndGenericCtrlAreOneKey) {
  for (std::uint32_t vk : {0x11u, 0xA2u, 0xA3u}) EXPECT_TRUE(hook::is_ctrl_key(vk)) << vk;
  // Shift, left Shift, left Alt and C.
  for (std::uint32_t vk : {0x10u, 0xA0u, 0xA4u, 0x43u}) EXPECT_FALSE(hook::is_ctrl_key(vk)) << vk;
}

// --- The mouse hook's middle button ------------------------------------------

// One mouse event: P middle press (with the verdict of its point), p injected
// middle press, R middle release, r injected middle release, M move, L left
// press. The actions as characters: '-' pass, 'S' swallow.
struct MouseInput {
  char kind;
  // Read for P events only. The default lets a bare {'P'} mean a press that summons.
  Verdict verdict = Verdict::summon;
};

// Runs the events through one state, since a release is judged by what the state remembers of the
// press before it.
std::string actions(const std::vector<MouseInput>& inputs) {
  hook::InputState state;
  std::string out;
  for (const MouseInput& in : inputs) {
    MouseAction action = MouseAction::pass;
    switch (in.kind) {
      case 'P':
        // A real middle press takes two calls: mouse_step only reports that a verdict is needed,
        // and finish_middle_press turns the verdict into swallow or pass and records it for the
        // release. Without the second call the release would have nothing new to follow.
        action = hook::mouse_step(state, hook::MSG_MBUTTONDOWN, false);
        EXPECT_EQ(action, MouseAction::middle_press);
        action = hook::finish_middle_press(state, in.verdict);
        break;
      case 'p':
        action = hook::mouse_step(state, hook::MSG_MBUTTONDOWN, true);
        break;
      case 'R':
        action = hook::mouse_step(state, hook::MSG_MBUTTONUP, false);
        break;
      case 'r':
        action = hook::mouse_step(state, hook::MSG_MBUTTONUP, true);
        break;
      case 'M':
        action = hook::mouse_step(state, 0x0200, false);
        break;
      case 'L':
        action = hook::mouse_step(state, hook::MSG_LBUTTONDOWN, false);
        break;
      default:
        ADD_FAILURE() << "unknown event kind " << in.kind;
    }
    // A question mark stands for any other action, such as middle_press returned for an injected
    // press. No expected string contains one, so it always fails the comparison.
    out += action == MouseAction::swallow ? 'S' : action == MouseAction::pass ? '-' : '?';
  }
  return out;
}

TEST(MiddleClick, ThePressDecidesForItsRelease) {
  struct Case {
    const char* name;
    std::vector<MouseInput> inputs;
    std::string actions;
  };
  // A swallowed press owes exactly one swallowed release: in the first case the second R passes
  // because the first one settled the debt. Injected releases neither settle it nor are swallowed,
  // while a later press that passes cancels it, so a program never gets a press without its
  // release.
  const Case cases[] = {
      {"a summoning click is swallowed whole", {{'P'}, {'R'}, {'R'}}, "SS-"},
      {"a click over the own window too", {{'P', Verdict::own_process}, {'R'}}, "SS"},
      {"a pass-through click reaches the program", {{'P', Verdict::pass_through}, {'R'}}, "--"},
      {"the release goes wherever the press went, moves in between",
       {{'P'}, {'M'}, {'M'}, {'R'}},
       "S--S"},
      {"an injected release leaves the swallowed press's release pending",
       {{'P'}, {'r'}, {'R'}},
       "S-S"},
      {"injected presses are never swallowed", {{'p'}, {'r'}, {'R'}}, "---"},
      {"a pass-through press forgets a release still pending",
       {{'P'}, {'P', Verdict::pass_through}, {'R'}},
       "S--"},
      {"other buttons pass", {{'L'}, {'M'}}, "--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actions(c.inputs), c.actions);
  }
}

// --- Pass-through programs ---------------------------------------------------

TEST(PassThrough, MatchesTheFileNameIgnoringAsciiCase) {
  // The mixed case and the non-ASCII letter matter: the list entries are folded as well as the
  // path, and ä must match byte for byte.
  const std::vector<std::string> list = {"game.exe", "Paint.EXE", "äpp.exe"};
  struct Case {
    const char* path;
    bool excluded;
  };
  // The part after the last slash of either kind is compared as a whole, so a longer name, a
  // shorter one, a trailing space or a folder called game.exe does not match. A path ending in a
  // separator has an empty file name.
  const Case cases[] = {
      {"C:\\Program Files\\Game\\GAME.exe", true},
      {"C:/Program Files/Game/game.exe", true},
      {"C:\\mixed/slashes\\paint.exe", true},
      {"game.exe", true},
      {"C:\\Tools\\notgame.exe", false},
      {"C:\\Tools\\game.exe.bak", false},
      {"C:\\Tools\\game.exe\\other.exe", false},
      {"C:\\game.exe\\", false},
      {"C:\\Tools\\game.ex", false},
      {"C:\\Tools\\game.exe ", false},
      {"C:\\Tools\\ÄPP.exe", false},  // only A to Z fold
      {"C:\\Tools\\äPP.EXE", true},
      {"C:\\Tools\\ｇａｍｅ.exe", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hook::is_excluded_exe(c.path, list), c.excluded) << c.path;
  EXPECT_FALSE(hook::is_excluded_exe("C:\\game.exe", {}));
  // An entry is a file name, never a path.
  const std::vector<std::string> path_entry = {"C:\\Tools\\game.exe"};
  EXPECT_FALSE(hook::is_excluded_exe("C:\\Tools\\game.exe", path_entry));
}

// --- The verdict cache ---------------------------------------------------------

using Clock = hook::VerdictCache::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A fixed starting point, one hour past the clock's epoch and so distinct from a default
// time_point. Later moments are sums from it, so the one-minute limit can be tested to the
// millisecond without waiting.
const Clock::time_point T0 = Clock::time_point{} + std::chrono::hours(1);

TEST(VerdictCache, TrustsAnEntryForLessThanAMinute) {
  hook::VerdictCache cache;
  // A miss gives nullopt, not a default verdict, so the caller can tell that it must find one out.
  EXPECT_EQ(cache.lookup(7, T0), std::nullopt);
  cache.store(7, Verdict::pass_through, T0);
  EXPECT_EQ(cache.lookup(7, T0), Verdict::pass_through);
  EXPECT_EQ(cache.lookup(7, T0 + milliseconds(59'999)), Verdict::pass_through);
  // The limit is exclusive: 59,999 ms old is still good, 60,000 ms old is not.
  EXPECT_EQ(cache.lookup(7, T0 + seconds(60)), std::nullopt);
  EXPECT_EQ(cache.lookup(8, T0), std::nullopt);
  // A new verdict replaces the stale one and starts its own minute.
  cache.store(7, Verdict::summon, T0 + seconds(60));
  // This entry is 59 s old, counted from its own store; counted from the first store it would be
  // 119 s and gone.
  EXPECT_EQ(cache.lookup(7, T0 + seconds(119)), Verdict::summon);
  // Storing under the same id overwrites, and the failed lookup of 8 added nothing.
  EXPECT_EQ(cache.size(), 1u);
}

// Starts each test with exactly LIMIT entries, ids 1 to LIMIT, all stored at T0. googletest builds
// a new fixture object per test, so one that empties the cache does not affect the next.
class FullVerdictCache : public testing::Test {
 protected:
  void SetUp() override {
    for (std::uint32_t id = 1; id <= hook::VerdictCache::LIMIT; ++id)
      cache_.store(id, Verdict::summon, T0);
  }
  hook::VerdictCache cache_;
};

// A full cache is not emptied merely for being full; a usable answer leaves it alone.
TEST_F(FullVerdictCache, AFreshHitKeepsEveryEntry) {
  EXPECT_EQ(cache_.lookup(5, T0 + seconds(1)), Verdict::summon);
  EXPECT_EQ(cache_.size(), hook::VerdictCache::LIMIT);
}

// The lookup itself clears a full cache when it finds no usable answer, which makes room for the
// verdict stored next. The id 9999 must stay above LIMIT, or it would be a hit.
TEST_F(FullVerdictCache, AMissEmptiesIt) {
  EXPECT_EQ(cache_.lookup(9999, T0), std::nullopt);
  EXPECT_EQ(cache_.size(), 0u);
}

// An expired entry counts as a miss, so it too clears the whole cache and not just itself.
TEST_F(FullVerdictCache, AStaleEntryEmptiesIt) {
  EXPECT_EQ(cache_.lookup(5, T0 + seconds(60)), std::nullopt);
  EXPECT_EQ(cache_.size(), 0u);
}

// The counterpart of the fixture: the loop stops one short of LIMIT, and the same miss now removes
// nothing.
TEST(VerdictCache, OneBelowTheLimitAMissKeepsTheEntries) {
  hook::VerdictCache cache;
  for (std::uint32_t id = 1; id < hook::VerdictCache::LIMIT; ++id)
    cache.store(id, Verdict::summon, T0);
  EXPECT_EQ(cache.lookup(9999, T0), std::nullopt);
  EXPECT_EQ(cache.size(), hook::VerdictCache::LIMIT - 1);
}

// --- The watchdog ----------------------------------------------------------------

using Tick = hook::WatchdogSample;

// A tick without a keyboard sample, as taken while double Ctrl is not the open key.
Tick mouse_only(std::int32_t x, std::int32_t y, std::uint32_t mouse_events) {
  return {x, y, mouse_events, std::nullopt};
}
// A tick while the open key is double Ctrl.
Tick with_keys(std::int32_t x, std::int32_t y, std::uint32_t mouse_events, std::uint32_t kbd_events,
               std::uint32_t last_input) {
  return {x, y, mouse_events, hook::KeyboardSample{kbd_events, last_input}};
}

// One character per tick: R where the watchdog asks for a reinstall.
std::string reinstalls(const std::vector<Tick>& ticks) {
  // Both watches start without a previous sample and live through all ticks, since each tick is
  // judged against the one before.
  hook::CursorWatch cursor;
  hook::HookWatch hooks;
  std::string out;
  for (const Tick& t : ticks) out += hook::watchdog_wants_reinstall(cursor, hooks, t) ? 'R' : '.';
  return out;
}

TEST(Watchdog, ReinstallsWhenInputPassesTheHooksBy) {
  struct Case {
    const char* name;
    std::vector<Tick> ticks;
    std::string reinstalls;
  };
  // A reinstall is asked for when something happened that no counter shows. The cursor going from
  // 0 to 9 with the mouse count still 10 gives R; the next tick compares 9 with 9 and stays quiet.
  // For keys, the last input time moving from 100 to 250 with both counts unchanged gives R.
  // Counts are compared for change, not for growth, so the wrap from 0xFFFFFFFF to 0 still counts
  // as seen. A watch without an earlier sample never asks.
  const Case cases[] = {
      {"the first tick never asks", {with_keys(5, 5, 0, 0, 100)}, "."},
      {"the cursor moved and the mouse hook saw it",
       {mouse_only(0, 0, 10), mouse_only(9, 9, 11)},
       ".."},
      {"the cursor moved unseen",
       {mouse_only(0, 0, 10), mouse_only(9, 0, 10), mouse_only(9, 0, 10)},
       ".R."},
      {"only its y moved", {mouse_only(0, 0, 10), mouse_only(0, 1, 10)}, ".R"},
      {"the cursor stood still", {mouse_only(3, 4, 10), mouse_only(3, 4, 10)}, ".."},
      {"the counter wrapped around", {mouse_only(0, 0, 0xFFFFFFFFu), mouse_only(9, 9, 0)}, ".."},
      {"keys arrived unseen with double Ctrl",
       {with_keys(1, 1, 10, 5, 100), with_keys(1, 1, 10, 5, 250)},
       ".R"},
      {"keys arrived and the keyboard hook saw them",
       {with_keys(1, 1, 10, 5, 100), with_keys(1, 1, 10, 6, 250)},
       ".."},
      {"no input at all", {with_keys(1, 1, 10, 5, 100), with_keys(1, 1, 10, 5, 100)}, ".."},
      {"the mouse hook saw the input",
       {with_keys(1, 1, 10, 5, 100), with_keys(1, 1, 11, 5, 250)},
       ".."},
      {"without double Ctrl unseen keys go unnoticed",
       {mouse_only(1, 1, 10), mouse_only(1, 1, 10)},
       ".."},
      {"double Ctrl switched on later: its first sample never asks",
       {mouse_only(1, 1, 10), with_keys(1, 1, 10, 5, 100), with_keys(1, 1, 10, 5, 300)},
       "..R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reinstalls(c.ticks), c.reinstalls);
  }
}

// Looks at the stored samples instead of the answer, since a sample skipped on one tick would only
// show up as a wrong answer on a later one.
TEST(Watchdog, TakesEverySampleButLeavesTheKeyboardOneAloneWithoutDoubleCtrl) {
  hook::CursorWatch cursor;
  hook::HookWatch hooks;
  hook::watchdog_wants_reinstall(cursor, hooks, with_keys(3, -4, 7, 8, 9));
  EXPECT_EQ(cursor, (hook::CursorWatch{true, 3, -4, 7}));
  // The fields are in another order than the arguments of with_keys: after the position come the
  // last input time 9, the mouse count 7 and the keyboard count 8.
  EXPECT_EQ(hooks, (hook::HookWatch{true, 3, -4, 9, 7, 8}));
  // The cursor moved, but so did the mouse count, from 7 to 30. The cursor watch takes the new
  // sample, while the hook watch keeps every old value.
  hook::watchdog_wants_reinstall(cursor, hooks, mouse_only(-1, 2, 30));
  EXPECT_EQ(cursor, (hook::CursorWatch{true, -1, 2, 30}));
  EXPECT_EQ(hooks, (hook::HookWatch{true, 3, -4, 9, 7, 8}));
}

}  // namespace
