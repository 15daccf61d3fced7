// What the end-to-end benchmarks share: timing from outside the program,
// polling without sleeping, and the printed figures.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "tests/e2e/harness.h"

namespace figures {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline double elapsed_ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The value below which the share p (0..1) of the values lies, by rank.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

// Polls without sleeping, so that the figure is not rounded up to a sleep;
// the time at which the condition first held, or nothing on time-out.
template <class Condition>
std::optional<Clock::time_point> spin_until(Condition condition, e2e::Millis timeout = 5s) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (condition()) return Clock::now();
    SwitchToThread();
  }
  return std::nullopt;
}

inline bool instance_gone() {
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Vorlapan_SingleInstance");
  if (!mutex) return true;
  CloseHandle(mutex);
  return false;
}

inline void print_figure(const char* what, const std::vector<double>& values) {
  if (values.empty()) return;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("%-52s median %8.2f ms   (min %.2f, max %.2f, n %zu)\n", what, median(values), *low,
              *high, values.size());
}

// The whole of a benchmark's main: the data folder of the tests is left
// empty whatever happened.
inline int run_and_clean_up(int (*run)()) {
  const int status = run();
  e2e::remove_data_dir();
  return status;
}

}  // namespace figures
