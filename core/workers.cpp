#include "core/workers.h"

#include <utility>

namespace workers {

std::shared_ptr<BoundedPool> BoundedPool::make(std::size_t max_running, std::size_t max_waiting,
                                               Starter starter) {
  return std::shared_ptr<BoundedPool>(
      new BoundedPool(max_running, max_waiting, std::move(starter)));
}

BoundedPool::BoundedPool(std::size_t max_running, std::size_t max_waiting, Starter starter)
    : max_running_(max_running), max_waiting_(max_waiting), starter_(std::move(starter)) {}

bool BoundedPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (running_ >= max_running_) {
      if (jobs_.size() >= max_waiting_) return false;
      jobs_.push_back(std::move(job));
      return true;
    }
    ++running_;
  }
  // The new thread starts with this job; each thread holds the pool, which
  // thus outlives every job it runs.
  auto first = std::make_shared<Job>(std::move(job));
  if (starter_([pool = shared_from_this(), first] {
        std::exchange(*first, nullptr)();
        pool->serve();
      }))
    return true;
  std::lock_guard lock(mutex_);
  --running_;
  // The running threads look at the queue before they end, so the job is
  // still served when one of them runs.
  if (running_ == 0 || jobs_.size() >= max_waiting_) return false;
  jobs_.push_back(std::move(*first));
  return true;
}

void BoundedPool::serve() {
  for (;;) {
    Job job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        --running_;
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

std::size_t BoundedPool::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::size_t BoundedPool::waiting() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

}  // namespace workers
