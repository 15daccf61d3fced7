#pragma once

// A few threads for jobs that may block for as long as the system pleases
// (reading a folder on a dead path): at most a fixed number run at once,
// a few more wait for them, and the rest are refused at once, so that
// blocked jobs never pile up threads.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace workers {

class BoundedPool : public std::enable_shared_from_this<BoundedPool> {
 public:
  using Job = std::function<void()>;
  // Starts a thread that runs the body and is never joined; false when the
  // system cannot start one.
  using Starter = std::function<bool(std::function<void()> body)>;

  static std::shared_ptr<BoundedPool> make(std::size_t max_running, std::size_t max_waiting,
                                           Starter starter);

  // Runs the job on a thread of the pool, now or once one is free. False,
  // without running it, when `max_waiting` jobs already wait or no thread
  // runs and none can be started.
  bool submit(Job job);

  std::size_t running() const;
  std::size_t waiting() const;

 private:
  BoundedPool(std::size_t max_running, std::size_t max_waiting, Starter starter);
  // The body of each thread: jobs in the order they came until none is left.
  void serve();

  const std::size_t max_running_;
  const std::size_t max_waiting_;
  const Starter starter_;
  mutable std::mutex mutex_;
  std::deque<Job> jobs_;
  std::size_t running_ = 0;
};

}  // namespace workers
