#include "core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A gate that jobs wait at, as a read of a dead path waits, until opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --waiting_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until that many jobs wait at the gate.
  bool reached_by(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return waiting_ == count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

// Threads of the test, counted and joined at the end, so that nothing runs
// past the test's objects.
struct Threads {
  std::mutex mutex;
  std::vector<std::thread> started;
  std::atomic<bool> refuse{false};
  ~Threads() {
    for (std::thread& t : started) t.join();
  }
  workers::BoundedPool::Starter starter() {
    return [this](std::function<void()> body) {
      std::lock_guard lock(mutex);
      if (refuse) return false;
      started.emplace_back(std::move(body));
      return true;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return started.size();
  }
};

bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  return condition();
}

TEST(BoundedPool, BlockedJobsTakeNoMoreThreadsThanAllowedAndTheRestWaitOrAreRefused) {
  Threads threads;
  Gate gate;
  std::atomic<int> done{0};
  {
    auto pool = workers::BoundedPool::make(4, 2, threads.starter());
    const auto blocked = [&] {
      gate.wait();
      ++done;
    };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pool->submit(blocked)) << i;
    ASSERT_TRUE(gate.reached_by(4));
    EXPECT_TRUE(pool->submit(blocked)) << "the first may wait";
    EXPECT_TRUE(pool->submit(blocked)) << "the second may wait";
    EXPECT_FALSE(pool->submit(blocked)) << "a third is refused at once";
    EXPECT_EQ(threads.count(), 4u);
    EXPECT_EQ(pool->running(), 4u);
    EXPECT_EQ(pool->waiting(), 2u);

    gate.open();
    ASSERT_TRUE(eventually([&] { return done == 6 && pool->running() == 0; }));
    EXPECT_EQ(threads.count(), 4u) << "the waiting jobs ran on the threads already there";
    EXPECT_EQ(pool->waiting(), 0u);
  }
}

TEST(BoundedPool, AJobThatNoThreadCanRunIsRefusedAndThePoolWorksOnceThreadsStartAgain) {
  Threads threads;
  auto pool = workers::BoundedPool::make(4, 8, threads.starter());
  std::atomic<int> ran{0};
  threads.refuse = true;
  EXPECT_FALSE(pool->submit([&] { ++ran; }));
  EXPECT_EQ(pool->running(), 0u);
  EXPECT_EQ(pool->waiting(), 0u);

  threads.refuse = false;
  EXPECT_TRUE(pool->submit([&] { ++ran; }));
  ASSERT_TRUE(eventually([&] { return ran == 1 && pool->running() == 0; }));
}

TEST(BoundedPool, AJobWhoseThreadCannotStartWaitsForTheThreadsThatRun) {
  Threads threads;
  Gate gate;
  std::atomic<int> ran{0};
  auto pool = workers::BoundedPool::make(4, 8, threads.starter());
  EXPECT_TRUE(pool->submit([&] {
    gate.wait();
    ++ran;
  }));
  ASSERT_TRUE(gate.reached_by(1));
  threads.refuse = true;
  EXPECT_TRUE(pool->submit([&] { ++ran; }));
  EXPECT_EQ(pool->waiting(), 1u);
  gate.open();
  ASSERT_TRUE(eventually([&] { return ran == 2 && pool->running() == 0; }));
  EXPECT_EQ(threads.count(), 1u);
}

}  // namespace
