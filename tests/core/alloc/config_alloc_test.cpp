// Loading a configuration under a global operator new that counts what it is
// asked for and can be made to refuse. A program of its own, so that the other
// tests keep the sanitizers' operator new with its mismatch checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "core/model.h"
#include "tests/core/config_fixtures.h"

namespace {

// What the heap was asked for while `watching`. operator new has no way to
// reach a test's own state but through a global.
struct HeapWatch {
  bool watching = false;
  std::size_t calls = 0;
  std::size_t bytes = 0;
  std::size_t failing_call = 0;  // this call, counting from 1, is refused; 0: none
};
HeapWatch heap;

void* allocate(std::size_t n) {
  if (heap.watching) {
    ++heap.calls;
    heap.bytes += n;
    if (heap.calls == heap.failing_call) throw std::bad_alloc();
  }
  if (void* p = std::malloc(std::max<std::size_t>(n, 1))) return p;
  throw std::bad_alloc();
}

void* allocate_or_null(std::size_t n) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The load of `text` with the heap watched; `failing_call` as in HeapWatch.
std::expected<model::Config, std::string> watched_load(const std::string& text,
                                                       std::size_t failing_call = 0) {
  struct Watching {
    explicit Watching(std::size_t failing) { heap = HeapWatch{true, 0, 0, failing}; }
    ~Watching() { heap.watching = false; }
  } watching(failing_call);
  return model::config_from_json(text);
}

std::string doc_with_colours(std::size_t count) {
  std::string colours;
  colours.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) colours += i == 0 ? "0" : ",0";
  return fixtures::doc(std::string(fixtures::kRequiredSettings) + R"(,"custom_colors":[)" +
                           colours + "]",
                       R"("cols":6,"rows":5,"tabs":[{"name":"T","items":[]}],"last_tab":0)");
}

// The colours sit at the depth of the tabs; their count is no guide to how
// many tabs follow.
TEST(ConfigAlloc, ALongColourListBeforeOneTabAsksForMemoryInProportionToTheText) {
  const std::size_t colours = 1'000'000;
  const std::string text = doc_with_colours(colours);
  const auto loaded = watched_load(text);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->settings.custom_colors.size(), colours);
  EXPECT_EQ(loaded->library.tabs.size(), 1u);
  // Four bytes per colour for two bytes of text, and again as much while the
  // list grows; a tab for every colour would be some eighty times the text.
  EXPECT_LE(heap.bytes, 8 * text.size());
}

TEST(ConfigAlloc, EveryAllocationOfALoadMayFailAndGivesAnError) {
  const std::string text(fixtures::kEverything);
  ASSERT_TRUE(watched_load(text).has_value());
  const std::size_t calls = heap.calls;
  ASSERT_GT(calls, 0u);
  for (std::size_t failing = 1; failing <= calls; ++failing) {
    const auto loaded = watched_load(text, failing);
    ASSERT_FALSE(loaded.has_value()) << "allocation " << failing;
    EXPECT_TRUE(loaded.error().starts_with("out of memory at line "))
        << "allocation " << failing << ": " << loaded.error();
  }
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
