// What the hook procedures cost per event, called directly as Windows calls
// them: the mouse procedure for the events it only passes on (it runs for
// every mouse move of the desktop), the pass-on alone, the keyboard
// procedure for an ordinary key, and a middle click whose verdict is cached.
// The passing paths must not allocate: every operator new of this program
// is counted, and the run fails when one of them did.
//
// Runs inside a Wine session (scripts/with-wine.sh), on the desktop's real
// windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/window/hook.h"
#include "bench/e2e/figures.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ROUNDS = 15;
constexpr int CALLS = 100'000;

struct Figure {
  std::vector<double> ns_per_call;
  long allocations = 0;
};

template <class Call>
Figure measure(Call call, int calls = CALLS) {
  for (int i = 0; i < calls / 10; ++i) call();  // warm: the state exists, the caches are full
  Figure figure;
  figure.ns_per_call.reserve(ROUNDS);
  const long before = allocations.load();
  for (int round = 0; round < ROUNDS; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    figure.ns_per_call.push_back(took.count() / calls);
  }
  figure.allocations = allocations.load() - before;
  return figure;
}

void print(const char* what, const Figure& figure) {
  const auto [low, high] =
      std::minmax_element(figure.ns_per_call.begin(), figure.ns_per_call.end());
  std::printf("%-52s median %9.1f ns   (min %.1f, max %.1f)   allocations %ld\n", what,
              figures::median(figure.ns_per_call), *low, *high, figure.allocations);
}

LRESULT mouse(UINT message, POINT point) {
  MSLLHOOKSTRUCT info{};
  info.pt = point;
  return hook::mouse_proc(HC_ACTION, message, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

int main() {
  const HWND main_window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  hook::MAIN_WINDOW = main_window;
  hook::init_state(hook::HookConfig{{"notepad.exe", "mspaint.exe", "game.exe"}, true});

  MSLLHOOKSTRUCT move{};
  move.pt = POINT{400, 300};
  const Figure moves = measure([&] {
    ++move.pt.x;
    hook::mouse_proc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&move));
  });
  print("mouse hook, a move (whole procedure)", moves);
  const Figure pass_on = measure(
      [&] { CallNextHookEx(nullptr, HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&move)); });
  print("  of which CallNextHookEx (the pass-on)", pass_on);
  // The rest of the procedure: its state and its rules, and the counter.
  const Figure decision = measure([] {
    hook::MOUSE_EVENTS.fetch_add(1, std::memory_order_relaxed);
    volatile auto action = hook::mouse_step(hook::this_thread_state().input, WM_MOUSEMOVE, false);
    (void)action;
  });
  print("  of which the procedure's own decision", decision);
  const Figure clicks = measure([&] {
    mouse(WM_LBUTTONDOWN, move.pt);
    mouse(WM_LBUTTONUP, move.pt);
  });
  print("mouse hook, a left press and release", clicks);

  KBDLLHOOKSTRUCT key{};
  key.vkCode = 'A';
  const Figure keys = measure([&] {
    key.time += 20;
    hook::keyboard_proc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
  });
  print("keyboard hook, an ordinary key", keys);

  // Over another program's window (the taskbar), whose verdict is cached
  // after the first press; the toggles posted are taken off the queue.
  RECT bar{};
  GetWindowRect(FindWindowW(L"Shell_TrayWnd", nullptr), &bar);
  const POINT over_bar{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  const Figure middle = measure(
      [&] {
        mouse(WM_MBUTTONDOWN, over_bar);
        mouse(WM_MBUTTONUP, over_bar);
        MSG msg;
        PeekMessageW(&msg, main_window, hook::WM_APP_TOGGLE, hook::WM_APP_TOGGLE, PM_REMOVE);
      },
      2'000);
  print("mouse hook, a middle click, verdict cached", middle);

  DestroyWindow(main_window);
  if (moves.allocations || clicks.allocations || keys.allocations) {
    std::printf("the passing paths allocated\n");
    return 1;
  }
  return 0;
}
