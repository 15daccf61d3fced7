// The icon pool: three detached workers share one queue, make each requested
// tile icon and post it to the main window. Equal requests are not merged
// here; the main window asks for each key once.
#include "app/render/icons.h"

#include <objbase.h>

#include "app/win/util.h"

namespace icons {

namespace {

constexpr int WORKER_COUNT = 3;

IconRequest take_request(IconQueue& queue) {
  std::unique_lock lock(queue.mutex);
  queue.added.wait(lock, [&] { return !queue.requests.empty(); });
  IconRequest request = std::move(queue.requests.front());
  queue.requests.pop_front();
  return request;
}

}  // namespace

std::shared_ptr<IconQueue> start_pool(HWND main_window) {
  auto queue = std::make_shared<IconQueue>();
  // Without its workers no tile would ever get its icon.
  for (int i = 0; i < WORKER_COUNT; ++i) util::start_detached_or_exit(worker, queue, main_window);
  return queue;
}

void enqueue(IconQueue& queue, IconKey key, model::Item item) {
  {
    const std::lock_guard lock(queue.mutex);
    queue.requests.push_back(IconRequest{std::move(key), std::move(item)});
  }
  queue.added.notify_one();
}

bool serve_next(IconQueue& queue, HWND main_window) {
  IconRequest request = take_request(queue);
  auto image = item_icon(request.item, request.key.size);
  // PostMessageW without a window posts to this thread's own queue, which
  // nobody reads: the result would never be freed.
  if (!main_window) return false;
  return util::post_boxed(main_window, WM_APP_ICON_LOADED,
                          IconResult{std::move(request.key), std::move(image)});
}

void worker(std::shared_ptr<IconQueue> queue, HWND main_window) {
  // The shell and imaging objects of each icon belong to this thread alone.
  (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (;;) serve_next(*queue, main_window);
}

}  // namespace icons
