// The mouse hook runs for every mouse event of the desktop, the keyboard
// hook for every key while the open key is double Ctrl, so their decisions
// must cost next to nothing. A stream of ordinary events (moves, other
// buttons, wheel turns; no middle press) is fed through the rules; the
// counter per_event is the time of one event. A middle press asks for a
// verdict, which the cache answers for programs seen in the last minute.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/hook_rules.h"

namespace {

void report_per_event(benchmark::State& state, std::size_t events_per_iteration) {
  const auto events = static_cast<std::int64_t>(events_per_iteration) * state.iterations();
  state.SetItemsProcessed(events);
  state.counters["per_event"] = benchmark::Counter(
      static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Mostly moves, as a pointer sweeping across the screen gives them, with
// clicks of the other buttons and wheel turns in between.
std::vector<std::uint32_t> ordinary_mouse_events() {
  std::vector<std::uint32_t> events;
  for (int i = 0; i < 1000; ++i) {
    switch (i % 50) {
      case 10:
        events.push_back(hook::MSG_LBUTTONDOWN);
        break;
      case 11:
        events.push_back(0x0202);
        break;  // left release
      case 30:
        events.push_back(hook::MSG_MOUSEWHEEL);
        break;
      case 40:
        events.push_back(hook::MSG_RBUTTONDOWN);
        break;
      case 41:
        events.push_back(0x0205);
        break;  // right release
      default:
        events.push_back(0x0200);
        break;  // move
    }
  }
  return events;
}

void mouse_ordinary_events(benchmark::State& state) {
  const std::vector<std::uint32_t> events = ordinary_mouse_events();
  hook::InputState input;
  for (auto _ : state) {
    for (const std::uint32_t message : events) {
      hook::MouseAction action = hook::mouse_step(input, message, false);
      benchmark::DoNotOptimize(action);
    }
    benchmark::ClobberMemory();
  }
  report_per_event(state, events.size());
}
BENCHMARK(mouse_ordinary_events);

// Typing with the odd Ctrl+key and a double Ctrl now and then.
void keyboard_events(benchmark::State& state) {
  std::vector<hook::KeyEvent> events;
  std::uint32_t t = 0;
  for (int i = 0; i < 1000; ++i) {
    t += 37;
    const bool ctrl = i % 9 < 2;
    events.push_back({i % 2 == 1, !ctrl, false, t});
  }
  hook::Detector detector;
  for (auto _ : state) {
    for (const hook::KeyEvent& event : events) {
      bool fired = hook::double_ctrl_step(detector, event);
      benchmark::DoNotOptimize(fired);
    }
  }
  report_per_event(state, events.size());
}
BENCHMARK(keyboard_events);

// A middle press over a program whose verdict is cached: the lookup, and
// the press and release decided from it.
void middle_click_cached_verdict(benchmark::State& state) {
  hook::VerdictCache cache;
  const auto now = hook::VerdictCache::Clock::now();
  for (std::uint32_t id = 4; id < 4 * 200; id += 4)
    cache.store(id, id % 3 ? hook::Verdict::summon : hook::Verdict::pass_through, now);
  hook::InputState input;
  std::uint32_t id = 4;
  for (auto _ : state) {
    hook::mouse_step(input, hook::MSG_MBUTTONDOWN, false);
    const auto verdict = cache.lookup(id, now);
    hook::MouseAction press = hook::finish_middle_press(input, *verdict);
    hook::MouseAction release = hook::mouse_step(input, hook::MSG_MBUTTONUP, false);
    benchmark::DoNotOptimize(press);
    benchmark::DoNotOptimize(release);
    id = id + 4 < 4 * 200 ? id + 4 : 4;
  }
  report_per_event(state, 2);
}
BENCHMARK(middle_click_cached_verdict);

// A verdict not in the cache: the image path's file name against a list.
void pass_through_match(benchmark::State& state) {
  std::vector<std::string> list;
  for (int i = 0; i < 20; ++i) list.push_back("program" + std::to_string(i) + ".exe");
  const std::string path = "C:\\Program Files\\Some Vendor\\Some Program\\PROGRAM19.EXE";
  for (auto _ : state) {
    bool excluded = hook::is_excluded_exe(path, list);
    benchmark::DoNotOptimize(excluded);
  }
}
BENCHMARK(pass_through_match);

}  // namespace
